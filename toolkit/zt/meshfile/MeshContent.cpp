/*
 * Groundwork the mesh readers share. File bytes come in through readFile and pictures through
 * readPictureFile or readPictureBytes; each charges what it took to the one Budget of the read, so
 * later parts get only what earlier ones left. Gathered corner data goes out through buildMesh as
 * a face set, and file colours through surfaceMaterial, clamped to what a material takes. Errors
 * go through fail, whose false lets a caller report and give up in one statement.
 */
#include "MeshContent_internal.h"

#include <zt/meshfile/MeshFile.h>

#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zt_meshfile_internal {

namespace {

// A library's message can be long (one line per problem); the first line tells enough.
constexpr std::size_t MAX_LIBRARY_MESSAGE = 200;

// A colon in second place counts as a drive, so "C:\a.png" and also "C:a.png" are used as they
// stand rather than joined to the mesh file's folder.
bool isAbsolute(const std::string& name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return true;
    return name.size() > 1 && name[1] == ':';
}

// Gives the picture what is left of the read's pixel budget, at most its own budget.
void limitPixels(zt_Image& image, const Budget& budget) {
    // Once earlier pictures have used up the budget the difference can be negative; the limit then
    // stops at 0. With a budget of 100 and 120 taken, left is 0, not -20.
    const long long left = std::max(0LL, budget.maxTexturePixels - budget.texturePixels);
    image.setMaxPixels(std::min(image.getMaxPixels(), left));
}

bool countPixels(zt_Image& image, Budget& budget, const std::string& name) {
    // Storage is what costs memory, so its size is counted, not the picture's. The cast widens
    // before the multiplication, which an int could not hold for very large sides.
    budget.texturePixels += static_cast<long long>(image.getBufWidth()) * image.getBufHeight();
    // Success is judged by the width, which is why both callers release the buffer of a failed
    // read before they come here.
    if (image.getWidth() > 0) return true;
    return fail(MESHFILE_PART_ERROR, "Texture Error: " + name + ".");
}

} // namespace

zt_Model& Content::addModel(zt_Model* parent) {
    // A deque does not move its elements when it grows at the end, so the pointers in order and
    // those handed out as parents stay valid.
    zt_Model& model = models.emplace_back();
    if (parent) model.setParent(parent, false);
    // A parent has to exist before it can be passed in, so appending is enough to keep parents
    // ahead of their children.
    order.push_back(&model);
    return model;
}

// The allowance is four times the bytes read so far plus 16 MiB, so small files have room: 1 MiB
// read allows 20 MiB. Bytes are added before the test, so a refused amount stays counted.
bool Budget::takeGeometry(long long bytes) {
    geometryBytes += bytes;
    return geometryBytes <= 4 * bytesRead + (16LL << 20);
}

bool fail(int code, const std::string& message) {
    return reportError("zt_MeshFile", "read", code, message.c_str());
}

void reportLibraryMessage(const std::string& message) {
    // Without a line break find gives npos and substr takes the whole message.
    std::string line = message.substr(0, message.find('\n'));
    if (line.size() > MAX_LIBRARY_MESSAGE) line = line.substr(0, MAX_LIBRARY_MESSAGE) + "...";
    if (!line.empty()) reportMessage(line.c_str());
}

void SkipReports::skip(const std::string& what) {
    // The text itself is the key, so callers must word the same kind of thing identically to get a
    // single report.
    if (std::find(reported.begin(), reported.end(), what) != reported.end()) return;
    reported.push_back(what);
    fail(MESHFILE_SKIPPED, "Skipped: " + what + ".");
}

FileRead readFile(const std::string& path, Budget& budget, std::vector<unsigned char>& bytes) {
    zt_platform::FileHandle file = zt_platform::openRegularFile(zt_platform::nativePath(path));
    if (!file) return FileRead::MISSING;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return FileRead::MISSING;
    const long length = std::ftell(file.get());
    // A length that a long cannot hold is past any budget too.
    if (length < 0) return FileRead::TOO_LARGE;
    // Subtracting keeps the sum from overflowing. With a budget of 100 and 60 read, a file of 40
    // bytes still fits and one of 41 does not. The test stands before the resize, so an oversized
    // file costs no memory.
    if (length > budget.maxBytes - budget.bytesRead) return FileRead::TOO_LARGE;
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return FileRead::MISSING;
    bytes.resize(static_cast<std::size_t>(length));
    // An empty file is a successful read of nothing; a short read counts as a file that cannot be
    // read.
    if (length > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return FileRead::MISSING;
    // Charged only after the whole file has arrived, so a failed read leaves the budget as it was.
    budget.bytesRead += length;
    return FileRead::OK;
}

std::string folderOf(const std::string& path) {
    // Either slash may separate, even mixed: "a\b/c.obj" gives "a\b/". Since the separator stays,
    // besideFile can simply put the result in front of a name.
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string besideFile(const std::string& folder, const std::string& name) {
    return isAbsolute(name) ? name : folder + name;
}

bool buildMesh(const MeshData& data, zt_IndexFaceSet& mesh) {
    const int vertices = static_cast<int>(data.positions.size());
    // Corners must not be 0. Twelve indices at four corners make three faces; indices left over
    // from an incomplete face are not counted.
    const int faces = static_cast<int>(data.indices.size() / std::size_t(data.corners));
    if (!mesh.buildMeshFlat(faces, data.corners, data.indices, vertices, data.positions, 0))
        return false;
    // Normals and coordinates go on only after the mesh is built, and an empty list is not passed
    // at all.
    if (!data.normals.empty()) mesh.setVertexNormals(data.normals);
    if (!data.coords.empty()) mesh.setTextureCoords(data.coords);
    return true;
}

double clampUnit(double value) {
    // NaN becomes 0 too.
    return value > 0.0 ? std::min(value, 1.0) : 0.0;
}

zt_Material surfaceMaterial(const double base[4], const double emission[3], double specular,
                            double shininess) {
    zt_Material m;
    m.setAmbientDiffuse(clampUnit(base[0]), clampUnit(base[1]), clampUnit(base[2]));
    m.setEmission(clampUnit(emission[0]), clampUnit(emission[1]), clampUnit(emission[2]));
    const double s = clampUnit(specular);
    m.setSpecular(s, s, s);
    // Written like clampUnit, so a NaN shininess becomes 0 as well.
    m.setShininess(shininess > 0.0 ? std::min(shininess, 128.0) : 0.0);
    m.setAlpha(clampUnit(base[3]));
    return m;
}

zt_Material defaultSurfaceMaterial() {
    const double grey[4] = {0.8, 0.8, 0.8, 1.0};
    const double none[3] = {0.0, 0.0, 0.0};
    return surfaceMaterial(grey, none, 0.1, 16.0);
}

void fillStorage(zt_Image& image, bool smooth) {
    const int w = image.getWidth(), h = image.getHeight();
    const int sw = image.getBufWidth(), sh = image.getBufHeight();
    // Nothing to do for an empty picture or one that already fills its storage. The second case
    // also ends a repeated call on a picture that several models share.
    if (w <= 0 || h <= 0 || (w == sw && h == sh)) return;
    zt_Image scaled;
    // The loops below address both pictures with sw as the row length, so any other storage size
    // means giving up and leaving the picture unstretched.
    if (!scaled.newImage(sw, sh) || scaled.getBufWidth() != sw || scaled.getBufHeight() != sh)
        return;
    // Both are stored bottom row first; the picture fills rows 0..h-1 of its storage.
    const unsigned char* from = image.getBufPointer();
    unsigned char* to = scaled.getBufPointer();
    const auto texel = [&](int x, int y) { return from + (std::size_t(y) * sw + x) * 4; };
    for (int y = 0; y < sh; ++y) {
        // Maps the centre of a storage row to a picture row. For h = 3 and sh = 4, row 0 gives
        // -0.125, clamped to 0; row 1 gives 0.625, a blend of rows 0 and 1; row 3 gives 2.125,
        // clamped to 2.
        const double v = std::clamp((y + 0.5) * h / sh - 0.5, 0.0, h - 1.0);
        // Nearest takes the row the centre falls in: the same sizes give rows 0, 1, 1, 2. With fy
        // and fx at 0 the blend below then returns exactly that texel.
        const int y0 = smooth ? int(v) : std::min(int((y + 0.5) * h / sh), h - 1);
        const int y1 = std::min(y0 + 1, h - 1);
        const double fy = smooth ? v - y0 : 0.0;
        for (int x = 0; x < sw; ++x) {
            const double u = std::clamp((x + 0.5) * w / sw - 0.5, 0.0, w - 1.0);
            const int x0 = smooth ? int(u) : std::min(int((x + 0.5) * w / sw), w - 1);
            const int x1 = std::min(x0 + 1, w - 1);
            const double fx = smooth ? u - x0 : 0.0;
            unsigned char* out = to + (std::size_t(y) * sw + x) * 4;
            for (int c = 0; c < 4; ++c) {
                const double top = texel(x0, y0)[c] * (1 - fx) + texel(x1, y0)[c] * fx;
                const double bottom = texel(x0, y1)[c] * (1 - fx) + texel(x1, y1)[c] * fx;
                // Adding 0.5 makes the cast round to nearest; a blend of bytes is at most 255, so
                // 255.5 still becomes 255.
                out[c] = static_cast<unsigned char>(top * (1 - fy) + bottom * fy + 0.5);
            }
        }
    }
    image = scaled;
}

bool readPictureFile(const std::string& path, zt_Image& image, Budget& budget) {
    limitPixels(image, budget);
    if (!image.readPicture(path)) image.releaseBuffer();
    return countPixels(image, budget, path);
}

bool readPictureBytes(const unsigned char* data, std::size_t size, const std::string& name,
                      zt_Image& image, Budget& budget) {
    limitPixels(image, budget);
    if (!image.readPicture(data, size)) image.releaseBuffer();
    return countPixels(image, budget, name);
}

} // namespace zt_meshfile_internal
