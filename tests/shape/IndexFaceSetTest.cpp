/*
 * Exercises zt_IndexFaceSet by building small meshes with known geometry and reading back their
 * counts, edges and normals. Two build paths are covered: buildMesh takes one-based faces and
 * leaves the normals ready, while buildMeshFlat takes a single index array with a chosen origin
 * and leaves the normals to a later update. Further tests move vertices, where a position changes
 * at once but the normals stay as they were until an update method runs. The results of such
 * updates are compared with a mesh rebuilt from the same positions, so a full computation serves
 * as the reference for the incremental one.
 */
#include <zt/shape/IndexFaceSet.h>

#include "support/Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

using zt_test::expectVector;

using Faces = std::vector<std::vector<int32_t>>;

// Size of each component of a unit vector that leans equally on the three axes, about 0.577.
const double INV_SQRT3 = 1.0 / std::sqrt(3.0);

// Compares exactly, with no tolerance: a normal that an update left alone stays equal, and even a
// last-digit difference counts as a change.
bool sameVector(const zt_FVector& a, const zt_FVector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The unit square in z = 0 as one quad, corners counter-clockwise seen from +z.
const std::vector<zt_Vector> SQUARE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
// Faces handed to buildMesh count vertices from one. The corners run 1, 2, 4, 3 because SQUARE
// lists its points row by row, not around the outline.
const Faces SQUARE_FACE = {{1, 2, 4, 3}};

// Two triangles sharing the edge (1, 2).
const std::vector<zt_Vector> KITE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
// Zero-based these are (0,1,2) and (1,3,2). Six triangle sides minus the shared one give the five
// edges that later tests expect.
const Faces KITE_FACES = {{1, 2, 3}, {2, 4, 3}};

// Every normal of got equals the one a freshly built mesh of the same positions gets.
void expectNormalsOfFreshBuild(zt_IndexFaceSet& got) {
    // Works from the current positions of got, moved ones included. The caller must have updated
    // the normals of got beforehand, since nothing here updates them.
    std::vector<zt_Vector> points;
    for (int v = 0; v < got.getVertexCount(); ++v)
        points.push_back(got.getVertexPosition(v));
    zt_IndexFaceSet fresh;
    // The origin is 0 because the mesh hands its indices back zero-based, whatever origin it was
    // built from.
    ASSERT_TRUE(fresh.buildMeshFlat(got.getFaceCount(), got.getCornerCount(), got.getIndices(),
                                    got.getVertexCount(), points, 0));
    // A flat build has no normals yet. This one call fills the face normals as well as the vertex
    // normals, so both can serve as the reference.
    fresh.updateVertexNormals();
    // The sizes are asserted before the loops because the loops index both meshes with the same
    // counter. A failed assertion leaves just this helper, and the calling test carries on.
    ASSERT_EQ(got.getFaceNormals().size(), fresh.getFaceNormals().size());
    ASSERT_EQ(got.getVertexNormals().size(), fresh.getVertexNormals().size());
    for (std::size_t f = 0; f < fresh.getFaceNormals().size(); ++f) {
        const zt_FVector& n = fresh.getFaceNormals()[f];
        SCOPED_TRACE(f);
        expectVector(got.getFaceNormals()[f], n.x, n.y, n.z);
    }
    for (std::size_t v = 0; v < fresh.getVertexNormals().size(); ++v) {
        const zt_FVector& n = fresh.getVertexNormals()[v];
        SCOPED_TRACE(v);
        expectVector(got.getVertexNormals()[v], n.x, n.y, n.z);
    }
}

} // namespace

TEST(IndexFaceSet, NewSetIsEmpty) {
    zt_IndexFaceSet mesh;
    EXPECT_EQ(mesh.getObjectType(), TYPE_INDEXFACESET);
    EXPECT_EQ(mesh.getMaterialMode(), 0);
    EXPECT_EQ(mesh.getPaletteSize(), 0);
    EXPECT_EQ(mesh.getMaterialID(), -1);
    EXPECT_NE(mesh.getPalette(), nullptr);
    EXPECT_EQ(mesh.getVertexCount(), 0);
    EXPECT_EQ(mesh.getFaceCount(), 0);
    EXPECT_EQ(mesh.getFaceType(), FACE_NONE);
    EXPECT_EQ(mesh.getCornerCount(), 0);
    EXPECT_EQ(mesh.getFaceIndex(0, 0), -1);
    EXPECT_TRUE(mesh.getFaceIndices(0).empty());
    EXPECT_FALSE(mesh.setVertexPosition(0, {1, 2, 3}));

    // With no vertices or faces the updates have nothing to compute. They must leave the arrays
    // empty and not add zero normals.
    mesh.updateFaceNormals();
    mesh.updateVertexNormals();
    mesh.updateNormals();
    EXPECT_TRUE(mesh.getFaceNormals().empty());
    EXPECT_TRUE(mesh.getVertexNormals().empty());
    EXPECT_TRUE(mesh.getPositions().empty());
}

TEST(IndexFaceSet, ParserDataBaseTakesNoMesh) {
    zt_ParserData data;
    EXPECT_EQ(data.getObjectType(), TYPE_SHAPE);
    // The same arrays are accepted by zt_IndexFaceSet in the next test, so the refusal comes from
    // the base class and not from the data.
    EXPECT_FALSE(data.buildMesh(&SQUARE, &SQUARE_FACE));
}

TEST(IndexFaceSet, SingleQuad) {
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(&SQUARE, &SQUARE_FACE));
    EXPECT_EQ(mesh.getVertexCount(), 4);
    EXPECT_EQ(mesh.getFaceCount(), 1);
    EXPECT_EQ(mesh.getFaceType(), FACE_QUAD);
    // The one-based corners 1, 2, 4, 3 come back as 0, 1, 3, 2.
    EXPECT_EQ(mesh.getFaceIndices(0), (std::vector<int32_t>{0, 1, 3, 2}));
    // Edges are a flat list of pairs with the smaller index first: (0,1), (0,2), (1,3), (2,3). The
    // list therefore holds twice as many numbers as getEdgeCount reports.
    EXPECT_EQ(mesh.getEdges(), (std::vector<int32_t>{0, 1, 0, 2, 1, 3, 2, 3}));
    EXPECT_EQ(mesh.getEdgeCount(), 4);
    // No update call is needed here, because buildMesh computes both kinds of normals itself.
    ASSERT_EQ(mesh.getFaceNormals().size(), 1u);
    expectVector(mesh.getFaceNormals()[0], 0, 0, 1);
    ASSERT_EQ(mesh.getVertexNormals().size(), 4u);
    for (const zt_FVector& n : mesh.getVertexNormals())
        expectVector(n, 0, 0, 1);
    // Without identifiers each face still has an entry, set to -1, so the list can be indexed by
    // face either way.
    EXPECT_EQ(mesh.getFaceMaterialIDs(), (std::vector<int32_t>{-1}));
    EXPECT_FALSE(mesh.isFaceMaterialIDsInUse());
    EXPECT_TRUE(mesh.getVertexPosition(3) == zt_Vector(1, 1, 0));
}

TEST(IndexFaceSet, AccessorsOutsideTheMeshAreNeutral) {
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(&KITE, &KITE_FACES));
    struct Case {
        int face, corner, expected;
    };
    // The second face is (1,3,2) zero-based, so its corner 1 is vertex 3 and its corner 2 is
    // vertex 2. The rest step just outside: two faces make 2 the first bad face, and three corners
    // make 3 the first bad corner.
    for (const Case c : {Case{0, 0, 0}, Case{1, 2, 2}, Case{1, 1, 3}, Case{-1, 0, -1},
                         Case{2, 0, -1}, Case{0, -1, -1}, Case{0, 3, -1}}) {
        SCOPED_TRACE(testing::Message() << c.face << "," << c.corner);
        EXPECT_EQ(mesh.getFaceIndex(c.face, c.corner), c.expected);
    }
    EXPECT_TRUE(mesh.getFaceIndices(2).empty());
    EXPECT_TRUE(mesh.getFaceIndices(-1).empty());
    // A bad vertex index yields a default-constructed vector, so a caller cannot tell it from a
    // real vertex at that position.
    EXPECT_TRUE(mesh.getVertexPosition(-1) == zt_Vector());
    EXPECT_TRUE(mesh.getVertexPosition(4) == zt_Vector());
}

TEST(IndexFaceSet, RefusedBuildsKeepThePreviousMesh) {
    const std::vector<zt_Vector> two = {{0, 0, 0}, {1, 0, 0}};
    const std::vector<zt_Vector> five = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
    struct Case {
        const char* name;
        const std::vector<zt_Vector>* positions;
        Faces faces;
        // Needed because faces is held by value: an empty list is a different input from a null
        // pointer, and buildMesh accepts the empty one.
        bool absentFaces;
    };
    // The list covers corner counts other than three or four, faces of mixed size, too few
    // positions, indices outside 1 to the vertex count, and null arguments. In the two-position
    // case the indices 1, 2, 1 are all in range, so an index check alone would let it through.
    const Case cases[] = {
        {"five corners", &five, {{1, 2, 3, 4, 5}}, false},
        {"two corners", &five, {{1, 2}}, false},
        {"triangle then quad", &five, {{1, 2, 3}, {1, 2, 3, 4}}, false},
        {"quad then triangle", &five, {{1, 2, 3, 4}, {1, 2, 3}}, false},
        {"two positions", &two, {{1, 2, 1}}, false},
        {"index zero", &five, {{0, 1, 2}}, false},
        {"index past the end", &five, {{1, 2, 6}}, false},
        {"absent positions", nullptr, {{1, 2, 3}}, false},
        {"absent faces", &five, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_IndexFaceSet mesh;
        // Each case starts from a valid mesh, so a build that overwrote something before finding
        // the bad input would show in the counts below.
        ASSERT_TRUE(mesh.buildMesh(&KITE, &KITE_FACES));
        EXPECT_FALSE(mesh.buildMesh(c.positions, c.absentFaces ? nullptr : &c.faces));
        EXPECT_EQ(mesh.getVertexCount(), 4);
        EXPECT_EQ(mesh.getFaceCount(), 2);
        EXPECT_EQ(mesh.getFaceType(), FACE_TRIANGLE);
        EXPECT_EQ(mesh.getEdgeCount(), 5);
        EXPECT_EQ(mesh.getVertexNormals().size(), 4u);
    }
}

TEST(IndexFaceSet, EmptyFaceListChangesNothing) {
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(&SQUARE, &SQUARE_FACE));
    const Faces none;
    // Success here does not mean the mesh was replaced: with no faces to build, the call returns
    // true and the quad from before stays.
    EXPECT_TRUE(mesh.buildMesh(&KITE, &none));
    EXPECT_EQ(mesh.getFaceType(), FACE_QUAD);
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

TEST(IndexFaceSet, FaceMaterialIDsOnlyWithOnePerFace) {
    struct Case {
        std::vector<int32_t> ids;
        bool used;
    };
    // KITE has two faces, so two identifiers are taken, while one, three or none are ignored. A
    // wrong number does not fail the build; the faces fall back to -1.
    for (const Case& c :
         {Case{{3, 5}, true}, Case{{3}, false}, Case{{3, 5, 7}, false}, Case{{}, false}}) {
        SCOPED_TRACE(c.ids.size());
        zt_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.buildMesh(&KITE, &KITE_FACES, &c.ids, 99));
        EXPECT_EQ(mesh.isFaceMaterialIDsInUse(), c.used);
        EXPECT_EQ(mesh.getFaceMaterialIDs(), (c.used ? c.ids : std::vector<int32_t>{-1, -1}));
    }
    // A rebuild without identifiers drops the old ones.
    zt_IndexFaceSet mesh;
    const std::vector<int32_t> ids = {1, 2};
    ASSERT_TRUE(mesh.buildMesh(&KITE, &KITE_FACES, &ids));
    ASSERT_TRUE(mesh.buildMesh(&KITE, &KITE_FACES));
    EXPECT_FALSE(mesh.isFaceMaterialIDsInUse());
    EXPECT_EQ(mesh.getFaceMaterialIDs(), (std::vector<int32_t>{-1, -1}));
}

TEST(IndexFaceSet, FlatBuildChecksCountsArraysAndIndices) {
    // One-based, and the same quad as the zero-based 0, 1, 3, 2 in the second case. With the
    // matching origin both must give identical faces and edges.
    const std::vector<int32_t> square = {1, 2, 4, 3};
    struct Case {
        const char* name;
        int faces, corners;
        std::vector<int32_t> indices;
        int vertices, origin;
        bool ok;
    };
    // Faces times corners must not exceed the number of indices: two quads need 8 and only 4 are
    // given. In the last case the product is 8,000,000,000, which does not fit 32 bits; wrapped,
    // it would be -589,934,592 and slip under a check against 4.
    const Case cases[] = {
        {"from one", 1, 4, square, 4, 1, true},
        {"from zero", 1, 4, {0, 1, 3, 2}, 4, 0, true},
        {"no face", 0, 4, square, 4, 1, false},
        {"negative faces", -1, 4, square, 4, 1, false},
        {"five corners", 1, 5, {1, 2, 4, 3, 1}, 4, 1, false},
        {"two vertices", 1, 4, square, 2, 1, false},
        {"more vertices than positions", 1, 4, square, 5, 1, false},
        {"too few indices", 2, 4, square, 4, 1, false},
        {"index below origin", 1, 4, {0, 1, 3, 2}, 4, 1, false},
        {"index past the end", 1, 4, {1, 2, 4, 5}, 4, 1, false},
        {"huge face count", 2000000000, 4, square, 4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_IndexFaceSet mesh;
        // The old mesh has normals, triangles and two faces, so leftovers after a good build and
        // damage after a refused one can both be seen.
        ASSERT_TRUE(mesh.buildMesh(&KITE, &KITE_FACES));
        EXPECT_EQ(mesh.buildMeshFlat(c.faces, c.corners, c.indices, c.vertices, SQUARE, c.origin),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(mesh.getFaceType(), FACE_QUAD);
            EXPECT_EQ(mesh.getFaceIndices(0), (std::vector<int32_t>{0, 1, 3, 2}));
            EXPECT_EQ(mesh.getEdges(), (std::vector<int32_t>{0, 1, 0, 2, 1, 3, 2, 3}));
            // Derived data of the old mesh is gone; normals wait for the first update.
            EXPECT_TRUE(mesh.getFaceNormals().empty());
            EXPECT_TRUE(mesh.getVertexNormals().empty());
            // updateNormals chooses by what exists. The first call finds no face normals and fills
            // just those; the second finds them and goes on to the vertex normals.
            mesh.updateNormals();
            ASSERT_EQ(mesh.getFaceNormals().size(), 1u);
            expectVector(mesh.getFaceNormals()[0], 0, 0, 1);
            EXPECT_TRUE(mesh.getVertexNormals().empty());
            mesh.updateNormals();
            ASSERT_EQ(mesh.getVertexNormals().size(), 4u);
            expectVector(mesh.getVertexNormals()[2], 0, 0, 1);
        } else {
            // A refused flat build must leave the triangles and their normals as they were.
            EXPECT_EQ(mesh.getFaceType(), FACE_TRIANGLE);
            EXPECT_EQ(mesh.getFaceCount(), 2);
            EXPECT_EQ(mesh.getVertexNormals().size(), 4u);
        }
    }
}

TEST(IndexFaceSet, EdgesInOrderOfSmallerIndexThenFirstAppearance) {
    // Faces (2,0,3) and (0,1,3): vertex 0 meets 2 and 3 in the first face and 1 in the second.
    const std::vector<zt_Vector> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The sides of the first face are 2-0, 0-3 and 3-2, and the second adds 0-1 and 1-3 while
    // repeating 3-0. Grouped by smaller index, vertex 0 gets 2, 3, 1 in order of appearance and
    // not sorted, and the repeated 0-3 is stored once.
    const Faces faces = {{3, 1, 4}, {1, 2, 4}};
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(&points, &faces));
    EXPECT_EQ(mesh.getEdges(), (std::vector<int32_t>{0, 2, 0, 3, 0, 1, 1, 3, 2, 3}));
}

TEST(IndexFaceSet, TriangleAndQuadNormals) {
    // (P1 - P0) x (P2 - P1) of (0,0,0), (0,2,0), (0,0,3) is (6,0,0).
    const std::vector<zt_Vector> tri = {{0, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    const Faces one = {{1, 2, 3}};
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(&tri, &one));
    expectVector(mesh.getFaceNormals()[0], 1, 0, 0);

    // A concave quad lifted at its inner corner: the corner turns are (0,-1,1), (-1,-1,-1),
    // (-1,0,2), (0,0,4) with sum (-2,-2,6); the second opposes the sum and is flipped, so the
    // normal is (0,0,8) normalized, where the plain sum would lean to (-1,-1,3).
    const std::vector<zt_Vector> dart = {{0, 0, 0}, {2, 0, 0}, {1, 0.5, 0.5}, {0, 2, 0}};
    const Faces quad = {{1, 2, 3, 4}};
    // The same object is rebuilt for each shape, so a stale normal of the triangle, (1,0,0), would
    // fail the next check.
    ASSERT_TRUE(mesh.buildMesh(&dart, &quad));
    expectVector(mesh.getFaceNormals()[0], 0, 0, 1);

    // A degenerate triangle keeps a zero normal, and so do the vertex normals it alone feeds.
    const std::vector<zt_Vector> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    ASSERT_TRUE(mesh.buildMesh(&line, &one));
    expectVector(mesh.getFaceNormals()[0], 0, 0, 0);
    // The zero sum must stay zero: dividing it by its own length would give NaN.
    expectVector(mesh.getVertexNormals()[1], 0, 0, 0);
}

TEST(IndexFaceSet, VertexNormalsCountEachFaceOnceUnweighted) {
    // A big triangle facing +z and a small one facing +x share vertices 0 and 1: their vertex
    // normals are the bisector (1,0,1)/sqrt2 whatever the areas.
    const std::vector<zt_Vector> points = {{0, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, 0, 0.1}};
    // The areas are 50 and 0.5. Weighting by area would turn the shared normals to about (0.01, 0,
    // 1), far from the equal split expected below.
    const Faces faces = {{1, 2, 3}, {1, 2, 4}};
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(&points, &faces));
    expectVector(mesh.getFaceNormals()[0], 0, 0, 1);
    expectVector(mesh.getFaceNormals()[1], 1, 0, 0);
    const double h = std::sqrt(0.5);
    expectVector(mesh.getVertexNormals()[0], h, 0, h);
    expectVector(mesh.getVertexNormals()[1], h, 0, h);
    expectVector(mesh.getVertexNormals()[2], 0, 0, 1);
    // Vertices 2 and 3 belong to one face each and take over its normal unchanged.
    expectVector(mesh.getVertexNormals()[3], 1, 0, 0);
}

TEST(IndexFaceSet, SetVertexPositionRange) {
    zt_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(&SQUARE, &SQUARE_FACE));
    struct Case {
        int id, origin;
        bool ok;
    };
    // The id minus the origin must lie in 0 to 3, so 4 is refused from origin 0 but accepted from
    // origin 1. The last two cases use the ends of the int range, where that subtraction does not
    // fit an int and must not wrap into a valid index.
    for (const Case c : {Case{0, 0, true}, Case{3, 0, true}, Case{4, 0, false}, Case{-1, 0, false},
                         Case{4, 1, true}, Case{1, 1, true}, Case{0, 1, false},
                         Case{-2147483647 - 1, 1, false}, Case{2147483647, -1, false}}) {
        SCOPED_TRACE(testing::Message() << c.id << " from " << c.origin);
        EXPECT_EQ(mesh.setVertexPosition(c.id, {5, 6, 7}, c.origin), c.ok);
        if (c.ok) {
            // Reading takes no origin, so the id is shifted to zero-based here.
            EXPECT_TRUE(mesh.getVertexPosition(c.id - c.origin) == zt_Vector(5, 6, 7));
        }
    }
}

// Starts each test with a sphere and a copy of its normals taken before any move. The tests then
// move vertices, run an update and ask which normals differ from the copy, which shows how far the
// update reached as well as whether it was right.
class MovedSphere : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mesh.generateSphere(4, 10));
        // These are copies, not references, so later updates of the mesh do not alter them. The
        // generated sphere already has both kinds of normals.
        faceNormals = mesh.getFaceNormals();
        vertexNormals = mesh.getVertexNormals();
    }

    // Faces that name vertex v, worked out from the index list.
    std::set<int> facesAround(int v) const {
        std::set<int> faces;
        for (int f = 0; f < mesh.getFaceCount(); ++f)
            for (const int32_t i : mesh.getFaceIndices(f))
                if (i == v) faces.insert(f);
        return faces;
    }

    // Valid while the mesh keeps the faces it had when the copy was taken, because the copy's size
    // bounds the loop.
    std::set<int> changedFaces() const {
        std::set<int> changed;
        for (std::size_t f = 0; f < faceNormals.size(); ++f)
            if (!sameVector(faceNormals[f], mesh.getFaceNormals()[f]))
                changed.insert(static_cast<int>(f));
        return changed;
    }

    std::set<int> changedVertices() const {
        std::set<int> changed;
        for (std::size_t v = 0; v < vertexNormals.size(); ++v)
            if (!sameVector(vertexNormals[v], mesh.getVertexNormals()[v]))
                changed.insert(static_cast<int>(v));
        return changed;
    }

    zt_IndexFaceSet mesh;
    std::vector<zt_FVector> faceNormals;
    std::vector<zt_FVector> vertexNormals;
};

TEST_F(MovedSphere, OnlyFacesAndVerticesAroundAMoveChange) {
    // Vertex 20 (ring 1, column 3) pulled out along a slant so that no symmetry hides a change.
    ASSERT_TRUE(mesh.setVertexPosition(20, {7, 9, 3}));
    EXPECT_TRUE(changedFaces().empty()) << "normals must wait for the update";
    // This call also brings the face normals up to date, since the vertex normals are summed from
    // them.
    mesh.updateVertexNormals();

    const std::set<int> around = facesAround(20);
    EXPECT_EQ(around.size(), 6u);
    EXPECT_EQ(changedFaces(), around);
    // A changed face normal feeds each corner of its face, so the affected vertices are the moved
    // one and its six neighbours, seven in all.
    std::set<int> touched;
    for (const int f : around)
        for (const int32_t v : mesh.getFaceIndices(f))
            touched.insert(v);
    EXPECT_EQ(touched.size(), 7u);
    EXPECT_EQ(changedVertices(), touched);
    // The sets above show that nothing else changed; this shows that what changed has the right
    // values.
    expectNormalsOfFreshBuild(mesh);

    // With a new copy and no further move, both updates must find nothing to do.
    faceNormals = mesh.getFaceNormals();
    vertexNormals = mesh.getVertexNormals();
    mesh.updateVertexNormals();
    mesh.updateFaceNormals();
    EXPECT_TRUE(changedFaces().empty());
    EXPECT_TRUE(changedVertices().empty());
}

TEST_F(MovedSphere, SeveralMovesAndRepeatedMovesOfOneVertex) {
    ASSERT_TRUE(mesh.setVertexPosition(20, {7, 9, 3}));
    ASSERT_TRUE(mesh.setVertexPosition(21, {0, 0, 0}));
    // Vertex 20 is moved twice before one update, so the result must follow (8,8,2) and not the
    // first position.
    ASSERT_TRUE(mesh.setVertexPosition(20, {8, 8, 2}));
    ASSERT_TRUE(mesh.setVertexPosition(0, {0, 12, 0}));
    mesh.updateVertexNormals();
    expectNormalsOfFreshBuild(mesh);
}

TEST_F(MovedSphere, AVertexMovedAgainAfterAnUpdateIsUpdatedAgain) {
    // Each update must forget the moves it took, or the next move of the same vertex goes
    // unrecorded and its normals stay as the first update left them.
    struct Update {
        const char* name;
        // A member pointer lets the same sequence run through either update method.
        void (zt_IndexFaceSet::*call)();
    };
    for (const Update update : {Update{"face normals", &zt_IndexFaceSet::updateFaceNormals},
                                Update{"vertex normals", &zt_IndexFaceSet::updateVertexNormals}}) {
        SCOPED_TRACE(update.name);
        // Replaces the sphere that the previous case deformed, so both cases start alike.
        ASSERT_TRUE(mesh.generateSphere(4, 10));
        mesh.updateVertexNormals();
        ASSERT_TRUE(mesh.setVertexPosition(20, {7, 9, 3}));
        (mesh.*update.call)();
        ASSERT_TRUE(mesh.setVertexPosition(20, {-2, 11, 6}));
        (mesh.*update.call)();
        // In the face normals case the vertex normals are still out of date at this point, and the
        // comparison checks both kinds.
        mesh.updateVertexNormals();
        expectNormalsOfFreshBuild(mesh);
    }
}

TEST_F(MovedSphere, FlatUpdateBetweenMoveAndSmoothUpdate) {
    // The flat drawer takes the move first; the smooth one must still see stale vertex normals.
    ASSERT_TRUE(mesh.setVertexPosition(49, {12, 1, -1}));
    mesh.updateFaceNormals();
    EXPECT_EQ(changedFaces(), facesAround(49));
    EXPECT_TRUE(changedVertices().empty());
    // No vertex has moved since the face update, so looking for new moves alone would find none.
    // The mesh has to remember that the vertex normals lag behind.
    mesh.updateVertexNormals();
    EXPECT_FALSE(changedVertices().empty());
    expectNormalsOfFreshBuild(mesh);
}

TEST_F(MovedSphere, UpdateNormalsPicksVertexNormalsOnceFaceNormalsExist) {
    ASSERT_TRUE(mesh.setVertexPosition(49, {12, 1, -1}));
    // One call is enough because the sphere has face normals already. A flat build, which starts
    // without them, needs two.
    mesh.updateNormals();
    expectNormalsOfFreshBuild(mesh);
}

TEST(IndexFaceSet, MoveBeforeTheFirstVertexNormalsStillCounts) {
    // Face normals exist, vertex normals not yet, and a vertex has moved since: the first smooth
    // update must not sum the old face normals.
    zt_IndexFaceSet mesh;
    mesh.generateBlock(2, 2, 2);
    mesh.updateFaceNormals();
    ASSERT_TRUE(mesh.setVertexPosition(0, {3, 1, 1}));
    mesh.updateVertexNormals();
    expectNormalsOfFreshBuild(mesh);
}

TEST(IndexFaceSet, MovesRecordedBeforeARebuildNeverReachTheNewMesh) {
    struct Case {
        const char* name;
        bool smooth;
    };
    for (const Case c : {Case{"smooth", true}, Case{"flat", false}}) {
        SCOPED_TRACE(c.name);
        zt_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.generateSphere(4, 10));
        // The block built next has eight vertices. A leftover record of vertex 100 would point
        // past its arrays, while one of vertex 7 would name a vertex that exists but never moved.
        ASSERT_TRUE(mesh.setVertexPosition(100, {1, 2, 3}));
        ASSERT_TRUE(mesh.setVertexPosition(7, {1, 2, 3}));
        mesh.generateBlock(30, 60, 30);
        c.smooth ? mesh.updateVertexNormals() : mesh.updateFaceNormals();
        // A move made after the rebuild must still be recorded, so dropping the old records may
        // not stop new ones.
        ASSERT_TRUE(mesh.setVertexPosition(0, {20, 30, 15}));
        c.smooth ? mesh.updateVertexNormals() : mesh.updateFaceNormals();
        mesh.updateVertexNormals();
        EXPECT_EQ(mesh.getVertexCount(), 8);
        EXPECT_TRUE(mesh.getVertexPosition(7) == zt_Vector(-15, -30, -15));
        expectNormalsOfFreshBuild(mesh);
        // The faces at this corner look along -x, -y and -z and count alike although the sides are
        // 30, 60 and 30, which gives three equal components. The move of vertex 0 must not reach
        // it.
        expectVector(mesh.getVertexNormals()[7], -INV_SQRT3, -INV_SQRT3, -INV_SQRT3);
    }
}
