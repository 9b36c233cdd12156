/*
 * Reads a mesh file into a fresh Content and puts it in place only after the reader has succeeded,
 * so a failed read leaves the earlier models standing. The first bytes and then the name choose
 * between readObj and readGltf, which share one Budget and one SkipReports for the length of the
 * read. The other methods answer from content, which is null until a first read succeeds, so each
 * that uses it allows for null.
 */
#include <zt/meshfile/MeshFile.h>

#include "GltfReader_internal.h"
#include "MeshContent_internal.h"
#include "ObjReader_internal.h"
#include <zt/base/ErrorService.h>
#include <zt/scene/DisplayLink.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

using namespace zt_meshfile_internal;

namespace {

long long defaultMaxBytes = ZT_MESHFILE_DEFAULT_MAX_BYTES;
long long defaultMaxTexturePixels = ZT_MESHFILE_DEFAULT_MAX_TEXTURE_PIXELS;

enum class Format { OBJ, GLTF, GLB, UNKNOWN };

// Only the path is lowered, so the suffix must be given in lower case. The cast matters for UTF-8
// names: tolower is undefined for a negative char.
bool endsWith(const std::string& path, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    if (path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != suffix[i])
            return false;
    return true;
}

// A GLB says so in its first bytes and a glTF text opens a JSON object; an OBJ has no mark of
// its own, so its name tells.
Format formatOf(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) return Format::GLB;
    std::size_t i = 0;
    // A UTF-8 byte order mark may come first.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    while (i < bytes.size() && std::isspace(bytes[i]))
        ++i;
    // The content wins over the name: a file called "a.obj" that opens with a brace goes to the
    // glTF reader. An empty or blank file gets past this test and is judged by its name.
    if (i < bytes.size() && bytes[i] == '{') return Format::GLTF;
    if (endsWith(path, ".obj")) return Format::OBJ;
    return Format::UNKNOWN;
}

} // namespace

zt_MeshFile::zt_MeshFile() : maxBytes(defaultMaxBytes), maxTexturePixels(defaultMaxTexturePixels) {}

// Defined here, where Content is complete; the header only declares it, and unique_ptr needs the
// whole type to delete it.
zt_MeshFile::~zt_MeshFile() = default;

void zt_MeshFile::setDefaultMaxBytes(long long bytes) {
    defaultMaxBytes = bytes;
}

long long zt_MeshFile::getDefaultMaxBytes() {
    return defaultMaxBytes;
}

void zt_MeshFile::setDefaultMaxTexturePixels(long long pixels) {
    defaultMaxTexturePixels = pixels;
}

long long zt_MeshFile::getDefaultMaxTexturePixels() {
    return defaultMaxTexturePixels;
}

bool zt_MeshFile::read(const std::string& path) {
    // Stands before everything else so that the reports of this read, the readers' included, are
    // filed while it is alive.
    const zt_ReportFileScope reportFile(path);
    Budget budget;
    budget.maxBytes = maxBytes;
    budget.maxTexturePixels = maxTexturePixels;
    std::vector<unsigned char> bytes;
    switch (readFile(path, budget, bytes)) {
    case FileRead::MISSING:
        return fail(MESHFILE_OPEN_ERROR, "File Open Error.");
    case FileRead::TOO_LARGE:
        return fail(MESHFILE_TOO_LARGE, "File Too Large Error.");
    case FileRead::OK:
        break;
    }
    auto next = std::make_unique<Content>();
    // The root must be there before a reader runs: the OBJ reader hangs its models under
    // order.front() and takes a list of fewer than two models as a file without a mesh.
    next->addModel(nullptr);
    SkipReports skips;
    bool read = false;
    switch (formatOf(path, bytes)) {
    case Format::OBJ:
        read = readObj(path, bytes, budget, skips, *next);
        break;
    case Format::GLTF:
    case Format::GLB:
        read = readGltf(path, bytes, formatOf(path, bytes) == Format::GLB, budget, skips, *next);
        break;
    case Format::UNKNOWN:
        return fail(MESHFILE_FORMAT_ERROR, "Format Error.");
    }
    // Leaving here destroys next with whatever the reader had built so far; content has not been
    // touched.
    if (!read) return false;
    // The previous Content is freed here, so pointers got earlier from getRoot or getModels are
    // dead from now on.
    content = std::move(next);
    return true;
}

zt_Model* zt_MeshFile::getRoot() const {
    // The list of a held Content is never empty, because read adds the root before anything else.
    return content ? content->order.front() : nullptr;
}

const std::vector<zt_Model*>& zt_MeshFile::getModels() const {
    // A static empty list gives the returned reference something to refer to while nothing is
    // loaded.
    static const std::vector<zt_Model*> none;
    return content ? content->order : none;
}

void zt_MeshFile::addToScene(zt_DisplayLink& scene) const {
    // Models without a shape, such as the root of an OBJ, only carry the tree. removeFromScene
    // makes the same test, so the two match.
    for (zt_Model* model : getModels())
        if (model->getShape()) scene.addModel(model);
}

void zt_MeshFile::removeFromScene(zt_DisplayLink& scene) const {
    for (zt_Model* model : getModels())
        if (model->getShape()) scene.removeModel(model);
}

bool zt_MeshFile::getBounds(zt_Vector& low, zt_Vector& high) const {
    if (!content) return false;
    const double inf = std::numeric_limits<double>::infinity();
    // An inside-out box: the first vertex replaces both corners, with no special case for it.
    zt_Vector lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const zt_Model* model : content->order) {
        const zt_Shape* shape = model->getShape();
        const zt_IndexFaceSet* mesh = dynamic_cast<const zt_IndexFaceSet*>(shape);
        // A textured shape is not a face set itself but holds one, so its vertices come from the
        // mesh within. A model without a shape fails both casts and is passed over.
        if (const auto* textured = dynamic_cast<const zt_IFSTexture*>(shape))
            mesh = textured->getMesh();
        if (!mesh) continue;
        // The root sits at the origin unturned, so its world frame is the root's.
        const zt_GeneralMatrix placement = model->getGlobalMatrix();
        for (const zt_FVector& p : mesh->getPositions()) {
            // The weight of 1 lets the translation in the placement take effect.
            const zt_HVector v = placement * zt_HVector(zt_Vector(p), 1.0);
            lo = zt_Vector(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = zt_Vector(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
        }
    }
    // Without a single vertex lo.x is still plus infinity and hi.x minus infinity. The caller's
    // low and high are then left alone.
    if (!(lo.x <= hi.x)) return false;
    low = lo;
    high = hi;
    return true;
}

int zt_MeshFile::getMeshCount() const {
    return content ? static_cast<int>(content->meshes.size()) : 0;
}

int zt_MeshFile::getTextureCount() const {
    return content ? static_cast<int>(content->images.size()) : 0;
}
