/*
 * Turns the bytes of a glTF or GLB file into models, meshes, pictures and textures held in a
 * Content. The JSON is measured for size and nesting before tinygltf parses it, with file access
 * and picture loading redirected to callbacks here. A builder then walks the scene's nodes depth
 * first, making a model for each and building a mesh's primitives when a node first names it.
 * Every accessor passes one range check before its bytes are read. One Budget is shared by file
 * reads, geometry and pictures, so the whole load draws on the same allowance.
 */
#include "GltfReader_internal.h"

#include "MeshLibraries_internal.h"
#include <zt/meshfile/MeshFile.h>
#include <zt/platform/Platform.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>

namespace zt_meshfile_internal {

namespace {

// A vertex count whose arrays the face set's 32-bit indices still address, four per face.
constexpr uint64_t MAX_ACCESSOR_COUNT = INT32_MAX / 4;
// The 12-byte GLB file header followed by the first chunk's 8-byte header (length, then type), so
// the JSON text starts at byte 20.
constexpr int GLB_HEADER_BYTES = 20;

// Where the library's file callbacks take their files from.
struct FileContext {
    // Must be set before the loader runs, since readWholeFile dereferences it without a test.
    Budget* budget = nullptr;
    // The library learns just success or failure from a callback, so an oversized file is
    // remembered here for parse() to report as such instead of as a format error.
    bool tooLarge = false;
};

bool fileExists(const std::string& path, void*) {
    return bool(zt_platform::openRegularFile(zt_platform::nativePath(path)));
}

// The path is handed back as written, so nothing in a file's URI undergoes shell-style expansion.
std::string expandPath(const std::string& path, void*) {
    return path;
}

bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                   void* user) {
    auto* context = static_cast<FileContext*>(user);
    const FileRead read = readFile(path, *context->budget, *out);
    if (read == FileRead::TOO_LARGE) context->tooLarge = true;
    if (read == FileRead::OK) return true;
    if (err) *err += "cannot read " + path + "\n";
    return false;
}

// Reading needs no output, so any write the library asks for is refused.
bool writeWholeFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Keeps a picture's bytes for the toolkit's readers. Pictures in buffer views are taken later,
// once their views have been checked: the pointer handed here is not.
bool keepPictureBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    // The bytes stay encoded: image->image, where the library would normally keep decoded pixels,
    // is used as storage until picture() passes it to readPictureBytes. Returning true even when
    // nothing was kept lets the parse go on.
    if (image->bufferView < 0 && bytes && size > 0) image->image.assign(bytes, bytes + size);
    return true;
}

// Nesting of JSON arrays and objects, strings skipped; the library's parse recurses that deep.
bool jsonWithinDepth(const unsigned char* text, std::size_t size) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        if (inString) {
            // The byte after a backslash is stepped over, so an escaped quote does not end the
            // string and brackets behind it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > ZT_MESHFILE_MAX_JSON_DEPTH) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// A URI's %XX escapes as the bytes they stand for; a broken escape stays as written.
std::string percentDecoded(const std::string& uri) {
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // Gives the digit's value, or -1 for any other character and for a position past the end,
        // so an escape cut short by the end of the URI is seen as broken.
        const auto hex = [&](std::size_t at) {
            const char c = at < uri.size() ? uri[at] : 0;
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (uri[i] == '%' && hex(i + 1) >= 0 && hex(i + 2) >= 0) {
            // "a%20b" gives "a b", as 2 * 16 + 0 is 32. The loop's own step plus these two passes
            // the whole escape, and decoded bytes are not looked at again: "%2520" becomes "%20".
            out.push_back(char(hex(i + 1) * 16 + hex(i + 2)));
            i += 2;
        } else {
            out.push_back(uri[i]);
        }
    }
    return out;
}

// Assembles the value byte by byte, so it depends neither on alignment nor on the machine's byte
// order.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The JSON part of the file: all of a text file, the first chunk of a binary one.
bool jsonPart(const std::vector<unsigned char>& bytes, bool binary, const unsigned char*& text,
              std::size_t& size) {
    text = bytes.data();
    size = bytes.size();
    if (binary) {
        // Comes before the length is read at byte 12 and keeps the subtraction below from
        // wrapping.
        if (bytes.size() < GLB_HEADER_BYTES) return fail(MESHFILE_FORMAT_ERROR, "Format Error.");
        // The chunk's stated length is cut to the bytes that are there: a 100-byte file claiming
        // 5000 bytes of JSON has 80 scanned.
        size = std::min<std::size_t>(le32(bytes.data() + 12), bytes.size() - GLB_HEADER_BYTES);
        text = bytes.data() + GLB_HEADER_BYTES;
    }
    if (size > std::size_t(ZT_MESHFILE_MAX_JSON_BYTES) || !jsonWithinDepth(text, size))
        return fail(MESHFILE_TOO_LARGE, "File Too Large Error.");
    return true;
}

// One accessor's elements, checked against its view and buffer.
struct Elements {
    // Points into a buffer owned by the parsed tinygltf::Model, so it is valid just as long as
    // that model is left alone.
    const unsigned char* first = nullptr;
    std::size_t count = 0;
    // Bytes from the start of one element to the start of the next; at least an element's own
    // size, more when attributes are interleaved.
    std::size_t stride = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// Holds references to the parsed file, the folder and the content, so all of them must outlive the
// builder. Its methods return false to abandon the whole read; a part that merely cannot be drawn
// is left out with true.
class GltfBuilder {
public:
    GltfBuilder(const tinygltf::Model& model, const std::string& folder, Budget& budget,
                SkipReports& skips, Content& content)
        : file(model), folder(folder), budget(budget), skips(skips), content(content) {}

    void reportSkipped();
    bool addScene();

private:
    struct Primitive {
        // Null when the primitive was left out; meshPrimitives drops such entries, so addNode sees
        // drawable ones.
        zt_Shape* shape = nullptr;
        zt_Material material;
        bool smooth = false;
        bool bothSides = false;
    };

    bool elements(int accessor, const std::vector<int>& types, int components, Elements& out);
    bool readPositions(int accessor, std::vector<zt_Vector>& out);
    bool readCoords(int accessor, std::vector<zt_TexCoord>& out);
    bool readIndices(int accessor, std::size_t vertices, std::vector<int32_t>& out);
    bool triangles(int mode, std::vector<int32_t>& indices);
    bool buildPrimitive(const tinygltf::Primitive& p, Primitive& out);
    bool meshPrimitives(int mesh, std::vector<Primitive>*& out);
    zt_Image* picture(int texture);
    int filterOf(int texture) const;
    zt_Material material(int index, int& coordSet, bool& bothSides, int& texture);
    void place(zt_Model& model, const tinygltf::Node& node);
    bool addNode(int node, zt_Model& parent, int depth);

    const tinygltf::Model& file;
    const std::string& folder;
    Budget& budget;
    SkipReports& skips;
    Content& content;
    // Finished primitives by glTF mesh index, so nodes naming the same mesh share its shapes and
    // its geometry is charged to the budget once.
    std::map<int, std::vector<Primitive>> meshes;
    // Pictures by glTF image index, not texture index. A null entry records a picture that could
    // not be read, so it is not tried again.
    std::map<int, zt_Image*> pictures;
    // One flag per node, sized by addScene before addNode indexes it.
    std::vector<char> visited;
};

void GltfBuilder::reportSkipped() {
    if (!file.skins.empty()) skips.skip("skins");
    if (!file.animations.empty()) skips.skip("animations");
    if (!file.cameras.empty()) skips.skip("cameras");
    // readGltf has already refused files with required extensions, so the names that get here are
    // those a file can be drawn without.
    for (const std::string& name : file.extensionsUsed)
        skips.skip("extension " + name);
}

// The gate between the file's numbers and raw memory: the read methods call it first and then size
// their arrays and step through the bytes without further range checks. Types lists the component
// types the caller can decode, and components is the exact number per element it expects.
bool GltfBuilder::elements(int index, const std::vector<int>& types, int components,
                           Elements& out) {
    if (index < 0 || std::size_t(index) >= file.accessors.size())
        return fail(MESHFILE_INDEX_RANGE, "Index Range Error.");
    const tinygltf::Accessor& a = file.accessors[std::size_t(index)];
    if (a.sparse.isSparse) {
        skips.skip("sparse accessors");
        return false;
    }
    if (std::find(types.begin(), types.end(), a.componentType) == types.end())
        return fail(MESHFILE_FORMAT_ERROR, "Format Error.");
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    const int perElement = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    if (size <= 0 || perElement != components) return fail(MESHFILE_FORMAT_ERROR, "Format Error.");
    if (a.bufferView < 0 || std::size_t(a.bufferView) >= file.bufferViews.size())
        return fail(MESHFILE_INDEX_RANGE, "Index Range Error.");
    const tinygltf::BufferView& view = file.bufferViews[std::size_t(a.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= file.buffers.size())
        return fail(MESHFILE_INDEX_RANGE, "Index Range Error.");
    const std::vector<unsigned char>& data = file.buffers[std::size_t(view.buffer)].data;
    const uint64_t elementBytes = uint64_t(size) * uint64_t(components);
    // A byteStride of zero means tightly packed, so the stride is then the element's size, 12
    // bytes for three floats.
    const uint64_t stride = view.byteStride ? uint64_t(view.byteStride) : elementBytes;
    const uint64_t count = uint64_t(a.count);
    // Every sum below stays far from overflowing: each term is below 2^63 / 4.
    if (a.count == 0 || count > MAX_ACCESSOR_COUNT || stride < elementBytes || stride > 252 ||
        uint64_t(view.byteOffset) > data.size() || uint64_t(view.byteLength) > data.size() ||
        uint64_t(view.byteOffset) + uint64_t(view.byteLength) > data.size() ||
        uint64_t(a.byteOffset) > uint64_t(view.byteLength) ||
        uint64_t(a.byteOffset) + stride * (count - 1) + elementBytes > uint64_t(view.byteLength))
        return fail(MESHFILE_DATA_RANGE, "Data Range Error.");
    // Charged before the caller allocates its array. The charge counts element bytes without the
    // gaps of an interleaved view: 10 positions cost 120 bytes whatever their stride.
    if (!budget.takeGeometry(int64_t(count * elementBytes)))
        return fail(MESHFILE_DATA_RANGE, "Data Range Error.");
    // Both offsets add up: the view's is counted from the buffer's start, the accessor's from the
    // view's. For 10 positions at stride 32, the check above asks for 32 * 9 + 12 = 300 bytes
    // after the accessor's offset, since the last element needs no gap behind it.
    out.first = data.data() + view.byteOffset + a.byteOffset;
    out.count = std::size_t(count);
    out.stride = std::size_t(stride);
    out.componentType = a.componentType;
    out.components = components;
    out.normalized = a.normalized;
    return true;
}

float floatAt(const unsigned char* p) {
    float f;
    // Copied instead of read through a float pointer, because the address comes from file offsets
    // and need not be aligned.
    std::memcpy(&f, p, sizeof f);
    return f;
}

uint32_t unsignedAt(const unsigned char* p, int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *p;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // Reached for 32-bit indices: readIndices admits no other type here, and readCoords reads its
    // floats through floatAt.
    default: {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

// Serves normals too, since both are three floats per element.
bool GltfBuilder::readPositions(int accessor, std::vector<zt_Vector>& out) {
    Elements e;
    if (!elements(accessor, {TINYGLTF_COMPONENT_TYPE_FLOAT}, 3, e)) return false;
    out.resize(e.count);
    for (std::size_t i = 0; i < e.count; ++i) {
        const unsigned char* p = e.first + i * e.stride;
        out[i] = zt_Vector(floatAt(p), floatAt(p + 4), floatAt(p + 8));
    }
    return true;
}

// glTF counts t from the picture's top row, the toolkit from its bottom row.
bool GltfBuilder::readCoords(int accessor, std::vector<zt_TexCoord>& out) {
    Elements e;
    if (!elements(accessor,
                  {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                  2, e))
        return false;
    out.resize(e.count);
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(e.componentType));
    // Maps the largest integer to 1.0. It has no part in the result when the components are
    // floats.
    const float scale =
        e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? 255.0f : 65535.0f;
    for (std::size_t i = 0; i < e.count; ++i) {
        const unsigned char* p = e.first + i * e.stride;
        float st[2];
        for (int k = 0; k < 2; ++k)
            st[k] = e.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT
                        ? floatAt(p + 4 * k)
                        : float(unsignedAt(p + size * k, e.componentType)) / scale;
        // A byte t of 51 is 51 / 255 = 0.2 from the top, so it is stored as 0.8 from the bottom.
        out[i] = zt_TexCoord{st[0], 1.0f - st[1]};
    }
    return true;
}

bool GltfBuilder::readIndices(int accessor, std::size_t vertices, std::vector<int32_t>& out) {
    Elements e;
    if (!elements(accessor,
                  {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                  1, e))
        return false;
    out.resize(e.count);
    for (std::size_t i = 0; i < e.count; ++i) {
        const uint32_t v = unsignedAt(e.first + i * e.stride, e.componentType);
        // Later steps use the indices without checking them again. As vertices is itself a checked
        // accessor count, passing this test also means the value fits the int32_t below.
        if (v >= vertices) return fail(MESHFILE_INDEX_RANGE, "Index Range Error.");
        out[i] = int32_t(v);
    }
    return true;
}

// Strips and fans become lists of triangles, each wound as the first one.
bool GltfBuilder::triangles(int mode, std::vector<int32_t>& indices) {
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        if (indices.size() % 3 != 0) return fail(MESHFILE_DATA_RANGE, "Data Range Error.");
        return true;
    }
    std::vector<int32_t> list;
    // Each index from the third on closes one triangle. Indices 0 to 4 as a fan give (0,1,2),
    // (0,2,3), (0,3,4); as a strip they give (0,1,2), (2,1,3), (2,3,4), where odd steps swap two
    // corners to keep the winding. Fewer than three indices leave an empty list, which
    // buildPrimitive leaves out.
    for (std::size_t k = 2; k < indices.size(); ++k) {
        if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
            list.insert(list.end(), {indices[0], indices[k - 1], indices[k]});
        } else if (k % 2 == 0) {
            list.insert(list.end(), {indices[k - 2], indices[k - 1], indices[k]});
        } else {
            list.insert(list.end(), {indices[k - 1], indices[k - 2], indices[k]});
        }
    }
    indices.swap(list);
    return true;
}

// Returns null when there is no usable picture, and the primitive is then built without a texture
// instead of failing the file.
zt_Image* GltfBuilder::picture(int texture) {
    if (texture < 0 || std::size_t(texture) >= file.textures.size()) return nullptr;
    const int source = file.textures[std::size_t(texture)].source;
    if (source < 0 || std::size_t(source) >= file.images.size()) return nullptr;
    const auto known = pictures.find(source);
    if (known != pictures.end()) return known->second;
    const tinygltf::Image& image = file.images[std::size_t(source)];
    // The cache and the textures keep this element's address, so content.images must be a
    // container that does not move its elements as it grows.
    zt_Image& picture = content.images.emplace_back();
    const std::string name = image.uri.empty() ? "image " + std::to_string(source) : image.uri;
    bool read = false;
    // Bytes kept during the parse come first, then a buffer view, and last a file beside the glTF
    // one, for a picture that has a URI but no bytes from the parse.
    if (!image.image.empty()) {
        read = readPictureBytes(image.image.data(), image.image.size(), name, picture, budget);
    } else if (image.bufferView >= 0) {
        // The view is checked as an accessor of single bytes would be.
        const std::size_t v = std::size_t(image.bufferView);
        const tinygltf::BufferView* view =
            v < file.bufferViews.size() ? &file.bufferViews[v] : nullptr;
        const std::vector<unsigned char>* data =
            view && view->buffer >= 0 && std::size_t(view->buffer) < file.buffers.size()
                ? &file.buffers[std::size_t(view->buffer)].data
                : nullptr;
        // The offset is compared first so that the subtraction cannot wrap, and the length is then
        // held against what remains after it.
        if (data && view->byteOffset <= data->size() &&
            view->byteLength <= data->size() - view->byteOffset)
            read = readPictureBytes(data->data() + view->byteOffset, view->byteLength, name,
                                    picture, budget);
        else
            fail(MESHFILE_PART_ERROR, "Texture Error: " + name + ".");
    } else if (!image.uri.empty()) {
        read = readPictureFile(besideFile(folder, percentDecoded(image.uri)), picture, budget);
    }
    zt_Image* result = read ? &picture : nullptr;
    pictures[source] = result;
    return result;
}

// Linear unless the texture's sampler asks for nearest.
int GltfBuilder::filterOf(int texture) const {
    // The texture index is used unchecked: the caller must have got a picture for it from
    // picture(), which tests its range.
    const int sampler = file.textures[std::size_t(texture)].sampler;
    if (sampler < 0 || std::size_t(sampler) >= file.samplers.size()) return FILTER_LINEAR;
    return file.samplers[std::size_t(sampler)].magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST
               ? FILTER_NEAREST
               : FILTER_LINEAR;
}

// The material of primitives that name none is glTF's default: white, rough, one-sided.
zt_Material GltfBuilder::material(int index, int& coordSet, bool& bothSides, int& texture) {
    // These values stand when the index names no material. Texture -1 makes picture() return null,
    // so such a primitive gets no texture.
    coordSet = -1;
    bothSides = false;
    texture = -1;
    double base[4] = {1.0, 1.0, 1.0, 1.0};
    double emission[3] = {0.0, 0.0, 0.0};
    double roughness = 1.0;
    if (index >= 0 && std::size_t(index) < file.materials.size()) {
        const tinygltf::Material& m = file.materials[std::size_t(index)];
        const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;
        // Bounding by the array's size as well lets a short factor keep the defaults for its
        // missing components.
        for (std::size_t k = 0; k < 4 && k < pbr.baseColorFactor.size(); ++k)
            base[k] = pbr.baseColorFactor[k];
        for (std::size_t k = 0; k < 3 && k < m.emissiveFactor.size(); ++k)
            emission[k] = m.emissiveFactor[k];
        roughness = clampUnit(pbr.roughnessFactor);
        bothSides = m.doubleSided;
        if (pbr.metallicRoughnessTexture.index >= 0 || m.normalTexture.index >= 0 ||
            m.occlusionTexture.index >= 0 || m.emissiveTexture.index >= 0)
            skips.skip("textures other than the base colour");
        texture = pbr.baseColorTexture.index;
        coordSet = pbr.baseColorTexture.texCoord;
    }
    // Smoothness drives the last two arguments: roughness 0.5 gives 0.25 * 0.5 = 0.125 and 128 *
    // 0.25 = 32, while full roughness gives 0 for both.
    const double smooth = 1.0 - roughness;
    return surfaceMaterial(base, emission, 0.25 * smooth, 128.0 * smooth * smooth);
}

bool GltfBuilder::buildPrimitive(const tinygltf::Primitive& p, Primitive& out) {
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        p.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
        skips.skip("points and lines");
        return true;
    }
    if (!p.targets.empty()) skips.skip("morph targets");
    if (p.attributes.count("COLOR_0")) skips.skip("vertex colours");
    const auto position = p.attributes.find("POSITION");
    // Without positions there is nothing to draw, so the primitive is left out with its shape
    // still null and the rest of the mesh goes on.
    if (position == p.attributes.end()) return true;

    int coordSet = -1, texture = -1;
    out.material = material(p.material, coordSet, out.bothSides, texture);
    const auto coords = p.attributes.find("TEXCOORD_" + std::to_string(coordSet));
    // The picture is looked up just when the primitive has the coordinate set the material names,
    // so a picture no primitive can use is not loaded.
    zt_Image* image = coords != p.attributes.end() ? picture(texture) : nullptr;
    MeshData data;
    if (!readPositions(position->second, data.positions)) return false;
    const std::size_t vertices = data.positions.size();
    const auto normal = p.attributes.find("NORMAL");
    if (normal != p.attributes.end()) {
        if (!readPositions(normal->second, data.normals)) return false;
        // Normals and coordinates are matched to positions by the same index, so the counts must
        // agree.
        if (data.normals.size() != vertices) return fail(MESHFILE_DATA_RANGE, "Data Range Error.");
    }
    if (image) {
        if (!readCoords(coords->second, data.coords)) return false;
        if (data.coords.size() != vertices) return fail(MESHFILE_DATA_RANGE, "Data Range Error.");
    } else {
        image = nullptr;
    }
    if (p.indices >= 0) {
        if (!readIndices(p.indices, vertices, data.indices)) return false;
    } else {
        // Without an index accessor the vertices are taken in order, 0, 1, 2 and so on, so
        // triangles() treats both cases alike.
        data.indices.resize(vertices);
        for (std::size_t i = 0; i < vertices; ++i)
            data.indices[i] = int32_t(i);
    }
    if (!triangles(p.mode, data.indices)) return false;
    // Shapes and textures hold this mesh's address, so content.meshes must keep its elements in
    // place as more are added.
    zt_IndexFaceSet& mesh = content.meshes.emplace_back();
    if (data.indices.empty() || !buildMesh(data, mesh)) {
        // Takes back the mesh added just above, so that readGltf's final test for an empty list
        // counts meshes that were really built.
        content.meshes.pop_back();
        return true;
    }
    if (image) {
        // The textured shape wraps the plain mesh and is drawn in its place. A non-null image
        // means picture() has checked the texture index that filterOf relies on.
        zt_IFSTexture& textured = content.textures.emplace_back(&mesh, image);
        textured.setFilterMode(filterOf(texture));
        fillStorage(*image, textured.getFilterMode() == FILTER_LINEAR);
        out.shape = &textured;
    } else {
        out.shape = &mesh;
    }
    // Without normals glTF asks for flat shading.
    out.smooth = !data.normals.empty();
    return true;
}

bool GltfBuilder::meshPrimitives(int mesh, std::vector<Primitive>*& out) {
    if (mesh < 0 || std::size_t(mesh) >= file.meshes.size())
        return fail(MESHFILE_INDEX_RANGE, "Index Range Error.");
    const auto known = meshes.find(mesh);
    if (known != meshes.end()) {
        out = &known->second;
        return true;
    }
    std::vector<Primitive> built;
    for (const tinygltf::Primitive& p : file.meshes[std::size_t(mesh)].primitives) {
        Primitive primitive;
        if (!buildPrimitive(p, primitive)) return false;
        if (primitive.shape) built.push_back(primitive);
    }
    // Stored once every primitive has succeeded, so a failed mesh leaves no partial entry. The
    // pointer stays good when other meshes are added, as std::map does not move its values.
    out = &(meshes[mesh] = std::move(built));
    return true;
}

// A scale of zero, which glTF allows, would be refused as a model's scale.
double usableScale(double s) {
    // Infinity and NaN become 1. Otherwise the sign is kept while the size is raised to the
    // minimum, so a tiny mirrored scale stays mirrored.
    if (!std::isfinite(s)) return 1.0;
    if (std::fabs(s) >= MATRIXADMIN_MIN_SCALE) return s;
    return s < 0.0 ? -MATRIXADMIN_MIN_SCALE : MATRIXADMIN_MIN_SCALE;
}

void GltfBuilder::place(zt_Model& model, const tinygltf::Node& node) {
    // Columns of the turn (x, y, z axes), then the translation and scale.
    zt_Vector axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    zt_Vector move;
    double scale[3] = {1.0, 1.0, 1.0};
    if (node.matrix.size() == 16) {
        const std::vector<double>& m = node.matrix;
        for (int c = 0; c < 3; ++c) {
            // glTF stores matrices column by column, so column c starts at element 4 * c and the
            // translation is elements 12 to 14.
            axis[c] = zt_Vector(m[4 * c], m[4 * c + 1], m[4 * c + 2]);
            scale[c] = std::sqrt(axis[c].squaredLength());
            // A column of length zero is left as it is, which avoids dividing by zero; usableScale
            // later lifts its scale to the minimum.
            if (scale[c] > 0.0) axis[c] /= scale[c];
        }
        move = zt_Vector(m[12], m[13], m[14]);
        // A mirror shows as a left-handed frame: one negative scale makes it a turn again.
        if (dot(axis[0], cross(axis[1], axis[2])) < 0.0) {
            // Negating both leaves their product, and so the node's transform, unchanged. For
            // columns (1,0,0), (0,1,0), (0,0,-2) the scales 1, 1, 2 become -1, 1, 2, and the axes
            // (-1,0,0), (0,1,0), (0,0,-1) are a half turn about y.
            scale[0] = -scale[0];
            axis[0] = -axis[0];
        }
    } else {
        if (node.translation.size() == 3)
            move = zt_Vector(node.translation[0], node.translation[1], node.translation[2]);
        if (node.scale.size() == 3)
            for (int k = 0; k < 3; ++k)
                scale[k] = node.scale[std::size_t(k)];
        if (node.rotation.size() == 4) {
            double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2],
                   w = node.rotation[3];
            const double n = std::sqrt(x * x + y * y + z * z + w * w);
            // The formulas below hold for a unit quaternion, hence the division by its length; one
            // of zero or non-finite length leaves the node unturned. For (0, 0.7071, 0, 0.7071)
            // the x axis becomes (0,0,-1) and the z axis (1,0,0), a quarter turn about y.
            if (n > 0.0 && std::isfinite(n)) {
                x /= n, y /= n, z /= n, w /= n;
                axis[0] =
                    zt_Vector(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w));
                axis[1] =
                    zt_Vector(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w));
                axis[2] =
                    zt_Vector(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y));
            }
        }
    }
    // A position or angle that is not finite is not applied, so the model keeps the one it was
    // created with.
    if (std::isfinite(move.x) && std::isfinite(move.y) && std::isfinite(move.z))
        model.glMoveTo(move);
    // A model looks along its -z axis with its y axis up.
    const zt_Angle angle = zt_MatrixAdmin::deriveAngle(-axis[2], axis[1]);
    if (std::isfinite(angle.h) && std::isfinite(angle.p) && std::isfinite(angle.b))
        model.setAngle(angle);
    model.setScale(usableScale(scale[0]), usableScale(scale[1]), usableScale(scale[2]));
}

bool GltfBuilder::addNode(int index, zt_Model& parent, int depth) {
    // Has to come before visited is indexed below.
    if (index < 0 || std::size_t(index) >= file.nodes.size())
        return fail(MESHFILE_INDEX_RANGE, "Index Range Error.");
    if (depth > ZT_MESHFILE_MAX_NODE_DEPTH || visited[std::size_t(index)])
        return fail(MESHFILE_NODE_TREE, "Node Tree Error.");
    // Set before the children are walked and not cleared afterwards, so a cycle, a node with two
    // parents and a root listed twice are all refused as not being a tree.
    visited[std::size_t(index)] = 1;
    const tinygltf::Node& node = file.nodes[std::size_t(index)];
    // The reference is used again after more models have been added below it, so addModel must not
    // move existing ones.
    zt_Model& model = content.addModel(&parent);
    place(model, node);
    if (node.mesh >= 0) {
        std::vector<Primitive>* primitives = nullptr;
        if (!meshPrimitives(node.mesh, primitives)) return false;
        for (const Primitive& p : *primitives) {
            // One primitive is drawn by the node's model, more by models of their own under it.
            zt_Model& drawn = primitives->size() == 1 ? model : content.addModel(&model);
            drawn.setShape(p.shape);
            drawn.setMaterial(p.material);
            drawn.setSmoothShading(p.smooth);
            // Adds the flag to the draw mode the model already has, leaving its other bits alone.
            if (p.bothSides) drawn.setDrawMode(drawn.getDrawMode() | DRAW_BOTH_FACES);
        }
    }
    for (const int child : node.children)
        if (!addNode(child, model, depth + 1)) return false;
    return true;
}

bool GltfBuilder::addScene() {
    visited.assign(file.nodes.size(), 0);
    std::vector<int> roots;
    // A file that names no default scene gets its first one.
    const int scene = file.defaultScene >= 0 ? file.defaultScene : 0;
    if (std::size_t(scene) < file.scenes.size()) {
        roots = file.scenes[std::size_t(scene)].nodes;
    } else {
        // Without scenes every node that is no other's child is drawn.
        std::vector<char> isChild(file.nodes.size(), 0);
        for (const tinygltf::Node& node : file.nodes)
            for (const int child : node.children)
                if (child >= 0 && std::size_t(child) < isChild.size())
                    isChild[std::size_t(child)] = 1;
        // With three nodes where node 0 has child 2, the roots are 0 and 1. Nodes that form a
        // closed loop have no root and are not reached.
        for (std::size_t n = 0; n < file.nodes.size(); ++n)
            if (!isChild[n]) roots.push_back(int(n));
    }
    // Roots hang under the first model in content, which must exist before this runs, and count as
    // depth 1.
    for (const int node : roots)
        if (!addNode(node, *content.order.front(), 1)) return false;
    return true;
}

bool parse(tinygltf::Model& model, const std::string& folder,
           const std::vector<unsigned char>& bytes, bool binary, Budget& budget) {
    const unsigned char* text = nullptr;
    std::size_t size = 0;
    // Must precede the library's parse, whose recursion follows the nesting measured here.
    if (!jsonPart(bytes, binary, text, size)) return false;
    FileContext context;
    context.budget = &budget;
    tinygltf::TinyGLTF loader;
    // Buffers stored in separate files are thereby read through readFile and drawn from the same
    // budget. The context is passed by address and has to live until the load returns.
    loader.SetFsCallbacks({fileExists, expandPath, readWholeFile, writeWholeFile, &context});
    loader.SetImageLoader(keepPictureBytes, nullptr);
    std::string err, warn;
    bool parsed = false;
    // The library's own code may throw (an empty binary chunk, memory running out); what it
    // throws is a refused file here.
    try {
        parsed = binary
                     ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                   static_cast<unsigned int>(bytes.size()), folder)
                     : loader.LoadASCIIFromString(&model, &err, &warn,
                                                  reinterpret_cast<const char*>(text),
                                                  static_cast<unsigned int>(size), folder);
    } catch (const std::exception& e) {
        err = e.what();
        parsed = false;
    }
    // Tested before the parse result, because the library may turn a refused file into a general
    // failure, or carry on without it.
    if (context.tooLarge) return fail(MESHFILE_TOO_LARGE, "File Too Large Error.");
    if (!parsed) {
        reportLibraryMessage(err);
        return fail(MESHFILE_FORMAT_ERROR, "Format Error.");
    }
    return true;
}

} // namespace

bool readGltf(const std::string& path, const std::vector<unsigned char>& bytes, bool binary,
              Budget& budget, SkipReports& skips, Content& content) {
    // A GLB's length field and a text file's size must both fit the library's 32-bit sizes.
    if (bytes.size() > UINT32_MAX) return fail(MESHFILE_TOO_LARGE, "File Too Large Error.");
    tinygltf::Model model;
    const std::string folder = folderOf(path);
    // The model must be filled before the builder is made, as the builder keeps a reference to it
    // and pointers into its buffers are taken during the walk.
    if (!parse(model, folder, bytes, binary, budget)) return false;
    if (!model.extensionsRequired.empty())
        return fail(MESHFILE_REQUIRED_EXTENSION,
                    "Required Extension Error: " + model.extensionsRequired.front() + ".");
    GltfBuilder builder(model, folder, budget, skips, content);
    // Done before the walk, so what the file holds but is not drawn is noted even when building
    // then fails.
    builder.reportSkipped();
    if (!builder.addScene()) return false;
    // A file whose nodes held nothing but points, lines or rejected meshes gets this far without
    // an error, and is refused here.
    if (content.meshes.empty()) return fail(MESHFILE_NO_MESH, "No Mesh Error.");
    return true;
}

} // namespace zt_meshfile_internal
