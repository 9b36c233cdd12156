#pragma once
// Models read from mesh files: Wavefront OBJ with its MTL materials, and glTF 2.0 (.gltf with
// embedded or external buffers, and .glb). A read gives a tree of models under one root model:
// the file's node tree with each node's transform, the meshes with their normals and texture
// coordinates, and the materials and base colour textures, all owned by the zt_MeshFile. Add its
// models to a scene to draw them.
//
// What a file holds that the toolkit does not draw (skins, animations, morph targets, cameras,
// lights, other material models and texture kinds, points and lines, vertex colours) is left out
// with one report naming it (code MESHFILE_SKIPPED). Damaged or hostile files are refused with a
// report and leave the zt_MeshFile as it was, within the byte and pixel budgets below.

#include <zt/math/Vector.h>

#include <memory>
#include <string>
#include <vector>

class zt_DisplayLink;
class zt_Model;

namespace zt_meshfile_internal {
struct Content;
}

// Bytes a read may take from files: the mesh file with what it names (an OBJ's MTL files, a
// glTF's external buffers); pictures are held to their own budgets. 256 MiB holds an OBJ of some
// 3 million textured quads or a GLB of 8 million triangles. The OBJ library needs up to some 25
// times an OBJ's bytes while it parses (an OBJ of bare triangles, or one of 255-cornered faces,
// alike), so a read at the budget may take about 6 GiB; a glTF needs about 6 times its bytes.
constexpr long long ZT_MESHFILE_DEFAULT_MAX_BYTES = 256LL * 1024 * 1024;
// Storage pixels the pictures of one read may take together (each picture is also held to its
// image's own budget): 256 Mi pixels, 1 GiB, some sixty 2048 x 2048 textures.
constexpr long long ZT_MESHFILE_DEFAULT_MAX_TEXTURE_PIXELS = 256LL * 1024 * 1024;
// The JSON of a glTF file: glTF keeps its bulk in buffers, so even scenes of many thousands of
// nodes stay far below this; its parse needs up to some twenty times these bytes.
constexpr long long ZT_MESHFILE_MAX_JSON_BYTES = 64LL * 1024 * 1024;
// Nesting of arrays and objects in that JSON; glTF itself needs five levels.
constexpr int ZT_MESHFILE_MAX_JSON_DEPTH = 64;
// Depth of a glTF node tree; skeletons stay within a hundred or so.
constexpr int ZT_MESHFILE_MAX_NODE_DEPTH = 256;
// Corners of one OBJ face, as the OBJ library records them in one byte; faces of more than four
// corners are cut into a fan of triangles from their first corner.
constexpr int ZT_MESHFILE_MAX_FACE_CORNERS = 255;

// Report codes, class "zt_MeshFile", method "read".
enum zt_MeshFileReport : int {
    // "File Open Error.": missing, not a regular file, or unreadable.
    MESHFILE_OPEN_ERROR = 1,
    // "File Too Large Error.": beyond the byte budget or the JSON limits.
    MESHFILE_TOO_LARGE = 2,
    // "Format Error.": not an OBJ or glTF file, or one its parser refuses (the parser's first
    // words follow in a message-only report).
    MESHFILE_FORMAT_ERROR = 3,
    // "Index Range Error.": a face or an attribute names a vertex, accessor or other part that
    // the file does not have.
    MESHFILE_INDEX_RANGE = 4,
    // "Data Range Error.": an accessor or view reaches outside its buffer, or counts more data
    // than the file holds.
    MESHFILE_DATA_RANGE = 5,
    // "Too Many Corners Error.": an OBJ face of more than ZT_MESHFILE_MAX_FACE_CORNERS corners.
    MESHFILE_TOO_MANY_CORNERS = 6,
    // "No Mesh Error.": the file holds no triangle to draw.
    MESHFILE_NO_MESH = 7,
    // "Node Tree Error.": a glTF node tree with a loop, a node of two parents, or deeper than
    // ZT_MESHFILE_MAX_NODE_DEPTH.
    MESHFILE_NODE_TREE = 8,
    // "Required Extension Error: NAME.": the file needs an extension the reader lacks.
    MESHFILE_REQUIRED_EXTENSION = 9,
    // "Skipped: WHAT.": something the toolkit does not draw, left out; the read goes on.
    MESHFILE_SKIPPED = 10,
    // "Texture Error: NAME." or "Material File Error: NAME.": a picture or an OBJ's MTL file
    // that cannot be read; what uses it is drawn without it and the read goes on.
    MESHFILE_PART_ERROR = 11,
};

class zt_MeshFile {
public:
    // Empty: no root, no models.
    zt_MeshFile();
    ~zt_MeshFile();
    zt_MeshFile(const zt_MeshFile&) = delete;
    zt_MeshFile& operator=(const zt_MeshFile&) = delete;

    // Reads an OBJ (.obj) or glTF (.gltf, .glb) file, told apart by its first bytes and then its
    // name; paths are UTF-8 and may use backslashes, and the files it names are found beside it.
    // On success the previous models go (take them out of any scene first); on failure, reported
    // with the codes above and the file named, everything stays as it was.
    bool read(const std::string& path);

    // The model every other hangs under, at the origin without turn or scale; null while empty.
    zt_Model* getRoot() const;
    // Every model of the tree, parents before their children, the root first.
    const std::vector<zt_Model*>& getModels() const;
    // Adds every model that has a shape to the scene's model list, or takes them out.
    void addToScene(zt_DisplayLink& scene) const;
    void removeFromScene(zt_DisplayLink& scene) const;
    // The box around every vertex drawn, in the root's frame (each node's transform applied);
    // false while empty.
    bool getBounds(zt_Vector& low, zt_Vector& high) const;
    // Meshes and pictures read (a mesh used by several nodes counts once).
    int getMeshCount() const;
    int getTextureCount() const;

    // Budgets for the next read, this object only; the process-wide defaults below apply to
    // objects made after they are set.
    void setMaxBytes(long long bytes) { maxBytes = bytes; }
    long long getMaxBytes() const { return maxBytes; }
    void setMaxTexturePixels(long long pixels) { maxTexturePixels = pixels; }
    long long getMaxTexturePixels() const { return maxTexturePixels; }
    static void setDefaultMaxBytes(long long bytes);
    static long long getDefaultMaxBytes();
    static void setDefaultMaxTexturePixels(long long pixels);
    static long long getDefaultMaxTexturePixels();

private:
    std::unique_ptr<zt_meshfile_internal::Content> content;
    long long maxBytes;
    long long maxTexturePixels;
};
