/*
 * Checks the meshes that sphere and block models build for themselves: empty at first, replaced by
 * each successful sizing call, and kept when a sphere division is refused. Vertices are taken
 * through the model's global matrix, so position and size are tested together in world
 * coordinates. A block's contact box is separate state, which the tests size and attach by hand
 * before comparing it with the mesh.
 */
#include <zt/util/CubicModel.h>

#include <zt/scene/Scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The world-frame bounds of a model's mesh: min and max along x, y, z.
struct Bounds {
    // The limits start inverted so that the first vertex replaces both; an empty mesh leaves low
    // above high.
    double low[3] = {1e300, 1e300, 1e300};
    double high[3] = {-1e300, -1e300, -1e300};
};

Bounds worldBounds(const ztut_CubicModel& model) {
    Bounds b;
    const zt_GeneralMatrix toWorld = model.getGlobalMatrix();
    const zt_IndexFaceSet& mesh = model.getFaceSet();
    for (int i = 0; i < mesh.getVertexCount(); ++i) {
        // The fourth coordinate of 1 makes the matrix's translation apply to the point.
        const zt_HVector p = toWorld * zt_HVector(mesh.getVertexPosition(i), 1.0);
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            b.low[k] = std::min(b.low[k], c[k]);
            b.high[k] = std::max(b.high[k], c[k]);
        }
    }
    return b;
}

} // namespace

TEST(CubicModel, AFreshModelShowsItsOwnEmptyMeshSmoothAndKeepsTheDefaultMaterial) {
    ztut_SphereModel sphere;
    ztut_BlockModel block;
    for (const ztut_CubicModel* model :
         {static_cast<ztut_CubicModel*>(&sphere), static_cast<ztut_CubicModel*>(&block)}) {
        EXPECT_EQ(model->getShape(), &model->getFaceSet());
        EXPECT_EQ(model->getDrawMode(), DRAW_FACES);
        EXPECT_TRUE(model->getSmoothShading());
        EXPECT_EQ(model->getFaceSet().getVertexCount(), 0);
        EXPECT_EQ(model->getFaceSet().getFaceCount(), 0);
        EXPECT_EQ(*model->getMaterial(), MatDefault);
        EXPECT_EQ(model->getParent(), nullptr);
    }
    // The block's contact box is sized and owned only by its caller.
    EXPECT_EQ(block.contactBox.getModel(), nullptr);
    EXPECT_EQ(block.contactBox.getHalfSize(0), 0.0);

    // Listed in a scene, the empty models are just entries.
    zt_Scene scene;
    // The scene is declared after the models, so it is destroyed before the models it lists.
    scene.addModel(&sphere);
    scene.addModel(&block);
    EXPECT_EQ(scene.getModelList().size(), 2u);
}

TEST(CubicModel, SphereOfDivisionFourAndRadiusTenAroundTheModelPosition) {
    ztut_SphereModel sphere;
    ASSERT_TRUE(sphere.setSphere(4, 10.0));
    const zt_IndexFaceSet& mesh = sphere.getFaceSet();
    EXPECT_EQ(mesh.getVertexCount(), 114);
    // A closed triangle mesh shaped like a sphere has 2V - 4 faces: 2 * 114 - 4 = 224, so seams
    // and poles carry no duplicate vertices.
    EXPECT_EQ(mesh.getFaceCount(), 224);
    EXPECT_EQ(mesh.getCornerCount(), 3);

    sphere.glMoveTo(5, -3, 2);
    const zt_GeneralMatrix toWorld = sphere.getGlobalMatrix();
    for (int i = 0; i < mesh.getVertexCount(); ++i) {
        const zt_HVector p = toWorld * zt_HVector(mesh.getVertexPosition(i), 1.0);
        // Taking off the position (5, -3, 2) leaves the distance from the sphere's own centre,
        // which must be the radius.
        EXPECT_NEAR(std::hypot(p.x - 5, p.y + 3, p.z - 2), 10.0, 1e-5) << "vertex " << i;
    }
}

TEST(CubicModel, EachCallReplacesTheMeshAndABadDivisionKeepsIt) {
    ztut_SphereModel sphere;
    ASSERT_TRUE(sphere.setSphere(2, 1.0));
    EXPECT_EQ(sphere.getFaceSet().getVertexCount(), 26);
    ASSERT_TRUE(sphere.setSphere(4, 10.0));
    EXPECT_EQ(sphere.getFaceSet().getVertexCount(), 114);
    // Zero, negative and just over the maximum are each refused with false, and the 114 vertices
    // of the last good call stay.
    EXPECT_FALSE(sphere.setSphere(0, 10.0));
    EXPECT_FALSE(sphere.setSphere(-3, 10.0));
    EXPECT_FALSE(sphere.setSphere(ZT_SPHERE_MAX_DIVISION + 1, 10.0));
    EXPECT_EQ(sphere.getFaceSet().getVertexCount(), 114);
    EXPECT_EQ(sphere.getShape(), &sphere.getFaceSet());

    ztut_BlockModel block;
    // Sized first to very different extents, so leftovers would show: this call alone gives a low
    // y of -0.5 and a high z of 500, the next one -2 and 3.
    block.setSize(1000, 1, 1000);
    block.setSize(2, 4, 6);
    EXPECT_EQ(block.getFaceSet().getVertexCount(), 8);
    EXPECT_EQ(block.getFaceSet().getFaceCount(), 6);
    const Bounds b = worldBounds(block);
    EXPECT_DOUBLE_EQ(b.low[1], -2.0);
    EXPECT_DOUBLE_EQ(b.high[2], 3.0);
}

TEST(CubicModel, BlockSpansItsExtentsAroundItsPositionAndLeavesTheContactBoxAlone) {
    ztut_BlockModel block;
    block.glMoveTo(-40, 0, -50);
    block.setSize(30, 60, 30);
    const Bounds b = worldBounds(block);
    // Half of each extent lies on either side of the position: x is -40 - 15 = -55 to -40 + 15 =
    // -25, and z is -50 - 15 = -65 to -35.
    EXPECT_NEAR(b.low[0], -55, 1e-9);
    EXPECT_NEAR(b.high[0], -25, 1e-9);
    EXPECT_NEAR(b.low[1], -30, 1e-9);
    EXPECT_NEAR(b.high[1], 30, 1e-9);
    EXPECT_NEAR(b.low[2], -65, 1e-9);
    EXPECT_NEAR(b.high[2], -35, 1e-9);
    // Sizing the mesh does not size the contact box, whose half extent is still 0 here.
    EXPECT_EQ(block.contactBox.getHalfSize(1), 0.0);

    // Sized and owned as the game does it, the box matches the mesh.
    block.contactBox.setSize(30, 60, 30);
    block.contactBox.setModel(&block);
    zt_Vector push;
    EXPECT_TRUE(block.contactBox.testMovingSphere(zt_Vector(-40, 40.2, -50), 10.0,
                                                  zt_Vector(0, -0.5, 0), push));
    // The sphere ends at y 40.2 - 0.5 = 39.7, but resting on the top face at 30 with radius 10
    // needs 40. The push is the part of the motion to take back, so it points down with the
    // motion.
    EXPECT_NEAR(push.y, -0.3, 1e-6);
}

TEST(CubicModel, BlocksInAnArrayAreSeparateModels) {
    ztut_BlockModel blocks[10];
    std::set<int> ids;
    std::set<const zt_Shape*> shapes;
    for (const auto& block : blocks) {
        ids.insert(block.getID());
        shapes.insert(block.getShape());
    }
    // Sets drop duplicates, so ten entries mean that no two blocks share an id or a mesh.
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(shapes.size(), 10u);
}
