/*
 * Checks the vertex order, face lists, edges and normals that generateSphere and generateBlock
 * produce. Expected values come from closed formulas, symmetry or short hand calculations,
 * compared exactly where the numbers are exact and with a tolerance elsewhere. The two generators
 * differ in one respect that the tests depend on: a sphere comes with its normals computed, while
 * a block has none until an update method is called. expectOutward ties positions, winding and
 * normals together for shapes centred on the origin.
 */
#include <zt/shape/IndexFaceSet.h>

#include "support/Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using zt_test::expectVector;

const double INV_SQRT3 = 1.0 / std::sqrt(3.0);

// Averages the corners of one face. The face must exist, since an empty corner list would make the
// divisor zero.
zt_Vector centroid(const zt_IndexFaceSet& mesh, int face) {
    zt_Vector sum;
    const std::vector<int32_t> corners = mesh.getFaceIndices(face);
    for (const int32_t v : corners)
        sum += mesh.getVertexPosition(v);
    return sum / static_cast<double>(corners.size());
}

// Every face normal leaves the centre through its face, every vertex normal through its vertex.
void expectOutward(const zt_IndexFaceSet& mesh) {
    // Without this check a mesh whose normals were not computed yet would be indexed past the end
    // of an empty array. Block tests therefore call updateVertexNormals before this helper.
    ASSERT_EQ(static_cast<int>(mesh.getFaceNormals().size()), mesh.getFaceCount());
    for (int f = 0; f < mesh.getFaceCount(); ++f)
        EXPECT_GT(dot(zt_Vector(mesh.getFaceNormals()[f]), centroid(mesh, f)), 0.0) << f;
    ASSERT_EQ(static_cast<int>(mesh.getVertexNormals().size()), mesh.getVertexCount());
    for (int v = 0; v < mesh.getVertexCount(); ++v) {
        const zt_Vector n = mesh.getVertexNormals()[static_cast<std::size_t>(v)];
        EXPECT_NEAR(n.length(), 1.0, 1e-6) << v;
        EXPECT_GT(dot(n, mesh.getVertexPosition(v)), 0.0) << v;
    }
}

} // namespace

TEST(Generators, SphereCounts) {
    struct Case {
        int division;
        int vertices, faces, edges;
    };
    // Vertices (2d - 1) * 4d + 2, faces 16d^2 - 8d, edges by Euler's V - E + F = 2.
    for (const Case c :
         {Case{1, 6, 8, 12}, Case{2, 26, 48, 72}, Case{3, 62, 120, 180}, Case{4, 114, 224, 336}}) {
        SCOPED_TRACE(c.division);
        zt_IndexFaceSet mesh;
        // For division 4 there are 7 rings of 16 vertices and two poles, 114 in all; with 224
        // faces that gives 114 + 224 - 2 = 336 edges.
        ASSERT_TRUE(mesh.generateSphere(c.division, 2.5));
        EXPECT_EQ(mesh.getVertexCount(), c.vertices);
        EXPECT_EQ(mesh.getFaceCount(), c.faces);
        EXPECT_EQ(mesh.getFaceType(), FACE_TRIANGLE);
        EXPECT_EQ(mesh.getEdgeCount(), c.edges);
        EXPECT_EQ(mesh.getFaceMaterialIDs(), std::vector<int32_t>(c.faces, -1));
        EXPECT_FALSE(mesh.isFaceMaterialIDsInUse());
        expectOutward(mesh);
    }
}

TEST(Generators, GameSphere) {
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.generateSphere(4, 10));
    ASSERT_EQ(mesh.getVertexCount(), 114);
    ASSERT_EQ(mesh.getFaceCount(), 224);
    // The poles are the first and last vertex. Between them, column c of ring r has index 1 + 16r
    // + c, counting both from 0.
    EXPECT_TRUE(mesh.getVertexPosition(0) == zt_Vector(0, 10, 0));
    EXPECT_TRUE(mesh.getVertexPosition(113) == zt_Vector(0, -10, 0));
    // 10 sin(pi/8), 10 cos(pi/8).
    expectVector(mesh.getPositions()[1], 3.826834323650898, 9.238795325112868, 0, 1e-6);
    // Ring 3 is the equator; its column 4 sits at theta = pi/2.
    expectVector(mesh.getPositions()[49], 10, 0, 0, 1e-6);
    expectVector(mesh.getPositions()[53], 0, 0, 10, 1e-6);

    struct Face {
        int face;
        std::vector<int32_t> corners;
    };
    // Faces 0 to 15 form the top cap, 16 to 31 the bottom cap, and 32 to 223 six bands of 16 quads
    // cut into two triangles each. Faces 15, 31, 62, 63, 222 and 223 close a ring by joining
    // column 15 back to column 0.
    for (const Face& f : {Face{0, {0, 2, 1}}, Face{1, {0, 3, 2}}, Face{15, {0, 1, 16}},
                          Face{16, {113, 97, 98}}, Face{31, {113, 112, 97}}, Face{32, {1, 2, 18}},
                          Face{33, {1, 18, 17}}, Face{62, {16, 1, 17}}, Face{63, {16, 17, 32}},
                          Face{222, {96, 81, 97}}, Face{223, {96, 97, 112}}}) {
        SCOPED_TRACE(f.face);
        EXPECT_EQ(mesh.getFaceIndices(f.face), f.corners);
    }

    // (P1 - P0) x (P2 - P1) of the first cap triangle, normalized.
    expectVector(mesh.getFaceNormals()[0], 0.19494359482964688, 0.9800476330240644,
                 0.03877669195306593);
    // Quarter turns about the y axis and half turns about a horizontal axis through an equator
    // vertex map the mesh onto itself, so the normals at the poles and on the equator lie on
    // those axes.
    expectVector(mesh.getVertexNormals()[0], 0, 1, 0);
    expectVector(mesh.getVertexNormals()[113], 0, -1, 0);
    expectVector(mesh.getVertexNormals()[49], 1, 0, 0);
    expectVector(mesh.getVertexNormals()[53], 0, 0, 1);
    expectOutward(mesh);
}

TEST(Generators, SphereOfDivisionOneIsAnOctahedron) {
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.generateSphere(1, 1));
    const double expected[6][3] = {{0, 1, 0},  {1, 0, 0},  {0, 0, 1},
                                   {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
    for (int v = 0; v < 6; ++v) {
        SCOPED_TRACE(v);
        expectVector(mesh.getPositions()[v], expected[v][0], expected[v][1], expected[v][2]);
        // Four faces (+-1, +-1, +-1)/sqrt3 around each corner sum to its axis.
        expectVector(mesh.getVertexNormals()[v], expected[v][0], expected[v][1], expected[v][2]);
    }
    // The first four triangles fan around the top vertex 0, the last four around the bottom vertex
    // 5. The cap triangles run in opposite senses, so that both halves face outward.
    const std::vector<int32_t> faces = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4,
                                        5, 1, 2, 5, 2, 3, 5, 3, 4, 5, 4, 1};
    EXPECT_EQ(mesh.getIndices(), faces);
    // (0,-1,1) x (1,0,-1) = (1,1,1).
    expectVector(mesh.getFaceNormals()[0], INV_SQRT3, INV_SQRT3, INV_SQRT3);
    expectVector(mesh.getFaceNormals()[4], INV_SQRT3, -INV_SQRT3, INV_SQRT3);
}

TEST(Generators, SphereDivisionOutOfRangeKeepsTheMesh) {
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    for (const int d : {0, -1, -2147483647 - 1, ZT_SPHERE_MAX_DIVISION + 1, 2147483647}) {
        SCOPED_TRACE(d);
        zt_IndexFaceSet mesh;
        // A block is built first so that a refused sphere has something to leave intact: 8
        // vertices and quads.
        mesh.generateBlock(1, 1, 1);
        EXPECT_FALSE(mesh.generateSphere(d, 10));
        EXPECT_EQ(mesh.getVertexCount(), 8);
        EXPECT_EQ(mesh.getFaceType(), FACE_QUAD);
    }
}

TEST(Generators, BlockReplacesASphere) {
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.generateSphere(4, 10));
    mesh.generateBlock(30, 60, 30);
    EXPECT_EQ(mesh.getVertexCount(), 8);
    EXPECT_EQ(mesh.getFaceCount(), 6);
    EXPECT_EQ(mesh.getFaceType(), FACE_QUAD);
    EXPECT_EQ(mesh.getEdges(), (std::vector<int32_t>{0, 1, 0, 2, 0, 4, 1, 3, 1, 5, 2, 3,
                                                     2, 6, 3, 7, 4, 6, 4, 5, 5, 7, 6, 7}));
    // The sphere's normals must not survive the change of shape; the block starts with none.
    EXPECT_TRUE(mesh.getFaceNormals().empty());
    EXPECT_TRUE(mesh.getVertexNormals().empty());
    EXPECT_EQ(mesh.getFaceMaterialIDs(), std::vector<int32_t>(6, -1));

    // The bits of the index choose the signs: bit 0 makes x negative, bit 1 y, bit 2 z. Vertex 6
    // has bits 1 and 2 set, giving (15, -30, -15).
    const double signs[8][3] = {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                                {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(mesh.getVertexPosition(v) ==
                    zt_Vector(15 * signs[v][0], 30 * signs[v][1], 15 * signs[v][2]));
    }
    // Four corners per face, in the order +z, -z, +x, -x, +y, -y, each counter-clockwise seen from
    // outside.
    const std::vector<int32_t> faces = {0, 1, 3, 2, 4, 6, 7, 5, 2, 6, 4, 0,
                                        1, 5, 7, 3, 0, 4, 5, 1, 2, 3, 7, 6};
    EXPECT_EQ(mesh.getIndices(), faces);

    mesh.updateVertexNormals();
    const double outward[6][3] = {{0, 0, 1},  {0, 0, -1}, {1, 0, 0},
                                  {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        expectVector(mesh.getFaceNormals()[f], outward[f][0], outward[f][1], outward[f][2]);
    }
    // Unweighted: the 30 x 60 sides count no more than the 30 x 30 ends.
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        expectVector(mesh.getVertexNormals()[v], signs[v][0] * INV_SQRT3, signs[v][1] * INV_SQRT3,
                     signs[v][2] * INV_SQRT3);
    }
    expectOutward(mesh);
}

TEST(Generators, GroundBlock) {
    zt_IndexFaceSet mesh;
    mesh.generateBlock(1000, 1, 1000);
    ASSERT_EQ(mesh.getVertexCount(), 8);
    // The arguments are full extents, so the corners lie at half of each: 500, 0.5 and 500.
    EXPECT_TRUE(mesh.getVertexPosition(0) == zt_Vector(500, 0.5, 500));
    EXPECT_TRUE(mesh.getVertexPosition(3) == zt_Vector(-500, -0.5, 500));
    EXPECT_TRUE(mesh.getVertexPosition(6) == zt_Vector(500, -0.5, -500));
    for (int v = 0; v < 8; ++v) {
        const zt_Vector p = mesh.getVertexPosition(v);
        EXPECT_EQ(std::fabs(p.x), 500.0);
        EXPECT_EQ(std::fabs(p.y), 0.5);
        EXPECT_EQ(std::fabs(p.z), 500.0);
    }
    mesh.updateFaceNormals();
    expectVector(mesh.getFaceNormals()[4], 0, 1, 0);
    expectVector(mesh.getFaceNormals()[5], 0, -1, 0);
    mesh.updateVertexNormals();
    expectOutward(mesh);
}

TEST(Generators, FlatAndMirroredBlocks) {
    zt_IndexFaceSet mesh;
    // With no height the top and bottom coincide, yet all six faces are kept and the top still
    // faces +y.
    mesh.generateBlock(2, 0, 2);
    EXPECT_EQ(mesh.getFaceCount(), 6);
    mesh.updateFaceNormals();
    expectVector(mesh.getFaceNormals()[4], 0, 1, 0);
    // The four sides have collapsed to lines: their normals are zero, not NaN.
    expectVector(mesh.getFaceNormals()[2], 0, 0, 0);

    // A negative extent mirrors the box, so its faces wind inward: face 2 now lies at x = -1 and
    // still faces +x.
    mesh.generateBlock(-2, 2, 2);
    mesh.updateFaceNormals();
    EXPECT_TRUE(mesh.getVertexPosition(0) == zt_Vector(-1, 1, 1));
    // Mirroring x leaves the y and z of these corners alone, and the normal of face 2 depends on
    // just those two, so it does not turn.
    expectVector(mesh.getFaceNormals()[2], 1, 0, 0);
}
