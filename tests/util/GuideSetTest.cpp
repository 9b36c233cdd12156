/*
 * Checks a set of three coordinate axes and three grid planes through its edges, its model scales
 * and the models it puts into a scene. The line shapes are held in units of one division, and the
 * models' scales turn them into world lengths: by default half of 20 divisions times a scale of 5
 * gives axes of 50. The helpers therefore look at both sides, edges in local coordinates and
 * vertices or scales as the models place them. The fixture builds a new guide set for each test,
 * so every test starts from those defaults, while calls within one test build on each other.
 */
#include <zt/util/GuideSet.h>

#include <zt/base/ErrorService.h>
#include <zt/scene/Scene.h>

#include "support/Expect.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using zt_test::expectVector;

const double PI = 3.14159265358979323846;

// The comparison is directed: an edge with the right end points in swapped order fails. A missing
// edge ends this helper before the pointer is used, but the calling test goes on.
void expectSegment(const zt_Line& line, int id, const zt_Vector& from, const zt_Vector& to) {
    SCOPED_TRACE(testing::Message() << "edge " << id);
    const zt_LineEdge* edge = line.findEdge(id);
    ASSERT_NE(edge, nullptr);
    expectVector(edge->start->position, from.x, from.y, from.z);
    expectVector(edge->end->position, to.x, to.y, to.z);
}

// The fourth component of 1 lets the matrix's translation take part, so a displaced model shows up
// as well as a turned or scaled one.
zt_Vector global(const zt_Model& model, const zt_Vector& local) {
    const zt_HVector p = model.getGlobalMatrix() * zt_HVector(local.x, local.y, local.z, 1.0);
    return zt_Vector(p.x, p.y, p.z);
}

// Multiplies the overall factor by the x factor, so the result is the same whichever of the two
// holds the size. The y and z factors are not read.
double scaleOf(const zt_Model& m) {
    return m.getScale() * m.getScale(AXIS_X);
}

class GuideSetTest : public QueuedReports {
protected:
    ztut_GuideSet guides;
};

} // namespace

TEST_F(GuideSetTest, AxesAreRedGreenBlueFiftyUnitsLongAndFourWide) {
    // Serves both as the local end of each unit-long line and as its direction; times 50 it is
    // also the expected world tip.
    const zt_Vector ends[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "axis " << i);
        const zt_Line& line = guides.getAxisLine(i);
        ASSERT_EQ(line.getEdgeCount(), 1);
        EXPECT_EQ(line.getVertexCount(), 2);
        expectSegment(line, 1, zt_Vector(0, 0, 0), ends[i]);
        EXPECT_LT(line.findEdge(1)->width, 0.0) << "drawn with the model's width";
        zt_Model& axis = guides.getAxisModel(i);
        EXPECT_EQ(axis.getShape(), &line);
        EXPECT_NE(axis.getDrawMode() & DRAW_LINES, 0);
        EXPECT_DOUBLE_EQ(axis.getLineWidth(), 4.0);
        const zt_Color* c = axis.getLineColor();
        ASSERT_NE(c, nullptr);
        EXPECT_FLOAT_EQ(c->getR(), i == 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(c->getG(), i == 1 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(c->getB(), i == 2 ? 1.0f : 0.0f);
        const zt_Vector tip = global(axis, ends[i]);
        expectVector(tip, 50.0 * ends[i].x, 50.0 * ends[i].y, 50.0 * ends[i].z);
    }
    EXPECT_EQ(guides.getGridCount(), 20);
    EXPECT_DOUBLE_EQ(guides.getScale(), 5.0);
}

TEST_F(GuideSetTest, GridsSpanMinusFiftyToFiftyInTheirPlanes) {
    const zt_Line& grid = guides.getGridLine();
    ASSERT_EQ(grid.getEdgeCount(), 42);
    // Edges do not share vertices: 42 x 2 = 84, although edges 1 and 2 both start at (-10, 0, 10).
    EXPECT_EQ(grid.getVertexCount(), 84);
    // Pairs in order: a line along z at x = i - 10, then one along x at z = 10 - i.
    expectSegment(grid, 1, zt_Vector(-10, 0, 10), zt_Vector(-10, 0, -10));
    expectSegment(grid, 2, zt_Vector(-10, 0, 10), zt_Vector(10, 0, 10));
    expectSegment(grid, 21, zt_Vector(0, 0, 10), zt_Vector(0, 0, -10));
    expectSegment(grid, 22, zt_Vector(-10, 0, 0), zt_Vector(10, 0, 0));
    expectSegment(grid, 41, zt_Vector(10, 0, 10), zt_Vector(10, 0, -10));
    expectSegment(grid, 42, zt_Vector(-10, 0, -10), zt_Vector(10, 0, -10));

    // Each plane: which world coordinate stays 0 across the whole grid.
    const int flatAxis[] = {1, 2, 0};
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(testing::Message() << "grid " << g);
        zt_Model& model = guides.getGridModel(g);
        EXPECT_EQ(model.getShape(), &grid);
        EXPECT_DOUBLE_EQ(model.getLineWidth(), 1.0);
        EXPECT_EQ(model.getLineColor(), nullptr);
        EXPECT_DOUBLE_EQ(scaleOf(model), 5.0);
        // The start values lie outside any expected coordinate, so the first vertex replaces them
        // all.
        double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
        for (const zt_LineVertex* v : grid.getDrawVertices()) {
            const zt_Vector w = global(model, v->position);
            const double c[3] = {w.x, w.y, w.z};
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], c[k]);
                high[k] = std::max(high[k], c[k]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            // A tolerance is needed even for the flat axis, because a turn by a rounded PI / 2
            // leaves tiny remainders instead of exact zeros.
            EXPECT_NEAR(low[k], k == flatAxis[g] ? 0.0 : -50.0, 1e-9) << "axis " << k;
            EXPECT_NEAR(high[k], k == flatAxis[g] ? 0.0 : 50.0, 1e-9) << "axis " << k;
        }
    }
    // With an even count the grid is symmetric, so a quarter turn the other way would give the
    // same bounds; the angles settle the direction.
    const zt_Angle xy = guides.getGridModel(GUIDE_GRID_XY).getAngle();
    EXPECT_NEAR(xy.p, PI / 2.0, 1e-12);
    const zt_Angle yz = guides.getGridModel(GUIDE_GRID_YZ).getAngle();
    EXPECT_NEAR(yz.b, PI / 2.0, 1e-12);
}

TEST_F(GuideSetTest, GridCountRebuildsTheLinesAndTheAxisLength) {
    // An odd count rounds its half toward zero: lines at -10 .. 11 along x and 10 .. -11 along z.
    guides.setGridCount(21);
    // Read again after the second rebuild below, so the set has to refill this same line object,
    // which the grid models also use as their shape.
    const zt_Line& grid = guides.getGridLine();
    ASSERT_EQ(grid.getEdgeCount(), 44);
    expectSegment(grid, 1, zt_Vector(-10, 0, 10), zt_Vector(-10, 0, -10));
    expectSegment(grid, 43, zt_Vector(11, 0, 10), zt_Vector(11, 0, -10));
    expectSegment(grid, 44, zt_Vector(-10, 0, -11), zt_Vector(10, 0, -11));
    EXPECT_EQ(grid.findEdge(45), nullptr);
    // 21 / 2 gives 10, and 10 x 5 = 50: the axes do not reach the extra grid line at 11, which
    // lies at 55.
    EXPECT_DOUBLE_EQ(scaleOf(guides.getAxisModel(0)), 50.0);

    // Identifiers restart with each rebuild.
    guides.setGridCount(4);
    // Four divisions need five lines each way, 2 x (4 + 1) = 10.
    ASSERT_EQ(grid.getEdgeCount(), 10);
    expectSegment(grid, 1, zt_Vector(-2, 0, 2), zt_Vector(-2, 0, -2));
    expectSegment(grid, 10, zt_Vector(-2, 0, -2), zt_Vector(2, 0, -2));
    EXPECT_EQ(guides.getGridCount(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(scaleOf(guides.getAxisModel(i)), 10.0);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(GuideSetTest, ScaleSetsTheDivisionAndTheAxesFollow) {
    guides.setScale(2.0);
    EXPECT_DOUBLE_EQ(guides.getScale(), 2.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(scaleOf(guides.getGridModel(i)), 2.0);
        EXPECT_DOUBLE_EQ(scaleOf(guides.getAxisModel(i)), 20.0);
    }
    guides.setGridCount(7);
    // The scale set before is kept: 7 / 2 gives 3, and 3 x 2 = 6.
    EXPECT_DOUBLE_EQ(scaleOf(guides.getAxisModel(1)), 6.0);
}

TEST_F(GuideSetTest, BadScalesAndCountsChangeNothing) {
    // 1e-9 is positive and still refused, so being above zero is not enough. NaN needs care in a
    // range check, since every ordered comparison with it is false.
    for (double s : {0.0, -2.0, 1e-9, std::nan(""), std::numeric_limits<double>::infinity()})
        guides.setScale(s);
    // The edge number is 2 x (count + 1), which would overflow an int for INT_MAX, so the count
    // has to be refused before it is used.
    for (int n : {0, -3, INT_MIN, INT_MAX, ZTUT_GUIDE_MAX_GRID_COUNT + 1})
        guides.setGridCount(n);
    // No value above is acceptable, so one that slipped through either loop would show in these
    // checks.
    EXPECT_DOUBLE_EQ(guides.getScale(), 5.0);
    EXPECT_EQ(guides.getGridCount(), 20);
    EXPECT_EQ(guides.getGridLine().getEdgeCount(), 42);
    EXPECT_DOUBLE_EQ(scaleOf(guides.getGridModel(0)), 5.0);
    EXPECT_DOUBLE_EQ(scaleOf(guides.getAxisModel(0)), 50.0);

    // One division has no half; the axes keep their length rather than shrink to nothing.
    guides.setGridCount(1);
    // The grid does follow the new count, 2 x (1 + 1) = 4 edges; the axes alone stay as they were.
    EXPECT_EQ(guides.getGridLine().getEdgeCount(), 4);
    EXPECT_DOUBLE_EQ(scaleOf(guides.getAxisModel(0)), 50.0);
    // Refused values are dropped quietly, without a report being queued.
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(GuideSetTest, EnterGuidesAddsTheFlaggedModelsInFlagOrder) {
    zt_Model* x = &guides.getAxisModel(0);
    zt_Model* y = &guides.getAxisModel(1);
    zt_Model* z = &guides.getAxisModel(2);
    zt_Model* xz = &guides.getGridModel(GUIDE_GRID_XZ);
    zt_Model* xy = &guides.getGridModel(GUIDE_GRID_XY);
    zt_Model* yz = &guides.getGridModel(GUIDE_GRID_YZ);
    struct Case {
        int flags;
        std::vector<zt_Model*> entered;
    };
    // 15 sets the four lowest bits and 63 all six that stand for a model. The fourth case names
    // the grid before the axis, yet the axis is entered first; in the last, 64 and 128 match no
    // model and are ignored.
    const Case cases[] = {
        {15, {x, y, z, xz}},
        {0, {}},
        {63, {x, y, z, xz, xy, yz}},
        {GUIDE_YZ_GRID | GUIDE_X_AXIS, {x, yz}},
        {GUIDE_XY_GRID | 64 | 128, {xy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        // Each case needs an empty scene because entering only adds. The same models go into one
        // scene after another, so a scene must not delete them when it ends.
        zt_Scene scene;
        guides.enterGuides(scene, c.flags);
        // Compares pointers in sequence, so a copy, a duplicate or another order fails.
        EXPECT_EQ(scene.getModelList(), c.entered);
        EXPECT_TRUE(scene.getLightList().empty());
    }
    // Nothing is removed: a second call only adds.
    zt_Scene scene;
    guides.enterGuides(scene, GUIDE_X_AXIS);
    guides.enterGuides(scene, GUIDE_Z_AXIS);
    EXPECT_EQ(scene.getModelList(), (std::vector<zt_Model*>{x, z}));
}
