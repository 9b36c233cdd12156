#pragma once
// What the mesh-file readers share: the content a read builds, the budgets it is held to, the
// files it reads, its reports, and the step from corner lists to face sets and from file
// materials to the toolkit's.

#include <zt/image/Image.h>
#include <zt/image/Texture.h>
#include <zt/material/Material.h>
#include <zt/scene/Model.h>
#include <zt/shape/IndexFaceSet.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zt_meshfile_internal {

// Everything one read makes; the models point at the shapes, the textures at the meshes and the
// images, so all of it lives and goes together.
struct Content {
    std::deque<zt_IndexFaceSet> meshes;
    std::deque<zt_Image> images;
    std::deque<zt_IFSTexture> textures;
    std::deque<zt_Model> models;
    // The models in tree order, the root first.
    std::vector<zt_Model*> order;

    // A new model under parent (the root's parent is null), listed in tree order.
    zt_Model& addModel(zt_Model* parent);
};

// What a read may still take, shared by every file and picture it reads.
struct Budget {
    long long maxBytes = 0;
    long long bytesRead = 0;
    long long maxTexturePixels = 0;
    long long texturePixels = 0;
    // Vertex and index bytes built; a file that builds more than a few times what it holds
    // repeats its data, which ordinary files do not.
    long long geometryBytes = 0;

    bool takeGeometry(long long bytes);
};

// Files a report of class "zt_MeshFile", method "read"; false.
bool fail(int code, const std::string& message);
// The first line of a library's message, as a message-only report (nothing when empty).
void reportLibraryMessage(const std::string& message);
// One report for each kind of thing left out, however often it occurs.
class SkipReports {
public:
    void skip(const std::string& what);

private:
    std::vector<std::string> reported;
};

enum class FileRead { OK, MISSING, TOO_LARGE };
// The whole of a regular file, held to what the budget has left; counts it.
FileRead readFile(const std::string& path, Budget& budget, std::vector<unsigned char>& bytes);
// The folder part of a path, its separator kept; empty for a bare name.
std::string folderOf(const std::string& path);
// A file name written in a mesh file, found beside it unless it is absolute.
std::string besideFile(const std::string& folder, const std::string& name);

// One mesh as the readers gather it: positions, optional normals and texture coordinates (one
// per position), and 0-based indices, corners per face.
struct MeshData {
    std::vector<zt_Vector> positions;
    std::vector<zt_Vector> normals;
    std::vector<zt_TexCoord> coords;
    std::vector<int32_t> indices;
    int corners = 3;
};
// A face set of the data (the caller has checked every index); false when the face set
// refuses it.
bool buildMesh(const MeshData& data, zt_IndexFaceSet& mesh);

// A colour component as a material takes it.
double clampUnit(double value);
// The material of a surface of this base colour (alpha included), emission and shininess
// (0..128): the base colour as ambient and diffuse.
zt_Material surfaceMaterial(const double base[4], const double emission[3], double specular,
                            double shininess);
// What a mesh file's surface without a material of its own is drawn with: light grey.
zt_Material defaultSurfaceMaterial();

// Stretches a picture over the whole of its power-of-two storage, as GL 1.x programs scaled
// their textures: coordinates beyond 0..1 then repeat the picture rather than the storage's
// empty rest, and linear filtering does not blend the picture's edges with that rest. smooth:
// bilinear, else nearest (for pictures drawn with nearest filtering).
void fillStorage(zt_Image& image, bool smooth);

// Reads a picture file named by a mesh file into image with the full picture reader (PNG, JPEG or
// BMP of every common variant), within the budget; reported as a part error when it cannot be
// read.
bool readPictureFile(const std::string& path, zt_Image& image, Budget& budget);
// The same for a PNG or JPEG held in memory; name is what the report calls it.
bool readPictureBytes(const unsigned char* data, std::size_t size, const std::string& name,
                      zt_Image& image, Budget& budget);

} // namespace zt_meshfile_internal
