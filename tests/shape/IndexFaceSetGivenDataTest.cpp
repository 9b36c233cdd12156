// What a face set takes from outside rather than deriving: texture coordinates per vertex, and
// vertex normals a mesh file gives.
#include <zt/shape/IndexFaceSet.h>

#include "support/Expect.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using zt_test::expectVector;

// Two triangles sharing the edge (1, 2), bent along it.
const std::vector<zt_Vector> KITE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
// Vertices are counted from 1 here: {1, 2, 3} means vertices 0, 1 and 2 of KITE. The buildMeshFlat
// calls below give the same two triangles counted from 0, with 0 as their last argument.
const std::vector<std::vector<int32_t>> KITE_FACES = {{1, 2, 3}, {2, 4, 3}};
const std::vector<zt_TexCoord> KITE_COORDS = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// Uses EXPECT because gtest's fatal ASSERT macros return without a value, which does not compile
// in a function that returns one.
zt_IndexFaceSet& buildKite(zt_IndexFaceSet& mesh) {
    EXPECT_TRUE(mesh.buildMesh(&KITE, &KITE_FACES));
    return mesh;
}

} // namespace

TEST(IndexFaceSetTextureCoords, OnePerVertexChangedOneByOne) {
    zt_IndexFaceSet mesh;
    EXPECT_FALSE(mesh.setTextureCoords(KITE_COORDS)) << "no mesh yet";
    EXPECT_FALSE(mesh.hasTextureCoords());
    buildKite(mesh);
    EXPECT_FALSE(mesh.setVertexTextureCoord(0, {0.5f, 0.5f})) << "none to change yet";
    EXPECT_FALSE(mesh.setTextureCoords({{0, 0}, {1, 0}, {0, 1}})) << "one short";
    EXPECT_FALSE(mesh.hasTextureCoords());

    ASSERT_TRUE(mesh.setTextureCoords(KITE_COORDS));
    ASSERT_EQ(mesh.getTextureCoords().size(), 4u);
    // The last argument is the number the first vertex has: 4 counted from 1 is vertex 3. Left
    // out, the count starts at 0, so the same 4 is refused further down as one past the end.
    EXPECT_TRUE(mesh.setVertexTextureCoord(4, {0.25f, 0.75f}, 1));
    EXPECT_EQ(mesh.getVertexTextureCoord(3), (zt_TexCoord{0.25f, 0.75f}));
    EXPECT_EQ(mesh.getVertexTextureCoord(2), (zt_TexCoord{0, 1})) << "the others stay";
    EXPECT_FALSE(mesh.setVertexTextureCoord(4, {0, 0}));
    EXPECT_FALSE(mesh.setVertexTextureCoord(-1, {0, 0}));
    EXPECT_EQ(mesh.getVertexTextureCoord(9), zt_TexCoord());
    // Coordinates are not geometry: the normals stay as they were.
    mesh.updateVertexNormals();
    // Has to be a copy: a reference could change with the update below and would then be compared
    // with itself.
    const std::vector<zt_FVector> normals = mesh.getVertexNormals();
    mesh.setVertexTextureCoord(0, {3.0f, -2.0f});
    mesh.updateVertexNormals();
    for (std::size_t v = 0; v < normals.size(); ++v)
        expectVector(mesh.getVertexNormals()[v], normals[v].x, normals[v].y, normals[v].z);
}

TEST(IndexFaceSetTextureCoords, EveryBuilderDropsThem) {
    const std::vector<std::function<bool(zt_IndexFaceSet&)>> builders = {
        [](zt_IndexFaceSet& m) { return m.buildMesh(&KITE, &KITE_FACES); },
        [](zt_IndexFaceSet& m) {
            return m.buildMeshFlat(2, 3, {0, 1, 2, 1, 3, 2}, 4, KITE, 0);
        },
        [](zt_IndexFaceSet& m) { return m.generateSphere(1, 1.0); },
        [](zt_IndexFaceSet& m) {
            m.generateBlock(1, 1, 1);
            return true;
        },
    };
    // Each builder gets a new mesh that already has coordinates. Its success is asserted because a
    // refused build keeps them, as the end of this test shows.
    for (std::size_t i = 0; i < builders.size(); ++i) {
        SCOPED_TRACE(i);
        zt_IndexFaceSet mesh;
        buildKite(mesh);
        ASSERT_TRUE(mesh.setTextureCoords(KITE_COORDS));
        ASSERT_TRUE(builders[i](mesh));
        EXPECT_FALSE(mesh.hasTextureCoords());
    }
    // A refused build leaves the mesh, coordinates included.
    zt_IndexFaceSet mesh;
    buildKite(mesh);
    ASSERT_TRUE(mesh.setTextureCoords(KITE_COORDS));
    EXPECT_FALSE(mesh.buildMeshFlat(0, 3, {}, 4, KITE, 0));
    EXPECT_TRUE(mesh.hasTextureCoords());
}

TEST(IndexFaceSetGivenNormals, KeptNormalisedUntilAVertexMoves) {
    zt_IndexFaceSet mesh;
    EXPECT_FALSE(mesh.setVertexNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    zt_IndexFaceSet flat;
    ASSERT_TRUE(flat.buildMeshFlat(2, 3, {0, 1, 2, 1, 3, 2}, 4, KITE, 0));
    EXPECT_FALSE(flat.setVertexNormals({{0, 0, 1}})) << "one per vertex";

    // Given before any normal was derived, and also after: both stay.
    for (const bool derivedFirst : {false, true}) {
        SCOPED_TRACE(derivedFirst);
        zt_IndexFaceSet given;
        ASSERT_TRUE(given.buildMeshFlat(2, 3, {0, 1, 2, 1, 3, 2}, 4, KITE, 0));
        if (derivedFirst) given.updateVertexNormals();
        // Lengths 2, 3 and 4 are scaled to 1, so (0, 3, 0) reads back as (0, 1, 0). The zero
        // vector has no direction to scale and stays zero.
        ASSERT_TRUE(given.setVertexNormals({{0, 0, 2}, {0, 3, 0}, {4, 0, 0}, {0, 0, 0}}));
        given.updateFaceNormals();
        given.updateVertexNormals();
        given.updateNormals();
        expectVector(given.getVertexNormals()[0], 0, 0, 1);
        expectVector(given.getVertexNormals()[1], 0, 1, 0);
        expectVector(given.getVertexNormals()[2], 1, 0, 0);
        expectVector(given.getVertexNormals()[3], 0, 0, 0);
        EXPECT_EQ(given.getFaceNormals().size(), 2u) << "the face normals are there for flat";
        // The first face lies in the plane z = 0, and its edges give (1, 0, 0) x (0, 1, 0) = (0,
        // 0, 1): derived from positions, not from the given vertex normals.
        expectVector(given.getFaceNormals()[0], 0, 0, 1);

        // Vertex 0 lies on the first face only: that face and its corners get derived normals,
        // vertex 3 (second face only) keeps the one given.
        ASSERT_TRUE(given.setVertexPosition(0, {0, 0, 0.5}));
        given.updateVertexNormals();
        // The expected normals come from a second mesh, built with vertex 0 already moved and
        // given no normals. Vertices 1 and 2 lie on both faces, so theirs must take in the unmoved
        // face as well.
        zt_IndexFaceSet derived;
        std::vector<zt_Vector> moved = KITE;
        moved[0] = zt_Vector(0, 0, 0.5);
        ASSERT_TRUE(derived.buildMesh(&moved, &KITE_FACES));
        for (const int v : {0, 1, 2}) {
            const zt_FVector& n = derived.getVertexNormals()[std::size_t(v)];
            SCOPED_TRACE(v);
            expectVector(given.getVertexNormals()[std::size_t(v)], n.x, n.y, n.z);
        }
        // The second face points along (-1, -1, 1), so a normal derived for vertex 3 would not be
        // zero; reading zero shows that the given one was kept.
        expectVector(given.getVertexNormals()[3], 0, 0, 0);
    }
}
