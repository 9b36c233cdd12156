/*
 * Builds OBJ, MTL, glTF and GLB contents in memory. Both glTF forms come from one JSON template:
 * gltfScene picks the texts for the buffer, picture and extra view, sceneJson puts them in, and
 * glbFile wraps the result when a binary chunk is wanted. The vertex layout is stated three times,
 * in the offset constants, in the template's buffer views and in the order of the appends in
 * gltfSceneBuffer, so a change to one needs the others.
 */
#include "MeshFixtures.h"

#include <cstring>

namespace zt_fixture {

namespace {

// Copies each float's bit pattern and leaves the byte order to appendU32, since glTF buffers are
// little-endian whatever the host is: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void appendFloats(Bytes& out, std::initializer_list<float> values) {
    for (const float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        appendU32(out, bits);
    }
}

// Replaces every "@NAME@" of the template with the value.
std::string substitute(std::string pattern, const std::string& name, const std::string& value) {
    const std::string key = "@" + name + "@";
    for (std::size_t at = pattern.find(key); at != std::string::npos; at = pattern.find(key, at)) {
        pattern.replace(at, key.size(), value);
        // Steps over the inserted text, so a value that contains the key itself cannot make the
        // loop run forever.
        at += value.size();
    }
    return pattern;
}

// Byte offsets of the scene's buffer views.
constexpr int POSITIONS = 0, NORMALS = 48, COORDS = 96, INDICES = 128, SCENE_BYTES = 140;

// Four vertices take 4 x 12 bytes for positions and again for normals, 4 x 8 for coordinates, and
// six 16-bit indices take 12. BUFFER_URI stands directly before another member, so a value must
// end with its own comma; PICTURE_VIEW and EXTRA follow a finished element, so a value there must
// begin with one. Each may be empty.
const char* const SCENE_JSON = R"({
  "asset": {"version": "2.0", "generator": "zt fixtures"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [
    {"name": "parent", "translation": [10, 0, 0], "children": [1]},
    {"name": "child", "rotation": [0, 0, 0.70710678118654752, 0.70710678118654752],
     "scale": [2, 2, 2], "mesh": 0}
  ],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
                              "indices": 3, "material": 0}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1],
                                          "baseColorTexture": {"index": 0}},
                 "doubleSided": true}],
  "textures": [{"source": 0, "sampler": 0}],
  "samplers": [{"magFilter": 9728, "minFilter": 9728}],
  "images": [@IMAGE@],
  "buffers": [{@BUFFER_URI@"byteLength": @BUFFER_BYTES@}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 48},
    {"buffer": 0, "byteOffset": 48, "byteLength": 48},
    {"buffer": 0, "byteOffset": 96, "byteLength": 32},
    {"buffer": 0, "byteOffset": 128, "byteLength": 12}@PICTURE_VIEW@
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
     "min": [-1, -1, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}
  ]@EXTRA@
})";

// Later substitutions also scan the values put in earlier, so those must not contain a later key.
// Base64 text has no "@" and cannot. EXTRA goes last, which leaves the caller's text unscanned for
// the other names.
std::string sceneJson(const std::string& bufferUri, long long bufferBytes, const std::string& image,
                      const std::string& pictureView, const std::string& extra) {
    std::string json = substitute(SCENE_JSON, "BUFFER_URI", bufferUri);
    json = substitute(json, "BUFFER_BYTES", std::to_string(bufferBytes));
    json = substitute(json, "IMAGE", image);
    json = substitute(json, "PICTURE_VIEW", pictureView);
    return substitute(json, "EXTRA", extra);
}

} // namespace

// Turns three bytes into four digits of six bits. Bytes lacking in the last group count as zero
// and their digits become "=": the single byte 0x4D gives 19, 16 and two pads, "TQ==". Empty input
// gives an empty string.
std::string base64(const Bytes& bytes) {
    static const char* const digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

Bytes meshPicturePng() {
    static const Rgba top[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    return encodePng(rgbaPicture(4, 2, [](int x, int y) {
        Rgba c = top[x];
        // Halves the colours by integer division, 255 to 127, and leaves alpha at 255.
        if (y == 1)
            for (int k = 0; k < 3; ++k)
                c[std::size_t(k)] = uint8_t(c[std::size_t(k)] / 2);
        return c;
    }));
}

// The corners run counterclockwise seen from +z, and all four share the one normal. Indices count
// from 1. Here t grows upwards with y, the reverse of the glTF buffer. The name after usemtl must
// match the newmtl in texturedQuadMtl.
std::string texturedQuadObj(const std::string& mtlName) {
    return "# a textured quad\nmtllib " + mtlName +
           "\no quad\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
           "usemtl skin\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
}

std::string texturedQuadMtl(const std::string& pictureName) {
    return "newmtl skin\nKa 0.2 0.2 0.2\nKd 1 1 1\nKs 0.5 0.5 0.5\nNs 500\nd 1\nmap_Kd " +
           pictureName + "\n";
}

// Vertices 1 to 4 are the front at z = 1 and 5 to 8 the back; every face is wound counterclockwise
// seen from outside. OBJ numbering runs on across objects, so the lid uses 9 to 13, listed
// backwards to make it face up.
std::string cubeObj(const std::string& mtlName) {
    return "mtllib " + mtlName +
           "\no cube\n"
           "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
           "usemtl red\nf 1 2 3 4\nf 2 6 7 3\nf 4 3 7 8\n"
           "usemtl blue\nf 5 8 7 6\nf 1 4 8 5\nf 1 5 6\nf 1 6 2\n"
           "o lid\nv 0 2 0\nv 1 2 0.5\nv 0.5 2 1.5\nv -0.5 2 1.5\nv -1 2 0.5\n"
           "usemtl red\ns 1\nf 9 13 12 11 10\n";
}

std::string cubeMtl() {
    return "newmtl red\nKa 0.1 0 0\nKd 0.8 0 0\n\nnewmtl blue\nKa 0 0 0.1\nKd 0 0 0.8\n";
}

Bytes gltfSceneBuffer() {
    Bytes out;
    appendFloats(out, {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
    appendFloats(out, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    // glTF's t runs down the picture: (0, 0) is its top left corner.
    appendFloats(out, {0, 1, 1, 1, 1, 0, 0, 0});
    // Two triangles share the diagonal from corner 0 to corner 2, both counterclockwise seen from
    // +z.
    for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        appendU16(out, i);
    // Compares the constants with each other only; the size of the built data does not enter into
    // it.
    static_assert(SCENE_BYTES == INDICES + 12 && COORDS == NORMALS + 48 && POSITIONS == 0);
    return out;
}

std::string gltfSceneJson(const std::string& extra) {
    const std::string buffer =
        "\"uri\": \"data:application/octet-stream;base64," + base64(gltfSceneBuffer()) + "\", ";
    const std::string image =
        "{\"uri\": \"data:image/png;base64," + base64(meshPicturePng()) + "\"}";
    // The length given is that of the decoded buffer, 140 bytes, not of its longer base64 text.
    return sceneJson(buffer, SCENE_BYTES, image, "", extra);
}

Bytes glbFile(const std::string& json, const Bytes& bin) {
    Bytes jsonChunk(json.begin(), json.end());
    // GLB chunks must fill whole groups of four bytes. JSON is padded with spaces, which a parser
    // ignores, and binary data with zeros.
    while (jsonChunk.size() % 4)
        jsonChunk.push_back(' ');
    Bytes binChunk = bin;
    while (binChunk.size() % 4)
        binChunk.push_back(0);
    Bytes out;
    appendTag(out, "glTF");
    appendU32(out, 2);
    // The total covers the 12-byte file header and 8 bytes before each chunk, with padding. For 5
    // bytes of JSON and 3 of binary data it is 12 + 8 + 8 + 8 + 4 = 40.
    appendU32(out, uint32_t(12 + 8 + jsonChunk.size() + (bin.empty() ? 0 : 8 + binChunk.size())));
    appendU32(out, uint32_t(jsonChunk.size()));
    appendTag(out, "JSON");
    out.insert(out.end(), jsonChunk.begin(), jsonChunk.end());
    // Empty data leaves out the whole chunk, header included, as the total above assumes.
    if (!bin.empty()) {
        appendU32(out, uint32_t(binChunk.size()));
        out.push_back('B');
        out.push_back('I');
        out.push_back('N');
        out.push_back(0);
        out.insert(out.end(), binChunk.begin(), binChunk.end());
    }
    return out;
}

GltfFiles gltfScene(GltfStorage storage) {
    GltfFiles files;
    // Picture and buffer are filled for every storage, so with EXTERNAL the caller also has the
    // contents of the two files that main names.
    files.picture = meshPicturePng();
    files.buffer = gltfSceneBuffer();
    switch (storage) {
    case GltfStorage::EMBEDDED:
        files.main = Bytes();
        {
            const std::string json = gltfSceneJson();
            files.main.assign(json.begin(), json.end());
        }
        break;
    case GltfStorage::EXTERNAL: {
        const std::string json = sceneJson("\"uri\": \"quad%20data.bin\", ", SCENE_BYTES,
                                           "{\"uri\": \"quad%20picture.png\"}", "", "");
        files.main.assign(json.begin(), json.end());
        break;
    }
    case GltfStorage::BINARY_CHUNK: {
        Bytes bin = files.buffer;
        // The picture follows the vertex data, so its view starts at byte 140. It is appended
        // after views 0 to 3, which makes it the view 4 that the image refers to.
        const std::size_t pictureAt = bin.size();
        bin.insert(bin.end(), files.picture.begin(), files.picture.end());
        const std::string view =
            ",\n    {\"buffer\": 0, \"byteOffset\": " + std::to_string(pictureAt) +
            ", \"byteLength\": " + std::to_string(files.picture.size()) + "}";
        const std::string json =
            sceneJson("", (long long)bin.size(), "{\"bufferView\": 4, \"mimeType\": \"image/png\"}",
                      view, "");
        files.main = glbFile(json, bin);
        break;
    }
    }
    return files;
}

} // namespace zt_fixture
