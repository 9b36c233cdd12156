// Feeds each input as a mesh file to zt_MeshFile::read, named with the extension chosen at build
// time (ZT_FUZZ_MESH_NAME: input.obj, input.gltf or input.glb; a glTF text or GLB is told apart
// by its content whatever its name), and checks the model tree it leaves behind. The read gets
// budgets of 1 MiB of files and 1 Mi texture pixels, so that every input is read within the
// time-out and only a read that costs more than its bytes allow becomes a finding.

#include "FuzzSupport.h"

#include <zt/image/Texture.h>
#include <zt/meshfile/MeshFile.h>
#include <zt/scene/Model.h>
#include <zt/shape/IndexFaceSet.h>

#include <cmath>

namespace {

constexpr long long FUZZ_MAX_BYTES = 1 << 20;
constexpr long long FUZZ_MAX_TEXTURE_PIXELS = 1 << 20;

void checkMesh(const zt_IndexFaceSet& mesh) {
    using zt_fuzz::require;
    const int corners = mesh.getCornerCount();
    require(corners == 3 || corners == 4, "faces of three or four corners");
    require(mesh.getIndices().size() == std::size_t(mesh.getFaceCount()) * corners,
            "one index a corner");
    for (const int32_t i : mesh.getIndices())
        require(i >= 0 && i < mesh.getVertexCount(), "every index names a vertex");
    require(mesh.getVertexNormals().empty() ||
                mesh.getVertexNormals().size() == std::size_t(mesh.getVertexCount()),
            "normals one a vertex");
    require(!mesh.hasTextureCoords() ||
                mesh.getTextureCoords().size() == std::size_t(mesh.getVertexCount()),
            "texture coordinates one a vertex");
}

void checkFile(const zt_MeshFile& file) {
    using zt_fuzz::require;
    const std::vector<zt_Model*>& models = file.getModels();
    if (models.empty()) {
        require(file.getRoot() == nullptr, "an empty file has no root");
        return;
    }
    require(models.front() == file.getRoot() && !file.getRoot()->getParent(), "the root first");
    for (std::size_t i = 1; i < models.size(); ++i) {
        const zt_Model* parent = models[i]->getParent();
        require(std::find(models.begin(), models.begin() + long(i), parent) !=
                    models.begin() + long(i),
                "parents before their children");
        const zt_Shape* shape = models[i]->getShape();
        if (const auto* textured = dynamic_cast<const zt_IFSTexture*>(shape)) {
            require(textured->getMesh() && textured->getImage(), "a texture has mesh and picture");
            require(textured->getMesh()->hasTextureCoords(), "a textured mesh has coordinates");
            require(textured->getImage()->getWidth() > 0, "a texture's picture has pixels");
            checkMesh(*textured->getMesh());
        } else if (const auto* mesh = dynamic_cast<const zt_IndexFaceSet*>(shape)) {
            checkMesh(*mesh);
        }
    }
    zt_Vector low, high;
    require(file.getBounds(low, high) == (file.getMeshCount() > 0), "bounds of what is drawn");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zt_fuzz::writeInput(ZT_FUZZ_MESH_NAME, data, size);
    zt_MeshFile file;
    file.setMaxBytes(FUZZ_MAX_BYTES);
    file.setMaxTexturePixels(FUZZ_MAX_TEXTURE_PIXELS);
    const bool read = file.read(path);
    checkFile(file);
    zt_fuzz::require(read == (file.getRoot() != nullptr), "a read gives a root, a refusal none");
    return 0;
}
