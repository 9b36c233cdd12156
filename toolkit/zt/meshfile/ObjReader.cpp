/*
 * Turns the text of an OBJ into models under the content's root. parsedText prepares the text,
 * tinyobjloader parses it and calls MtlFiles back for the material files, and readObj then takes
 * the shapes one by one. checkShape must accept a shape and fill starts before addGroup may index
 * into it. Faces are grouped by material because a model carries one material, and a group becomes
 * at most one face set with one model. One ObjBuilder serves the whole file, so a picture is
 * looked up by name and read once.
 */
#include "ObjReader_internal.h"

#include <zt/meshfile/MeshFile.h>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <unordered_map>

namespace zt_meshfile_internal {

namespace {

// OBJ's Ns runs to 1000, GL's shininess to 128.
constexpr double OBJ_MAX_SHININESS = 1000.0;

// Reads the MTL files an OBJ names, beside it and within the read's budget.
class MtlFiles : public tinyobj::MaterialReader {
public:
    MtlFiles(std::string folder, Budget& budget) : folder(std::move(folder)), budget(budget) {}
    // The library carries on when a material file fails, so this flag is how readObj learns that
    // the budget ran out. Once set it stays set.
    bool tooLarge = false;

    // Runs inside LoadObj. The bytes are charged to the same budget as the OBJ, and a file that
    // cannot be had is reported here, while the parse goes on without its materials.
    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warn,
                    std::string* err) override {
        std::vector<unsigned char> bytes;
        const FileRead read = readFile(besideFile(folder, name), budget, bytes);
        if (read == FileRead::TOO_LARGE) tooLarge = true;
        if (read != FileRead::OK) {
            fail(MESHFILE_PART_ERROR, "Material File Error: " + name + ".");
            return false;
        }
        std::istringstream text(std::string(bytes.begin(), bytes.end()));
        tinyobj::LoadMtl(names, materials, &text, warn, err);
        return true;
    }

private:
    std::string folder;
    Budget& budget;
};

// One vertex of a face set: the file's position, normal and texture coordinate indices.
struct Corner {
    // A normal or coord of -1 means the vertex has none; position is always a real index once
    // checkShape has passed.
    int position, normal, coord;
    bool operator==(const Corner& o) const {
        return position == o.position && normal == o.normal && coord == o.coord;
    }
};
struct CornerHash {
    std::size_t operator()(const Corner& c) const {
        // The three fields overlap in the 64 bits, so different corners may share a hash;
        // operator== settles those. Going through uint32_t keeps a -1 from spreading ones over the
        // upper half.
        return std::hash<uint64_t>()((uint64_t(uint32_t(c.position)) << 32) ^
                                     (uint64_t(uint32_t(c.normal)) << 16) ^ uint32_t(c.coord));
    }
};

// The faces of one object that share one material.
struct Group {
    // Points into readObj's list of shapes, which must outlive the group.
    const tinyobj::shape_t* shape = nullptr;
    int material = -1;
    // Face numbers within the shape, usable for num_face_vertices, material_ids and starts alike.
    std::vector<std::size_t> faces;
};

class ObjBuilder {
public:
    ObjBuilder(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::material_t>& materials,
               const std::string& folder, Budget& budget, SkipReports& skips, Content& content)
        : attrib(attrib), materials(materials), folder(folder), budget(budget), skips(skips),
          content(content) {}

    // Checks one object's faces and records where each starts; false, reported, for a face of
    // too many corners or an index past the end.
    bool checkShape(const tinyobj::shape_t& shape, std::vector<std::size_t>& starts) const;
    bool addGroup(const Group& group, const std::vector<std::size_t>& starts);

private:
    zt_Image* picture(int material);
    void skipUnusedMaps(const tinyobj::material_t& m);

    // The builder keeps references only, so what readObj passes in has to outlive it.
    const tinyobj::attrib_t& attrib;
    const std::vector<tinyobj::material_t>& materials;
    const std::string& folder;
    Budget& budget;
    SkipReports& skips;
    Content& content;
    // Pictures by the name the material gives; null marks one that could not be read.
    std::map<std::string, zt_Image*> pictures;
};

bool ObjBuilder::checkShape(const tinyobj::shape_t& shape, std::vector<std::size_t>& starts) const {
    const tinyobj::mesh_t& mesh = shape.mesh;
    // The library keeps a face's corner count in one byte: a longer face leaves the counts
    // short of the indices.
    std::size_t total = 0;
    starts.clear();
    // Each face starts where the corners before it end: counts of 3, 4 and 3 give starts 0, 3 and
    // 7 and a total of 10.
    for (const unsigned char corners : mesh.num_face_vertices) {
        starts.push_back(total);
        total += corners;
    }
    // A face of 300 corners is recorded as 300 - 256 = 44 but still has its 300 indices, so the
    // sums differ.
    if (total != mesh.indices.size())
        return fail(MESHFILE_TOO_MANY_CORNERS, "Too Many Corners Error.");
    const auto positions = static_cast<int64_t>(attrib.vertices.size() / 3);
    const auto normals = static_cast<int64_t>(attrib.normals.size() / 3);
    const auto coords = static_cast<int64_t>(attrib.texcoords.size() / 2);
    for (const tinyobj::index_t& i : mesh.indices) {
        // A position is required; a negative normal or coordinate index means the corner has none,
        // so only its upper end is checked. addGroup reads the arrays by these indices without
        // another test.
        if (i.vertex_index < 0 || i.vertex_index >= positions || i.normal_index >= normals ||
            i.texcoord_index >= coords)
            return fail(MESHFILE_INDEX_RANGE, "Index Range Error.");
    }
    return true;
}

void ObjBuilder::skipUnusedMaps(const tinyobj::material_t& m) {
    for (const std::string* name :
         {&m.ambient_texname, &m.specular_texname, &m.specular_highlight_texname, &m.bump_texname,
          &m.displacement_texname, &m.alpha_texname, &m.reflection_texname, &m.roughness_texname,
          &m.metallic_texname, &m.sheen_texname, &m.emissive_texname, &m.normal_texname})
        if (!name->empty()) skips.skip("material maps other than map_Kd");
}

// Gives the picture of a material's map_Kd, or null when there is no material, no map or no
// readable file, in which case the group is drawn untextured.
zt_Image* ObjBuilder::picture(int material) {
    if (material < 0 || material >= static_cast<int>(materials.size())) return nullptr;
    const std::string& name = materials[std::size_t(material)].diffuse_texname;
    if (name.empty()) return nullptr;
    const auto known = pictures.find(name);
    // A failed picture is found here as null, so it is neither tried nor reported again for the
    // next group that names it.
    if (known != pictures.end()) return known->second;
    // The image is read in place within the content, and the deque keeps its address fixed while
    // more are added.
    zt_Image& image = content.images.emplace_back();
    zt_Image* read = readPictureFile(besideFile(folder, name), image, budget) ? &image : nullptr;
    pictures[name] = read;
    return read;
}

// Makes one mesh and one model of a group. A group that yields nothing to draw is passed over with
// true, so the rest of the file is still read.
bool ObjBuilder::addGroup(const Group& group, const std::vector<std::size_t>& starts) {
    const tinyobj::mesh_t& mesh = group.shape->mesh;
    // Decided for the group as a whole, because a face set has one corner count and MeshData holds
    // one normal and coordinate per position. One triangle among quads turns all into triangles,
    // and one corner without a normal drops the normals of the group. For smooth, one face in a
    // smoothing group is enough.
    bool quads = true, haveNormals = true, haveCoords = true, smooth = false;
    for (const std::size_t f : group.faces) {
        if (mesh.num_face_vertices[f] != 4) quads = false;
        if (f < mesh.smoothing_group_ids.size() && mesh.smoothing_group_ids[f] != 0) smooth = true;
        for (std::size_t k = 0; k < mesh.num_face_vertices[f]; ++k) {
            const tinyobj::index_t& i = mesh.indices[starts[f] + k];
            haveNormals = haveNormals && i.normal_index >= 0;
            haveCoords = haveCoords && i.texcoord_index >= 0;
        }
    }
    // Coordinates serve only the picture. Without one they are left out of the vertices, which
    // then are not split where only the coordinates differ.
    zt_Image* image = haveCoords ? picture(group.material) : nullptr;

    MeshData data;
    data.corners = quads ? 4 : 3;
    // OBJ indexes positions, normals and coordinates separately, a face set by one index, so each
    // distinct combination becomes a vertex. A cube of 8 positions with a normal for each side
    // becomes 6 * 4 = 24 vertices, since each position occurs with three normals.
    std::unordered_map<Corner, int32_t, CornerHash> vertexOf;
    auto vertex = [&](const tinyobj::index_t& i) {
        const Corner c{i.vertex_index, haveNormals ? i.normal_index : -1,
                       image ? i.texcoord_index : -1};
        const auto found = vertexOf.find(c);
        if (found != vertexOf.end()) return found->second;
        // The size before the new position is added is the index it will get.
        const auto v = static_cast<int32_t>(data.positions.size());
        // Three floats for each position: index 5 starts at float 15.
        const float* p = &attrib.vertices[3 * std::size_t(c.position)];
        data.positions.emplace_back(p[0], p[1], p[2]);
        if (c.normal >= 0) {
            const float* n = &attrib.normals[3 * std::size_t(c.normal)];
            data.normals.emplace_back(n[0], n[1], n[2]);
        }
        // Corners carry a coordinate either throughout the group or not at all, so coords stays in
        // step with positions; the same holds for the normals above.
        if (c.coord >= 0) {
            const float* t = &attrib.texcoords[2 * std::size_t(c.coord)];
            data.coords.push_back({t[0], t[1]});
        }
        vertexOf.emplace(c, v);
        return v;
    };
    for (const std::size_t f : group.faces) {
        const tinyobj::index_t* corners = &mesh.indices[starts[f]];
        const std::size_t n = mesh.num_face_vertices[f];
        if (quads) {
            for (std::size_t k = 0; k < 4; ++k)
                data.indices.push_back(vertex(corners[k]));
            continue;
        }
        // A fan around the first corner gives n - 2 triangles: five corners make (0,1,2), (0,2,3)
        // and (0,3,4). Quads in a mixed group are cut into two the same way.
        for (std::size_t k = 1; k + 1 < n; ++k) {
            data.indices.push_back(vertex(corners[0]));
            data.indices.push_back(vertex(corners[k]));
            data.indices.push_back(vertex(corners[k + 1]));
        }
    }
    // Fewer than three distinct vertices cannot span a triangle, as when a face repeats its
    // corners.
    if (data.indices.empty() || data.positions.size() < 3) return true;

    zt_IndexFaceSet& faces = content.meshes.emplace_back();
    if (!buildMesh(data, faces)) {
        // Nothing points at the new mesh yet, so it can be taken off again; the group is left out
        // and the read goes on.
        content.meshes.pop_back();
        return true;
    }
    zt_Model& model = content.addModel(content.order.front());
    if (image) {
        // Refers to the mesh and the picture, both held in deques of the same content, so the
        // pointers stay good as later groups are added.
        zt_IFSTexture& textured = content.textures.emplace_back(&faces, image);
        textured.setFilterMode(FILTER_LINEAR);
        // Groups may share a picture; after the first stretch it fills its storage and later calls
        // return at once.
        fillStorage(*image, true);
        model.setShape(&textured);
    } else {
        model.setShape(&faces);
    }
    // Shades smoothly when the file gives normals for the whole group or puts a face of it in a
    // smoothing group.
    model.setSmoothShading(haveNormals || smooth);
    if (group.material >= 0 && group.material < static_cast<int>(materials.size())) {
        const tinyobj::material_t& m = materials[std::size_t(group.material)];
        skipUnusedMaps(m);
        // The dissolve value, 1 for opaque, takes the place of alpha in the base colour.
        const double base[4] = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.dissolve};
        const double emission[3] = {m.emission[0], m.emission[1], m.emission[2]};
        // Scales Ns to GL's range: 250 becomes 128 * 250 / 1000 = 32, and values above 1000 end at
        // 128. The specular passed here is only a placeholder, replaced below.
        zt_Material material =
            surfaceMaterial(base, emission, 0.0, 128.0 * m.shininess / OBJ_MAX_SHININESS);
        // Has to follow surfaceMaterial, which sets ambient from the diffuse colour; an MTL gives
        // ambient and specular colours of their own.
        material.setAmbient(clampUnit(m.ambient[0]), clampUnit(m.ambient[1]),
                            clampUnit(m.ambient[2]));
        material.setSpecular(clampUnit(m.specular[0]), clampUnit(m.specular[1]),
                             clampUnit(m.specular[2]));
        model.setMaterial(material);
    } else {
        model.setMaterial(defaultSurfaceMaterial());
    }
    return true;
}

// The text the library parses: the OBJ with its "vw" lines (the library's own extension for skin
// weights, which the toolkit does not draw, and whose parse converts any number to an int)
// turned into comments.
std::string parsedText(const std::vector<unsigned char>& bytes, SkipReports& skips) {
    std::string text(bytes.begin(), bytes.end());
    for (std::size_t line = 0; line < text.size();) {
        // Line breaks are not among the skipped characters, so on a blank line the search stops at
        // its end and cannot reach into the next line.
        const std::size_t at = text.find_first_not_of(" \t", line);
        if (at != std::string::npos && at + 2 < text.size() && text[at] == 'v' &&
            text[at + 1] == 'w' && (text[at + 2] == ' ' || text[at + 2] == '\t')) {
            // Overwriting one character keeps the length and the line count: "vw 0 0 1" becomes
            // "#w 0 0 1".
            text[at] = '#';
            skips.skip("vertex weights");
        }
        // The library ends lines at a carriage return too.
        const std::size_t end = text.find_first_of("\r\n", line);
        if (end == std::string::npos) break;
        // Continues behind the break, so the loop always advances. A "\r\n" pair merely yields an
        // empty line in between.
        line = end + 1;
    }
    return text;
}

} // namespace

// On false the content may hold models of the shapes already done, so the caller has to throw it
// away, as zt_MeshFile::read does.
bool readObj(const std::string& path, const std::vector<unsigned char>& bytes, Budget& budget,
             SkipReports& skips, Content& content) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    const std::string folder = folderOf(path);
    MtlFiles mtl(folder, budget);
    std::istringstream text(parsedText(bytes, skips));
    // Faces are cut into triangles here, not by the library: its ear clipping costs the cube of
    // a face's corners.
    const bool parsed =
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &text, &mtl, false, false);
    // Asked before the parse result, because the library can succeed without the material file and
    // the read would then pass as complete.
    if (mtl.tooLarge) return fail(MESHFILE_TOO_LARGE, "File Too Large Error.");
    if (!parsed) {
        reportLibraryMessage(err);
        return fail(MESHFILE_FORMAT_ERROR, "Format Error.");
    }
    // The last argument of LoadObj turns off the library's default colours, so the list holds
    // something only when the file itself gives colours.
    if (!attrib.colors.empty()) skips.skip("vertex colours");

    ObjBuilder builder(attrib, materials, folder, budget, skips, content);
    std::vector<std::size_t> starts;
    for (const tinyobj::shape_t& shape : shapes) {
        if (!shape.lines.indices.empty() || !shape.points.indices.empty())
            skips.skip("lines and points");
        // Refills starts for this shape. A bad shape ends the whole read, even when earlier ones
        // were good.
        if (!builder.checkShape(shape, starts)) return false;
        // Faces grouped by material, in order of each material's first face.
        std::vector<Group> groups;
        for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
            // Such faces are left out only here, after checkShape has counted them, so face
            // numbers and starts still agree for the others.
            if (shape.mesh.num_face_vertices[f] < 3) {
                skips.skip("faces of fewer than three corners");
                continue;
            }
            const int material =
                f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
            // Faces with materials 2, 0, 2 make two groups: material 2 with faces 0 and 2, then
            // material 0 with face 1. Faces without a material share the group of -1.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group& g) { return g.material == material; });
            if (group == groups.end())
                group = groups.insert(groups.end(), Group{&shape, material, {}});
            group->faces.push_back(f);
        }
        for (const Group& group : groups)
            if (!builder.addGroup(group, starts)) return false;
    }
    // The root is always in the list, so fewer than two entries means that no group produced a
    // model.
    if (content.order.size() < 2) return fail(MESHFILE_NO_MESH, "No Mesh Error.");
    return true;
}

} // namespace zt_meshfile_internal
