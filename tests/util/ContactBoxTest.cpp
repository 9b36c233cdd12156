#include <zt/util/ContactBox.h>

#include <zt/scene/Model.h>

#include "support/Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using zt_test::expectVector;

// Pushes and offsets carry the box's contact clearance, 1e-8 of a length, on top of the exact
// values.
constexpr double CLEARANCE_TOLERANCE = 1e-6;

const double PI = std::acos(-1.0);

// A block of 30 x 60 x 30 at (-40, 0, -50): faces at x -55 and -25, y -30 and 30, z -65 and -35.
class ContactBoxTest : public testing::Test {
protected:
    void SetUp() override {
        block.glMoveTo(-40, 0, -50);
        box.setSize(30, 60, 30);
        box.setModel(&block);
    }

    zt_Model block;
    ztut_ContactBox box;
    static constexpr double RADIUS = 10.0;
};

} // namespace

TEST_F(ContactBoxTest, AxesAndCentreComeFromTheOwner) {
    EXPECT_TRUE(box.update());
    EXPECT_EQ(box.getModel(), &block);
    expectVector(box.getCenter(), -40, 0, -50, 0);
    expectVector(box.getAxis(0), -1, 0, 0, 0);
    expectVector(box.getAxis(1), 0, 1, 0, 0);
    expectVector(box.getAxis(2), 0, 0, -1, 0);
    EXPECT_DOUBLE_EQ(box.getHalfSize(0), 15.0);
    EXPECT_DOUBLE_EQ(box.getHalfSize(1), 30.0);
    EXPECT_DOUBLE_EQ(box.getHalfSize(3), 0.0);
    EXPECT_DOUBLE_EQ(box.getStepLength(), 1.0);
}

TEST_F(ContactBoxTest, NearestOffsetPointsToTheBoxEnlargedByTheClearance) {
    // 15 above the top face: (1 - 45/30) x (30 + 1e-8) = -15 - 5e-9.
    const zt_Vector above = box.getNearestOffset(zt_Vector(-40, 45, -50));
    EXPECT_NEAR(above.y, -15.000000005, 1e-12);
    EXPECT_DOUBLE_EQ(above.x, 0.0);
    EXPECT_DOUBLE_EQ(above.z, 0.0);
    // Beyond a corner every axis adds its part: 5 past x -25 and 4 past z -65.
    expectVector(box.getNearestOffset(zt_Vector(-20, 0, -69)), -5, 0, 4, CLEARANCE_TOLERANCE);
    expectVector(box.getNearestOffset(zt_Vector(-30, 29, -40)), 0, 0, 0, 0);
}

TEST_F(ContactBoxTest, MovingSphereCases) {
    struct Case {
        const char* what;
        zt_Vector start;
        zt_Vector motion;
        bool contact;
        zt_Vector push;
    };
    const Case cases[] = {
        // Only the end (y 44.5) is tested: 14.5 from the top face.
        {"short fall above", {-40, 45, -50}, {0, -0.5, 0}, false, {0, 0, 0}},
        // The end y 39.7 is 0.3 too deep; the rest of the motion rests it at y 40.
        {"short fall onto the top", {-40, 40.2, -50}, {0, -0.5, 0}, true, {0, -0.3, 0}},
        // Samples 47, 46, ...; 39 touches with 3 left: 1 out plus the 3 not taken.
        {"12-unit fall onto the top", {-40, 48, -50}, {0, -12, 0}, true, {0, -4, 0}},
        // The samples end at y 43, 13 above the face.
        {"12-unit fall above", {-40, 55, -50}, {0, -12, 0}, false, {0, 0, 0}},
        // First sample x -61 is 6 from the face x -55: 4 out plus the 2 not taken.
        {"side push", {-62, 10, -50}, {3, 0, 0}, true, {6, 0, 0}},
        // Centre inside: contact, but no direction to push in.
        {"centre inside", {-40, 10, -50}, {0, -0.5, 0}, true, {0, 0, 0}},
        // Starting in contact but ending clear: the start is never tested.
        {"short lift out of contact", {-40, 39.5, -50}, {0, 0.9, 0}, false, {0, 0, 0}},
        {"short fall into contact", {-40, 40.5, -50}, {0, -0.9, 0}, true, {0, -0.4, 0}},
        // Below 1e-8 the sphere stands still: its current position counts.
        {"tiny motion in contact", {-40, 39.5, -50}, {0, 5e-9, 0}, true, {0, -0.5, 0}},
        {"standing clear", {-40, 41, -50}, {0, 0, 0}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt_Vector push(7, 7, 7);
        EXPECT_EQ(box.testMovingSphere(c.start, RADIUS, c.motion, push), c.contact);
        expectVector(push, c.push.x, c.push.y, c.push.z, CLEARANCE_TOLERANCE);
    }
}

TEST_F(ContactBoxTest, TakingBackThePushLeavesTheSphereJustClear) {
    const zt_Vector start(-40, 48, -50), motion(0, -12, 0);
    zt_Vector push;
    ASSERT_TRUE(box.testMovingSphere(start, RADIUS, motion, push));
    EXPECT_LT(push.y, 0.0);
    const zt_Vector rest = start + motion - push;
    EXPECT_NEAR(rest.y, 40.0, 1e-6);
    EXPECT_GT(rest.y, 40.0);
    zt_Vector again;
    EXPECT_FALSE(box.testSphere(rest, RADIUS, again));
    expectVector(again, 0, 0, 0, 0);
}

TEST_F(ContactBoxTest, ZeroExtentLeavesAnAxisUnbounded) {
    box.setSize(30, 0, 30);
    zt_Vector push(7, 7, 7);
    EXPECT_TRUE(box.testMovingSphere(zt_Vector(-40, 100, -50), RADIUS, zt_Vector(), push));
    expectVector(push, 0, 0, 0, 0);
    // Past the face x -25 it still pushes, towards the box along x only.
    EXPECT_TRUE(box.testSphere(zt_Vector(-20, 100, -50), RADIUS, push));
    expectVector(push, -5, 0, 0, CLEARANCE_TOLERANCE);
}

TEST_F(ContactBoxTest, FollowsAMovedTurnedOrReparentedOwnerWithoutFurtherCalls) {
    box.setSize(30, 60, 10);
    zt_Vector push;
    // 14 along world x from the centre is inside the 30-wide x extent ...
    EXPECT_TRUE(box.testSphere(zt_Vector(-26, 0, -50), RADIUS, push));
    expectVector(push, 0, 0, 0, 0);
    // ... but after a quarter turn the 10-wide z extent lies along world x: 9 from the face.
    block.setAngle(PI / 2, 0, 0);
    EXPECT_TRUE(box.testSphere(zt_Vector(-26, 0, -50), RADIUS, push));
    expectVector(push, -1, 0, 0, CLEARANCE_TOLERANCE);

    zt_Model base;
    base.glMoveTo(100, 0, 0);
    ASSERT_TRUE(block.setParent(&base, false));
    EXPECT_FALSE(box.testSphere(zt_Vector(-26, 0, -50), RADIUS, push));
    EXPECT_TRUE(box.testSphere(zt_Vector(74, 0, -50), RADIUS, push));
    expectVector(push, -1, 0, 0, CLEARANCE_TOLERANCE);
    expectVector(box.getCenter(), 60, 0, -50);
    // The owner's scale does not enter: 15 above the top face stays clear.
    block.setScale(3);
    EXPECT_FALSE(box.testSphere(zt_Vector(60, 45, -50), RADIUS, push));
}

TEST(ContactBoxWithoutOwner, AnswersNoContactWhileMovingAndLeavesThePush) {
    ztut_ContactBox box;
    box.setSize(30, 60, 30);
    EXPECT_FALSE(box.update());
    zt_Vector push(7, 7, 7);
    EXPECT_FALSE(box.testMovingSphere(zt_Vector(0, 0, 0), 10, zt_Vector(0, -5, 0), push));
    expectVector(push, 7, 7, 7, 0);
    expectVector(box.getNearestOffset(zt_Vector(100, 0, 0)), 0, 0, 0, 0);
    // The static test sees a zero offset, so it answers contact without a push.
    EXPECT_TRUE(box.testSphere(zt_Vector(100, 0, 0), 10, push));
    expectVector(push, 0, 0, 0, 0);
}

TEST_F(ContactBoxTest, MotionsThatCannotBeSampledEndAndAnswerNoContact) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const zt_Vector& motion : {zt_Vector(nan, 0, 0), zt_Vector(0, -inf, 0)}) {
        zt_Vector push(7, 7, 7);
        EXPECT_FALSE(box.testMovingSphere(zt_Vector(-40, 48, -50), RADIUS, motion, push));
        expectVector(push, 0, 0, 0, 0);
    }
    // Steps of 1 vanish in rounding at this length; the capped sampling still ends, far below.
    zt_Vector push(7, 7, 7);
    EXPECT_FALSE(
        box.testMovingSphere(zt_Vector(500, 48, -50), RADIUS, zt_Vector(0, -1e20, 0), push));
    expectVector(push, 0, 0, 0, 0);
}
