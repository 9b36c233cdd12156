// Mesh files read into model trees: an OBJ textured quad, a cube with its MTL, a glTF node tree
// with an embedded picture, the same scene with external files and as a .glb; what the toolkit
// does not draw is reported and skipped; damaged and hostile files are refused and change
// nothing.
#include <zt/meshfile/MeshFile.h>

#include "MeshFixtures.h"
#include "support/Expect.h"
#include "support/QueuedReports.h"
#include <zt/image/Texture.h>
#include <zt/scene/Model.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zt_fixture::Bytes;
using zt_test::expectColor;
using zt_test::expectHVector;

namespace {

// The face set a model draws, textured or not.
const zt_IndexFaceSet* meshOf(const zt_Model& model) {
    // A textured model's shape wraps its face set, so that type is tried first. A null shape, such
    // as the root's, fails both casts and gives null, which the callers dereference unchecked;
    // they pass in models from drawnModels.
    if (const auto* textured = dynamic_cast<const zt_IFSTexture*>(model.getShape()))
        return textured->getMesh();
    return dynamic_cast<const zt_IndexFaceSet*>(model.getShape());
}

// Keeps the order of getModels(), which the cube test relies on to tell red, blue and lid apart by
// index. Models without a shape, such as the root or a glTF node that merely groups others, are
// left out.
std::vector<const zt_Model*> drawnModels(const zt_MeshFile& file) {
    std::vector<const zt_Model*> drawn;
    for (const zt_Model* m : file.getModels())
        if (m->getShape()) drawn.push_back(m);
    return drawn;
}

// Each test writes its fixtures into a folder of its own.
class MeshFileTest : public QueuedReports {
protected:
    void SetUp() override {
        // This override hides the base's SetUp, so the base has to be called by hand or its part
        // of the fixture is never set up.
        QueuedReports::SetUp();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name give a folder such as MeshFileTest.ObjTexturedQuadWithItsMtl, so
        // tests that run side by side and write the same file name, scene.gltf for one, do not
        // overwrite each other.
        folder = fs::path(ZT_BINARY_DIR) / "test_fixtures" / "meshfile" /
                 (std::string(info->test_suite_name()) + "." + info->name());
        // This class leaves the folder in place after a test, so the last run's files are cleared
        // here. Tests that need a file to be absent, such as nowhere.png or none.mtl, depend on
        // it.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // Builds the name and does not touch the disk, so it serves for files that must be missing and
    // for comparing with the file a report names.
    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::string write(const std::string& name, const Bytes& bytes) const {
        // The function returns a value, so a fatal ASSERT cannot stand here: a failed write marks
        // the test as failed, and the path is still returned for the read that follows.
        EXPECT_TRUE(zt_fixture::writeFile(path(name), bytes));
        return path(name);
    }
    std::string write(const std::string& name, const std::string& text) const {
        // Copies the text byte for byte, so the lone \r in one test's OBJ is passed on as it
        // stands.
        return write(name, Bytes(text.begin(), text.end()));
    }

    // The glTF scene's child node draws the textured square: checks the tree, the transform,
    // the mesh, the picture and the material.
    static void expectGltfScene(const zt_MeshFile& file) {
        const std::vector<zt_Model*>& models = file.getModels();
        // The count guards the indexing below. A failed ASSERT leaves just this helper, and the
        // calling test runs on. Parents come before children in the list: the root, the node
        // without a shape, then the drawn node.
        ASSERT_EQ(models.size(), 3u);
        zt_Model& root = *file.getRoot();
        EXPECT_EQ(models[0], &root);
        EXPECT_EQ(models[1]->getParent(), &root);
        EXPECT_EQ(models[2]->getParent(), models[1]);
        EXPECT_EQ(models[1]->getShape(), nullptr);
        const zt_Model& child = *models[2];
        // Translate (10, 0, 0), turn +90 degrees about z, scale 2: x goes to +y, y to -x.
        const zt_GeneralMatrix placement = child.getGlobalMatrix();
        // With w = 1 the translation counts. (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0)
        // and moved to (10, 2, 0). Translating before scaling would give an x of 20, so the three
        // axis points also pin the order of the steps.
        expectHVector(placement * zt_HVector(1, 0, 0, 1), 10, 2, 0, 1, 1e-9);
        expectHVector(placement * zt_HVector(0, 1, 0, 1), 8, 0, 0, 1, 1e-9);
        expectHVector(placement * zt_HVector(0, 0, 1, 1), 10, 0, 2, 1, 1e-9);

        const auto* textured = dynamic_cast<const zt_IFSTexture*>(child.getShape());
        ASSERT_NE(textured, nullptr);
        EXPECT_EQ(textured->getFilterMode(), FILTER_NEAREST);
        // Compared for equality, not bit by bit, so an extra draw flag fails too.
        EXPECT_EQ(child.getDrawMode(), DRAW_TEXTURE | DRAW_BOTH_FACES);
        EXPECT_TRUE(child.getSmoothShading());
        const zt_IndexFaceSet& mesh = *textured->getMesh();
        EXPECT_EQ(mesh.getFaceType(), FACE_TRIANGLE);
        EXPECT_EQ(mesh.getFaceCount(), 2);
        // Four vertices serve the six corners of two triangles, so the file's indices are kept and
        // shared corners are not doubled. The count is asserted because vertex 2 is read below.
        ASSERT_EQ(mesh.getVertexCount(), 4);
        EXPECT_EQ(mesh.getFaceIndices(1), (std::vector<int32_t>{0, 2, 3}));
        zt_test::expectVector(mesh.getVertexNormals()[2], 0, 0, 1);
        // The file's t runs down the picture, the toolkit's up.
        EXPECT_EQ(mesh.getVertexTextureCoord(0), (zt_TexCoord{0, 0}));
        EXPECT_EQ(mesh.getVertexTextureCoord(2), (zt_TexCoord{1, 1}));
        // Stretched over its 64 x 64 storage, each of the picture's pixels 16 x 32 of them.
        const zt_Image& picture = *textured->getImage();
        // 64 / 16 = 4 and 64 / 32 = 2, so the picture is four pixels wide and two high. The size
        // is asserted before pixels are read by position.
        ASSERT_EQ(picture.getWidth(), 64);
        ASSERT_EQ(picture.getHeight(), 64);
        // Column 39 / 16 = 2 and row 10 / 32 = 0, the third pixel of the top row.
        EXPECT_EQ(picture.getColor(2 * 16 + 7, 10), zt_Color(0.0, 0.0, 1.0));
        // (48, 63) and (63, 32) are opposite corners of the block that the last pixel of the
        // bottom row fills. The same value at both shows that it is copied out to its edges and
        // not blended with its neighbours.
        EXPECT_EQ(picture.getR(3 * 16, 63), 127);
        EXPECT_EQ(picture.getB(3 * 16 + 15, 32), 127);
        const zt_Material& material = *child.getMaterial();
        expectColor(material.getDiffuse(), 1.0f, 0.5f, 0.25f);
        EXPECT_EQ(file.getMeshCount(), 1);
        EXPECT_EQ(file.getTextureCount(), 1);
        zt_Vector low, high;
        // Bounds are taken after the node transforms. A square from -1 to 1, scaled by 2 and
        // centred at x = 10, reaches from 8 to 12 in x and from -2 to 2 in y; the quarter turn
        // maps it onto itself.
        ASSERT_TRUE(file.getBounds(low, high));
        zt_test::expectVector(low, 8, -2, 0, 1e-6);
        zt_test::expectVector(high, 12, 2, 0, 1e-6);
    }

    fs::path folder;
};

} // namespace

TEST_F(MeshFileTest, ObjTexturedQuadWithItsMtl) {
    // The name holds a blank, so a reader that ended file names at the first blank would not find
    // the picture.
    write("quad picture.png", zt_fixture::meshPicturePng());
    write("quad.mtl", zt_fixture::texturedQuadMtl("quad picture.png"));
    const std::string obj = write("quad.obj", zt_fixture::texturedQuadObj("quad.mtl"));
    zt_MeshFile file;
    ASSERT_TRUE(file.read(obj));
    // This also shows that the material file and the picture were found, since a missing one is
    // reported while read() still returns true.
    EXPECT_TRUE(pendingReports().empty());
    const std::vector<const zt_Model*> drawn = drawnModels(file);
    ASSERT_EQ(drawn.size(), 1u);
    const zt_Model& quad = *drawn[0];
    EXPECT_EQ(quad.getParent(), file.getRoot());
    const auto* textured = dynamic_cast<const zt_IFSTexture*>(quad.getShape());
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->getFilterMode(), FILTER_LINEAR);
    // Stretched smoothly over its storage: near the middle of the second pixel of the top row
    // it is green, between the first two half red, half green.
    const zt_Image& picture = *textured->getImage();
    ASSERT_EQ(picture.getHeight(), 64);
    EXPECT_GE(picture.getG(16 + 8, 15), 240);
    // The colours meet at x = 16.0, but the centre of storage pixel 16 lies at 16.5. That is 1/32
    // of the way between two picture pixels, about 8 of 255, which the tolerance allows for.
    EXPECT_NEAR(picture.getR(16, 15), 128, 8);
    EXPECT_NEAR(picture.getG(16, 15), 128, 8);
    const zt_IndexFaceSet& mesh = *textured->getMesh();
    EXPECT_EQ(mesh.getFaceType(), FACE_QUAD);
    ASSERT_EQ(mesh.getVertexCount(), 4);
    EXPECT_EQ(mesh.getVertexTextureCoord(2), (zt_TexCoord{1, 1}));
    zt_test::expectVector(mesh.getVertexPosition(2), 1, 1, 0);
    EXPECT_TRUE(quad.getSmoothShading()) << "the file gives normals";
    const zt_Material& m = *quad.getMaterial();
    expectColor(m.getAmbient(), 0.2f, 0.2f, 0.2f);
    expectColor(m.getDiffuse(), 1.0f, 1.0f, 1.0f);
    expectColor(m.getSpecular(), 0.5f, 0.5f, 0.5f);
    // Shininess is scaled to a top of 128: 500 / 1000 * 128 = 64.
    EXPECT_FLOAT_EQ(m.getShininess(), 64.0f) << "Ns 500 of OBJ's 1000";

    // Added to a scene, the drawn models go into its list, the root does not.
    zt_Scene scene;
    file.addToScene(scene);
    // Pointers are compared, so the scene must list the file's own model and not a copy. The
    // const_cast just fits the list's element type; nothing is changed through it.
    EXPECT_EQ(scene.getModelList(), (std::vector<zt_Model*>{const_cast<zt_Model*>(&quad)}));
    file.removeFromScene(scene);
    EXPECT_TRUE(scene.getModelList().empty());
}

TEST_F(MeshFileTest, ObjCubeGroupsFacesByObjectAndMaterial) {
    write("cube.mtl", zt_fixture::cubeMtl());
    zt_MeshFile file;
    ASSERT_TRUE(file.read(write("cube.obj", zt_fixture::cubeObj("cube.mtl"))));
    EXPECT_TRUE(pendingReports().empty());
    const std::vector<const zt_Model*> drawn = drawnModels(file);
    // Three groups are expected, and the list is indexed by them below. A model has one material
    // and a face set one face type, so faces are split by material, and each group gets its own
    // face type.
    ASSERT_EQ(drawn.size(), 3u);
    // Red: three quads, kept as quads.
    EXPECT_EQ(meshOf(*drawn[0])->getFaceType(), FACE_QUAD);
    EXPECT_EQ(meshOf(*drawn[0])->getFaceCount(), 3);
    expectColor(drawn[0]->getMaterial()->getDiffuse(), 0.8f, 0.0f, 0.0f);
    // Blue: two quads and two triangles, all triangles.
    EXPECT_EQ(meshOf(*drawn[1])->getFaceType(), FACE_TRIANGLE);
    // Each quad is cut into two triangles: 2 * 2 + 2 = 6.
    EXPECT_EQ(meshOf(*drawn[1])->getFaceCount(), 6);
    expectColor(drawn[1]->getMaterial()->getAmbient(), 0.0f, 0.0f, 0.1f);
    EXPECT_FALSE(drawn[1]->getSmoothShading()) << "no normals, no smoothing group";
    // The lid: one five-cornered face cut into a fan of three triangles, smooth by its group.
    const zt_IndexFaceSet& lid = *meshOf(*drawn[2]);
    // A fan over n corners gives n - 2 triangles, here 5 - 2 = 3, and reuses the five vertices.
    EXPECT_EQ(lid.getFaceCount(), 3);
    EXPECT_EQ(lid.getVertexCount(), 5);
    EXPECT_TRUE(drawn[2]->getSmoothShading());
    zt_Vector low, high;
    ASSERT_TRUE(file.getBounds(low, high));
    zt_test::expectVector(low, -1, -1, -1, 1e-6);
    zt_test::expectVector(high, 1, 2, 1.5, 1e-6);
}

TEST_F(MeshFileTest, GltfNodeTreeWithEmbeddedBufferAndPicture) {
    zt_MeshFile file;
    // Just the main file is written, so the buffer and the picture have to come from inside it.
    ASSERT_TRUE(file.read(
        write("scene.gltf", zt_fixture::gltfScene(zt_fixture::GltfStorage::EMBEDDED).main)));
    EXPECT_TRUE(pendingReports().empty());
    expectGltfScene(file);
}

TEST_F(MeshFileTest, GltfWithExternalFilesAndAsGlb) {
    const zt_fixture::GltfFiles external = zt_fixture::gltfScene(zt_fixture::GltfStorage::EXTERNAL);
    // The two names must match those the main file refers to, because they are looked up beside
    // it.
    write("quad data.bin", external.buffer);
    write("quad picture.png", external.picture);
    zt_MeshFile file;
    ASSERT_TRUE(file.read(write("scene.gltf", external.main)));
    expectGltfScene(file);
    zt_MeshFile binary;
    ASSERT_TRUE(binary.read(
        write("scene.glb", zt_fixture::gltfScene(zt_fixture::GltfStorage::BINARY_CHUNK).main)));
    expectGltfScene(binary);
    // Checked after both reads, so a report from either form of the scene fails here.
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(MeshFileTest, WhatIsNotDrawnIsReportedOnceAndSkipped) {
    // The text opens with a comma because it continues the scene's JSON object after an existing
    // member. It lists two animations to show that a kind is reported once, however often it
    // occurs.
    const std::string extra = R"(,
  "skins": [{"joints": [1]}],
  "animations": [{"channels": [], "samplers": []}, {"channels": [], "samplers": []}],
  "cameras": [{"type": "perspective", "perspective": {"yfov": 1, "znear": 1}}],
  "extensionsUsed": ["KHR_materials_unlit"])";
    zt_MeshFile file;
    ASSERT_TRUE(file.read(write("scene.gltf", zt_fixture::gltfSceneJson(extra))));
    std::vector<std::string> messages;
    for (const zt_Report& r : pendingReports()) {
        EXPECT_EQ(r.code, MESHFILE_SKIPPED);
        messages.push_back(r.message);
    }
    // Comparing the whole list checks the order and the number of messages as well as their text.
    EXPECT_EQ(messages, (std::vector<std::string>{"Skipped: skins.", "Skipped: animations.",
                                                  "Skipped: cameras.",
                                                  "Skipped: extension KHR_materials_unlit."}));
    // Reports pile up until cleared; without this the four above would turn up in the list for the
    // OBJ below.
    clearReports();
    expectGltfScene(file);

    // An OBJ's skin weights (of a joint no int can number), its lines, and its maps other than
    // the diffuse one.
    write("skin.mtl", "newmtl skin\nKd 1 1 1\nmap_Bump bumps.png\nmap_Ks shine.png\n");
    // The same object reads a second file here, after a glTF one. Neither bumps.png nor shine.png
    // exists, yet no part error is expected: maps that are skipped are not looked for.
    ASSERT_TRUE(file.read(write("lines.obj", "mtllib skin.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                             "vw 0 5e24 0.5\r vw 1 0 1\nusemtl skin\n"
                                             "f 1 2 3\nl 1 2\nl 2 3\n")));
    messages.clear();
    for (const zt_Report& r : pendingReports())
        messages.push_back(r.message);
    // Two vw lines, two l lines and two extra maps give one message per kind. The maps come last
    // although mtllib is the first line, so the messages do not follow the order of the file.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Skipped: vertex weights.", "Skipped: lines and points.",
                                        "Skipped: material maps other than map_Kd."}));
}

TEST_F(MeshFileTest, MissingPartsLeaveTheModelUntextured) {
    write("quad.mtl", zt_fixture::texturedQuadMtl("nowhere.png"));
    zt_MeshFile file;
    // A missing picture or material file is no reason to refuse the mesh: read() returns true and
    // the problem appears as a report.
    ASSERT_TRUE(file.read(write("quad.obj", zt_fixture::texturedQuadObj("quad.mtl"))));
    // The picture reader reports the picture it cannot open, then the mesh file its part; each
    // names its own file.
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].className, "zt_Image");
    EXPECT_EQ(pendingReports()[0].file, path("nowhere.png"));
    EXPECT_EQ(pendingReports()[1].className, "zt_MeshFile");
    EXPECT_EQ(pendingReports()[1].code, MESHFILE_PART_ERROR);
    EXPECT_EQ(pendingReports()[1].message, "Texture Error: " + path("nowhere.png") + ".");
    EXPECT_EQ(pendingReports()[1].file, path("quad.obj"));
    clearReports();
    ASSERT_EQ(drawnModels(file).size(), 1u);
    // Without its picture the model gets the face set itself as its shape, with no texture around
    // it.
    EXPECT_NE(dynamic_cast<const zt_IndexFaceSet*>(drawnModels(file)[0]->getShape()), nullptr);
    ASSERT_TRUE(file.read(write("bare.obj", zt_fixture::texturedQuadObj("none.mtl"))));
    // A missing material file is named as the OBJ writes it, whereas the missing picture above is
    // named by its full path.
    expectOnlyReport("zt_MeshFile", "read", MESHFILE_PART_ERROR, "Material File Error: none.mtl.");
}

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // If a fixture's wording changes, the text is no longer found and the test fails here, instead
    // of reading an undamaged file as if it were the damaged one. Just the first match is
    // replaced.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes at the start of the text just put in, so the loop ends only when the new
    // text does not contain the old. Unlike replaced(), finding no match is not a failure.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to);
    return text;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST_F(MeshFileTest, DamagedAndHostileFilesAreRefusedAndChangeNothing) {
    const std::string json = zt_fixture::gltfSceneJson();
    const Bytes glb = zt_fixture::gltfScene(zt_fixture::GltfStorage::BINARY_CHUNK).main;
    std::string wideFace = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
    // The corners run 1 2 3 1 2 3 and so on, each a valid vertex, so the number of corners is the
    // one thing wrong.
    for (int i = 0; i < 300; ++i)
        wideFace += " " + std::to_string(i % 3 + 1);
    std::string deep = "{\"asset\": {\"version\": \"2.0\"}, \"extras\": ";
    // The brackets are never closed, yet the expected code is MESHFILE_TOO_LARGE and not a format
    // error: the depth limit must stop the parser before it reaches the end of the text.
    for (int i = 0; i < 100000; ++i)
        deep += "[";
    Bytes glbCut = glb;
    // The header keeps its old total length, so the file claims 40 bytes more than it has.
    glbCut.resize(glb.size() - 40);
    Bytes glbLength = glb;
    // Bytes 8 to 11 of a GLB header hold the total length, lowest byte first: FF FF FF 7F reads as
    // 0x7FFFFFFF, or 2147483647.
    glbLength[8] = 0xFF, glbLength[9] = 0xFF, glbLength[10] = 0xFF, glbLength[11] = 0x7F;

    struct Case {
        const char* name;
        // Null means that nothing is written and a path with no file behind it is read.
        const char* file;
        Bytes bytes;
        int code;
        const char* message;
    };
    // Each row breaks one thing. OBJ counts from 1, so corner 4 of three vertices is past the end.
    // The view's 128 + 120 ends at byte 248 instead of 140. Lowering the counts from 4 to 3 leaves
    // an index of 3 where 0 to 2 are valid. Giving the inner node child 0 makes it its own
    // ancestor's parent.
    const Case cases[] = {
        {"a file that is not there", nullptr, {}, MESHFILE_OPEN_ERROR, "File Open Error."},
        {"neither OBJ nor glTF", "picture.png", zt_fixture::meshPicturePng(), MESHFILE_FORMAT_ERROR,
         "Format Error."},
        {"an OBJ without faces", "empty.obj", bytesOf("# nothing\nv 1 2 3\n"), MESHFILE_NO_MESH,
         "No Mesh Error."},
        {"an OBJ face past the last vertex", "past.obj",
         bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n"), MESHFILE_INDEX_RANGE,
         "Index Range Error."},
        {"an OBJ normal past the last one", "normal.obj",
         bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//2\n"), MESHFILE_INDEX_RANGE,
         "Index Range Error."},
        {"an OBJ face of 300 corners", "wide.obj", bytesOf(wideFace), MESHFILE_TOO_MANY_CORNERS,
         "Too Many Corners Error."},
        {"glTF that is not JSON", "broken.gltf", bytesOf("{\"asset\": [}"), MESHFILE_FORMAT_ERROR,
         "Format Error."},
        {"glTF nested past the limit", "deep.gltf", bytesOf(deep), MESHFILE_TOO_LARGE,
         "File Too Large Error."},
        {"a 2 GB count in an accessor", "count.gltf",
         bytesOf(replaced(json, "\"count\": 4, \"type\": \"VEC3\",\n     \"min\"",
                          "\"count\": 2147483647, \"type\": \"VEC3\",\n     \"min\"")),
         MESHFILE_DATA_RANGE, "Data Range Error."},
        {"a view past its buffer", "view.gltf",
         bytesOf(replaced(json, "\"byteOffset\": 128, \"byteLength\": 12",
                          "\"byteOffset\": 128, \"byteLength\": 120")),
         MESHFILE_DATA_RANGE, "Data Range Error."},
        {"an index past the last vertex", "index.gltf",
         bytesOf(replacedAll(json, "\"count\": 4,", "\"count\": 3,")), MESHFILE_INDEX_RANGE,
         "Index Range Error."},
        {"an accessor that is not there", "accessor.gltf",
         bytesOf(replaced(json, "\"NORMAL\": 1", "\"NORMAL\": 9")), MESHFILE_INDEX_RANGE,
         "Index Range Error."},
        {"a node tree with a loop", "loop.gltf",
         bytesOf(replaced(json, "\"scale\": [2, 2, 2], \"mesh\": 0",
                          "\"scale\": [2, 2, 2], \"mesh\": 0, \"children\": [0]")),
         MESHFILE_NODE_TREE, "Node Tree Error."},
        {"a required extension", "draco.gltf",
         bytesOf(replaced(json, "\"scene\": 0,",
                          "\"scene\": 0, \"extensionsRequired\": [\"KHR_draco_mesh_compression\"],"
                          " \"extensionsUsed\": [\"KHR_draco_mesh_compression\"],")),
         MESHFILE_REQUIRED_EXTENSION, "Required Extension Error: KHR_draco_mesh_compression."},
        {"a GLB cut short", "cut.glb", glbCut, MESHFILE_FORMAT_ERROR, "Format Error."},
        {"a GLB claiming 2 GB", "long.glb", glbLength, MESHFILE_FORMAT_ERROR, "Format Error."},
        {"an external buffer that is not there", "lost.gltf",
         zt_fixture::gltfScene(zt_fixture::GltfStorage::EXTERNAL).main, MESHFILE_FORMAT_ERROR,
         "Format Error."},
    };
    write("good.obj", zt_fixture::texturedQuadObj("none.mtl"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_MeshFile file;
        // A good file is read first so that there are models to lose. Its material file is
        // missing, which leaves a report that must be cleared before the damaged file is read.
        ASSERT_TRUE(file.read(path("good.obj")));
        clearReports();
        zt_Model* before = file.getRoot();
        const std::string at = c.file ? write(c.file, c.bytes) : path("missing.obj");
        EXPECT_FALSE(file.read(at));
        bool found = false;
        // One report has to match in code and text and have an origin; others may stand beside it,
        // as when a lower layer reports its own failure first.
        for (const zt_Report& r : pendingReports())
            if (r.hasOrigin && r.code == c.code && r.message == c.message) found = true;
        EXPECT_TRUE(found) << "expected " << c.message << ", first report: "
                           << (pendingReports().empty() ? "none" : pendingReports().front().text());
        clearReports();
        // The same pointer shows that the old tree was kept and not rebuilt; the two models are
        // the root and the quad.
        EXPECT_EQ(file.getRoot(), before) << "the previous models stay";
        EXPECT_EQ(file.getModels().size(), 2u);
    }
}
