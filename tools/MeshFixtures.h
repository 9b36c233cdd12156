#pragma once
// Small OBJ and glTF files built from code, for the programs that need mesh files without
// shipping any: the mesh-file tests, the model viewer's test and the fuzz seeds.

#include "FixtureWriter.h"

#include <string>

namespace zt_fixture {

// The picture every fixture shows: 4 x 2 pixels, top row red, green, blue, white, bottom row
// their halves, as a PNG.
Bytes meshPicturePng();

// An OBJ quad (-1..1 in x and y, facing +z) with normals and texture coordinates 0..1, whose
// material "skin" in the MTL file mtlName shows the picture file pictureName.
std::string texturedQuadObj(const std::string& mtlName);
std::string texturedQuadMtl(const std::string& pictureName);
// An OBJ cube of edge 2 without normals or texture coordinates: three faces in material "red",
// three in "blue" of the MTL file mtlName, one of the blue ones cut in two triangles, and a
// five-cornered lid standing apart on top in "red" (smoothing group 1).
std::string cubeObj(const std::string& mtlName);
std::string cubeMtl();

// Where a glTF file keeps its buffer and its picture.
enum class GltfStorage { EMBEDDED, EXTERNAL, BINARY_CHUNK };

// The glTF scene of the tests: node 0 at (10, 0, 0) with child node 1, turned a quarter turn
// about +z and scaled by 2, drawing mesh 0, a square of two triangles (-1..1 in x and y, facing
// +z) with normals and texture coordinates, material base colour (1, 0.5, 0.25, 1), double
// sided, showing the picture with nearest filtering. EMBEDDED: a .gltf with data URIs;
// EXTERNAL: a .gltf naming the buffer "quad data.bin" and the picture "quad picture.png" (the
// URIs escape the spaces); BINARY_CHUNK: a .glb whose binary chunk holds both.
struct GltfFiles {
    Bytes main;
    Bytes buffer;
    Bytes picture;
};
GltfFiles gltfScene(GltfStorage storage);
// The JSON of the scene with the buffer and picture as data URIs, and `extra` inserted as
// further top-level members (a leading comma and text such as "\"skins\": [...]").
std::string gltfSceneJson(const std::string& extra = "");
// The scene's binary data: positions, normals, texture coordinates, 16-bit indices.
Bytes gltfSceneBuffer();
// A GLB file of this JSON and binary chunk.
Bytes glbFile(const std::string& json, const Bytes& bin);
std::string base64(const Bytes& bytes);

} // namespace zt_fixture
