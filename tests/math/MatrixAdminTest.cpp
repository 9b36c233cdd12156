/*
 * Tests zt_MatrixAdmin, which keeps a position, a forward and an up vector, an angle of head,
 * pitch and bank, and scale factors, and offers matrices made from them. These describe the same
 * placement, so after a move or turn the tests compare several of them with each other. Calls
 * starting with gl work in the parent frame, those starting with lo in the object's own turned
 * frame. Expected values are worked out from the convention that an unturned object looks along -z
 * with +y up. The last part runs refused calls and demands one report and an unchanged object.
 */
#include <zt/math/MatrixAdmin.h>

#include "support/Expect.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using zt_test::expectAngle;
using zt_test::expectMatrix;
using zt_test::expectVector;

const double PI = 3.14159265358979323846;

// The unit direction of a head and pitch, written from the convention, not from the code.
zt_Vector directionOf(double h, double p) {
    // Head turns from -z towards +x and pitch lifts towards +y: (0, 0) gives (0, 0, -1), a head of
    // PI / 2 gives (1, 0, 0). The length is 1 for any pair of angles.
    return zt_Vector(std::sin(h) * std::cos(p), std::sin(p), -std::cos(h) * std::cos(p));
}

// Everything a failed call must leave as it was.
struct Snapshot {
    // Reads the state through the public getters, including each axis factor and the scale mode,
    // since a partly applied scale could leave the uniform factor as it was.
    explicit Snapshot(const zt_MatrixAdmin& a)
        : position(a.getPosition()), vec(a.getVec()), upvec(a.getUpvec()), angle(a.getAngle()),
          matrix(a.getMatrix()), scale(a.getScale()), x(a.getScale(AXIS_X)), y(a.getScale(AXIS_Y)),
          z(a.getScale(AXIS_Z)), mode(a.getScaleMode()) {}

    // The tolerance of 0.0 is deliberate: a refused call must not even recompute the state,
    // because that could change the last digits.
    void expectSame(const zt_MatrixAdmin& a) const {
        EXPECT_EQ(a.getPosition(), position);
        EXPECT_EQ(a.getVec(), vec);
        EXPECT_EQ(a.getUpvec(), upvec);
        expectAngle(a.getAngle(), angle.h, angle.p, angle.b, 0.0);
        expectMatrix(a.getMatrix(), matrix, 0.0);
        EXPECT_EQ(a.getScale(), scale);
        EXPECT_EQ(a.getScale(AXIS_X), x);
        EXPECT_EQ(a.getScale(AXIS_Y), y);
        EXPECT_EQ(a.getScale(AXIS_Z), z);
        EXPECT_EQ(a.getScaleMode(), mode);
    }

    // Copies, not references, so a later change to the object can't reach the values it is
    // compared with.
    zt_HVector position, vec, upvec;
    zt_Angle angle;
    zt_GeneralMatrix matrix;
    double scale, x, y, z;
    bool mode;
};

// The cached matrix must agree with the stored position and vectors.
void expectConsistent(const zt_MatrixAdmin& a) {
    // The base matrix leaves the scale out, so its forward axis can be compared with the stored
    // vector whatever the scale factors are.
    const zt_OrthoMatrix base = a.getBaseMatrix();
    // With w = 1 the origin picks up the translation and yields the position; the direction below
    // has w = 0 and is only turned.
    expectVector(base * zt_HVector(0, 0, 0, 1), a.getPosition().x, a.getPosition().y,
                 a.getPosition().z, 1e-9);
    const zt_Vector forward = base * zt_HVector(0, 0, -1, 0);
    expectVector(forward, a.getVec().x, a.getVec().y, a.getVec().z, 1e-9);
}

} // namespace

// ---- angle derivation --------------------------------------------------------

TEST(MatrixAdminAngles, HeadAndPitchOfDirectionsIncludingTheVerticals) {
    // Head is measured from -z towards +x, so (-3, 0, 3), behind and to the left, gives -3 * PI /
    // 4. The last row has length sqrt(100 * 100 + 400 * 400) = sqrt(170000).
    struct Case {
        zt_Vector v;
        double h, p;
    };
    const std::vector<Case> cases = {
        {{0, 0, -1}, 0, 0},
        {{1, 0, 0}, PI / 2, 0},
        {{-1, 0, 0}, -PI / 2, 0},
        {{0, 0, 1}, PI, 0},
        {{1, 0, -1}, PI / 4, 0},
        {{-3, 0, 3}, -3 * PI / 4, 0},
        {{0, 5, 0}, 0, PI / 2},           // straight up: no head
        {{0, -0.2, 0}, 0, -PI / 2},       // straight down
        {{1, 1, 0}, PI / 2, PI / 4},      // z exactly zero
        {{-1, 1, 1e-9}, -PI / 2, PI / 4}, // z below 1e-8 counts as zero
        {{0, -100, -400}, 0, std::asin(-100 / std::sqrt(170000.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v.x) + " " + std::to_string(c.v.y) + " " +
                     std::to_string(c.v.z));
        // The old head and pitch of 9 show that both are written, also for the verticals, where
        // head must become 0 and not stay as it was. The bank of 0.7 can't be told from a
        // direction and must survive.
        zt_Angle a(9, 9, 0.7);
        EXPECT_TRUE(zt_MatrixAdmin::VectorToHeadPitch(a, c.v));
        expectAngle(a, c.h, c.p, 0.7);
    }
}

TEST(MatrixAdminAngles, RoundTripFromAngleToVectorsAndBack) {
    // The pitches stay inside -PI / 2 to PI / 2 and the other angles inside -PI to PI. Beyond
    // that, another triple describes the same pose, such as (h + PI, PI - p, b + PI), and the way
    // back would not return the numbers put in.
    const double angles[][3] = {{0.3, -0.7, 1.1},  {-2.5, 1.2, -0.4}, {3.0, 0.0, 2.0},
                                {0.0, -1.5, -3.0}, {1.0, 1.0, 1.0},   {-0.1, 0.05, 0.0}};
    for (const auto& a : angles) {
        SCOPED_TRACE(std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
                     std::to_string(a[2]));
        zt_MatrixAdmin admin;
        EXPECT_TRUE(admin.setAngle(a[0], a[1], a[2]));
        const zt_Vector d = directionOf(a[0], a[1]);
        expectVector(admin.getVec(), d.x, d.y, d.z);
        // The up vector must be perpendicular to the view and of unit length for every angle, not
        // just for a bank of 0.
        EXPECT_NEAR(dot(admin.getVec(), admin.getUpvec()), 0.0, 1e-12);
        EXPECT_NEAR(admin.getUpvec().length(), 1.0, 1e-12);
        // Re-deriving from the vectors gives the same angle.
        const zt_Angle back = zt_MatrixAdmin::deriveAngle(admin.getVec(), admin.getUpvec());
        expectAngle(back, a[0], a[1], a[2], 1e-9);
        // loAngle re-derives, so on a fresh object it must land on the same angle.
        zt_MatrixAdmin fresh;
        EXPECT_TRUE(fresh.loAngle(zt_Angle(a[0], a[1], a[2])));
        expectAngle(fresh.getAngle(), a[0], a[1], a[2], 1e-9);
        expectConsistent(fresh);
    }
}

TEST(MatrixAdminAngles, BankTiltsTheUpVectorTowardsTheOwnRightSide) {
    zt_MatrixAdmin admin;
    // Facing -z, the own right side is +x, so a bank of 0.5 moves the up vector from (0, 1, 0) to
    // about (0.479, 0.878, 0).
    admin.setAngle(0, 0, 0.5);
    expectVector(admin.getUpvec(), std::sin(0.5), std::cos(0.5), 0);
    // Looking along +x the own right side is +z.
    admin.setAngle(PI / 2, 0, PI / 2);
    expectVector(admin.getUpvec(), 0, 0, 1);
}

TEST(MatrixAdminAngles, GimbalCasesDeriveAnAngleThatReproducesTheVectors) {
    struct Case {
        zt_Vector vec, upvec;
        double h, p, b;
    };
    // Looking straight up or down, head and bank turn about the same line and can't be told apart.
    // The rule is head 0 with the whole turn in the bank. Bank 0 means up = +z when looking up and
    // -z when looking down.
    const std::vector<Case> cases = {
        {{0, 1, 0}, {0, 0, 1}, 0, PI / 2, 0},        {{0, 1, 0}, {1, 0, 0}, 0, PI / 2, PI / 2},
        {{0, 1, 0}, {-1, 0, 0}, 0, PI / 2, -PI / 2}, {{0, 1, 0}, {0, 0, -1}, 0, PI / 2, PI},
        {{0, -1, 0}, {0, 0, -1}, 0, -PI / 2, 0},     {{0, -1, 0}, {1, 0, 0}, 0, -PI / 2, PI / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vec.y) + " up " + std::to_string(c.upvec.x) + " " +
                     std::to_string(c.upvec.z));
        const zt_Angle a = zt_MatrixAdmin::deriveAngle(c.vec, c.upvec);
        expectAngle(a, c.h, c.p, c.b);
        zt_MatrixAdmin admin;
        // The derived angle is only useful if setting it brings back both vectors, so the way back
        // is tested as well.
        admin.setAngle(a);
        expectVector(admin.getVec(), c.vec.x, c.vec.y, c.vec.z);
        expectVector(admin.getUpvec(), c.upvec.x, c.upvec.y, c.upvec.z);
    }
}

// ---- construction, focus and vectors -----------------------------------------

TEST(MatrixAdmin, ANewObjectSitsAtTheOriginLookingDownMinusZ) {
    // The comparisons are exact: a new object holds the plain numbers, with no rounding from sines
    // and cosines.
    const zt_MatrixAdmin admin;
    EXPECT_EQ(admin.getObjectType(), TYPE_BASE);
    EXPECT_EQ(admin.getPosition(), zt_HVector(0, 0, 0, 1));
    EXPECT_EQ(admin.getVec(), zt_HVector(0, 0, -1, 0));
    EXPECT_EQ(admin.getUpvec(), zt_HVector(0, 1, 0, 0));
    expectAngle(admin.getAngle(), 0, 0, 0, 0.0);
    EXPECT_EQ(admin.getMatrix(), zt_OrthoMatrix());
    EXPECT_EQ(admin.getInvMatrix(), zt_OrthoMatrix());
    EXPECT_FALSE(admin.getScaleMode());
    EXPECT_EQ(zt_MatrixAdmin(TYPE_MODEL).getObjectType(), TYPE_MODEL);
}

TEST(MatrixAdmin, FocusLooksAtTheTargetAndDerivesTheUpVector) {
    zt_MatrixAdmin camera;
    // The move has to come first, as the view direction runs from the current position to the
    // target: (0, 0, 0) - (0, 100, 400) = (0, -100, -400).
    EXPECT_TRUE(camera.glMoveTo(0, 100, 400));
    EXPECT_TRUE(camera.glFocus(0, 0, 0));
    // n is about 412.31, so the view is about (0, -0.243, -0.970). The up vector is the
    // perpendicular one that leans forward, (0, 0.970, -0.243).
    const double n = std::sqrt(170000.0);
    expectVector(camera.getVec(), 0, -100 / n, -400 / n);
    expectVector(camera.getUpvec(), 0, 400 / n, -100 / n);
    expectAngle(camera.getAngle(), 0, std::asin(-100 / n), 0);
    EXPECT_NEAR(camera.getAngle().p, -0.245, 5e-4);
    expectConsistent(camera);
}

TEST(MatrixAdmin, FocusKeepsTheBankAndLoFocusTurnsTheTargetIntoTheOwnFrame) {
    zt_MatrixAdmin admin;
    admin.glMoveTo(1, 2, 3);
    admin.setAngle(0, 0, 0.3);
    // From (1, 2, 3) the target lies at (10, 0, 0), which gives head PI / 2 and pitch 0. A
    // direction says nothing about the bank, so 0.3 stays.
    EXPECT_TRUE(admin.glFocus(zt_Vector(11, 2, 3)));
    expectAngle(admin.getAngle(), PI / 2, 0, 0.3);
    expectVector(admin.getVec(), 1, 0, 0);

    // Facing +x, the own right (+x) is world +z, so the object turns round to face +z.
    zt_MatrixAdmin turned;
    turned.setAngle(PI / 2, 0, 0);
    EXPECT_TRUE(turned.loFocus(5, 0, 0));
    expectVector(turned.getVec(), 0, 0, 1);
    expectAngle(turned.getAngle(), PI, 0, 0);
    // Straight ahead changes nothing.
    EXPECT_TRUE(turned.loFocus(0, 0, -2));
    expectVector(turned.getVec(), 0, 0, 1);
}

TEST(MatrixAdmin, VecAndUpvecRederiveTheAngle) {
    zt_MatrixAdmin admin;
    // The up vector is already perpendicular to the new view and must stay exactly (0, 1, 0).
    EXPECT_TRUE(admin.glVec(1, 0, 0));
    expectAngle(admin.getAngle(), PI / 2, 0, 0);
    EXPECT_EQ(admin.getUpvec(), zt_HVector(0, 1, 0, 0));

    zt_MatrixAdmin up;
    EXPECT_TRUE(up.glUpvec(1, 0, 0));
    expectAngle(up.getAngle(), 0, 0, PI / 2);
    // The vector is brought to length 1, so (2, 2, 0) is stored as about (0.707, 0.707, 0),
    // halfway between up and right, which is a bank of PI / 4.
    EXPECT_TRUE(up.glUpvec(2, 2, 0));
    expectVector(up.getUpvec(), std::sqrt(0.5), std::sqrt(0.5), 0);
    expectAngle(up.getAngle(), 0, 0, PI / 4);
    // Nearly parallel but inside the limit is accepted.
    EXPECT_TRUE(up.glUpvec(1e-3, 0, -1));

    // Facing +x, the own +x side is world +z.
    zt_MatrixAdmin local;
    local.setAngle(PI / 2, 0, 0);
    EXPECT_TRUE(local.loUpvec(1, 0, 0));
    expectVector(local.getUpvec(), 0, 0, 1);
    expectAngle(local.getAngle(), PI / 2, 0, PI / 2);
    expectConsistent(local);

    // glVec keeps the up vector even when it ends up parallel.
    zt_MatrixAdmin vertical;
    // glUpvec refuses vectors parallel to the view, but this call succeeds. The angle then is the
    // vertical case with head 0 and bank 0.
    EXPECT_TRUE(vertical.glVec(0, 3, 0));
    expectAngle(vertical.getAngle(), 0, PI / 2, 0);
    EXPECT_EQ(vertical.getUpvec(), zt_HVector(0, 1, 0, 0));
}

TEST(MatrixAdmin, AnglesTurnAbsolutelyOrInTheOwnFrame) {
    zt_MatrixAdmin admin;
    // Two quarter turns add up, where an absolute call would stay at the first. The head is
    // compared by magnitude because rounding may put a half turn at PI or at -PI.
    admin.loAngle(PI / 2, 0, 0);
    admin.loAngle(PI / 2, 0, 0);
    expectVector(admin.getVec(), 0, 0, 1);
    EXPECT_NEAR(std::fabs(admin.getAngle().h), PI, 1e-12);

    zt_MatrixAdmin pitched;
    pitched.setAngle(PI / 2, 0, 0);
    // The pitch goes about the own right axis. About the world x axis a view along +x would not
    // move at all; here it rises to (0.707, 0.707, 0).
    pitched.loAngle(0, PI / 4, 0);
    expectVector(pitched.getVec(), std::sqrt(0.5), std::sqrt(0.5), 0);
    expectAngle(pitched.getAngle(), PI / 2, PI / 4, 0);
    // setAngle replaces the angle and does not add to it, so zeros give back the starting view
    // exactly.
    pitched.setAngle(zt_Angle(0, 0, 0));
    EXPECT_EQ(pitched.getVec(), zt_HVector(0, 0, -1, 0));
}

// ---- movement ----------------------------------------------------------------

TEST(MatrixAdmin, GlMovesInTheParentFrameAndLoMovesInTheTurnedFrame) {
    zt_MatrixAdmin admin;
    admin.setAngle(PI / 2, 0, 0);
    // Own -z is straight ahead, which is world +x at this head, so ten units ahead leads to (10,
    // 0, 0). The gl call below takes the same numbers along world -z.
    EXPECT_TRUE(admin.loTranslate(0, 0, -10));
    expectVector(admin.getPosition(), 10, 0, 0);
    EXPECT_TRUE(admin.glTranslate(0, 0, -10));
    expectVector(admin.getPosition(), 10, 0, -10);
    // Own +y and +x: up and to the right (+z when facing +x).
    EXPECT_TRUE(admin.loTranslate(zt_Vector(2, 3, 0)));
    expectVector(admin.getPosition(), 10, 3, -8);
    // Scale never enters a translation.
    admin.setScale(5);
    // One unit ahead goes from x = 10 to 11; with the factor 5 applied it would be 15.
    admin.loTranslate(0, 0, -1);
    expectVector(admin.getPosition(), 11, 3, -8);
    EXPECT_TRUE(admin.glMoveTo(zt_Vector(-1, -2, -3)));
    expectVector(admin.getPosition(), -1, -2, -3);
    // The position is a point, so w must remain 1; with 0 a matrix would no longer translate it.
    EXPECT_EQ(admin.getPosition().w, 1.0);
    expectConsistent(admin);
}

TEST(MatrixAdmin, GlRotateMovesThePositionOnlyAndWithVecAlsoTurns) {
    zt_MatrixAdmin moved;
    moved.glMoveTo(1, 0, 0);
    // A positive quarter turn about y takes +x to -z. The object is carried along the circle but
    // keeps looking where it looked.
    EXPECT_TRUE(moved.glRotate(zt_Vector(0, 0, 0), AXIS_Y, PI / 2));
    expectVector(moved.getPosition(), 0, 0, -1);
    EXPECT_EQ(moved.getVec(), zt_HVector(0, 0, -1, 0));
    expectAngle(moved.getAngle(), 0, 0, 0);
    expectConsistent(moved);

    zt_MatrixAdmin turned;
    turned.glMoveTo(1, 0, 0);
    // The same turn now applies to the vectors too: the view goes from -z to -x, a head of -PI /
    // 2, while up lies on the axis and stays.
    EXPECT_TRUE(turned.glRotateWithVec(0, 0, 0, AXIS_Y, PI / 2));
    expectVector(turned.getPosition(), 0, 0, -1);
    expectVector(turned.getVec(), -1, 0, 0);
    expectVector(turned.getUpvec(), 0, 1, 0);
    expectAngle(turned.getAngle(), -PI / 2, 0, 0);
    expectConsistent(turned);

    // About an axis line that does not pass through the origin.
    zt_MatrixAdmin offset;
    offset.glMoveTo(3, 0, 0);
    // Seen from the pivot (1, 0, 0) the position is (2, 0, 0); the quarter turn about z makes it
    // (0, 2, 0), and adding the pivot gives (1, 2, 0).
    offset.glRotate(1, 0, 0, AXIS_Z, PI / 2);
    expectVector(offset.getPosition(), 1, 2, 0);
    // An unknown axis leaves the position where it is.
    offset.glRotate(0, 0, 0, 5, 1.0);
    expectVector(offset.getPosition(), 1, 2, 0);
}

TEST(MatrixAdmin, LineRotationsTurnAboutTheDirectionFromAToB) {
    // The vertical line through the origin (the gimbal direction) equals a Y rotation.
    zt_MatrixAdmin vertical;
    vertical.glMoveTo(1, 0, 0);
    EXPECT_TRUE(vertical.glRotate(zt_Vector(0, 0, 0), zt_Vector(0, 1, 0), PI / 2));
    expectVector(vertical.getPosition(), 0, 0, -1);

    // Counter-clockwise seen from B looking towards A.
    zt_MatrixAdmin shifted;
    shifted.glMoveTo(2, 0, 0);
    // From A the position is (1, 0, 0) and the axis points to +z, so it turns to (0, 1, 0), which
    // is (1, 1, 0) in the world. The distance of 5 between A and B does not matter.
    EXPECT_TRUE(shifted.glRotate(1, 0, 0, 1, 0, 5, PI / 2));
    expectVector(shifted.getPosition(), 1, 1, 0);
    // With B on the other side of A the axis is reversed, so the same positive angle undoes the
    // turn before.
    EXPECT_TRUE(shifted.glRotate(1, 0, 0, 1, 0, -5, PI / 2));
    expectVector(shifted.getPosition(), 2, 0, 0);

    // A diagonal line: a third of a turn about (1, 1, 1) cycles the axes.
    zt_MatrixAdmin diagonal;
    diagonal.glMoveTo(1, 0, 0);
    // x goes to y, y to z and z to x. The position (1, 0, 0) thus becomes (0, 1, 0), the view -z
    // becomes -x, and up +y becomes +z.
    EXPECT_TRUE(diagonal.glRotateWithVec(zt_Vector(0, 0, 0), zt_Vector(2, 2, 2), 2 * PI / 3));
    expectVector(diagonal.getPosition(), 0, 1, 0);
    expectVector(diagonal.getVec(), -1, 0, 0);
    expectVector(diagonal.getUpvec(), 0, 0, 1);
    expectConsistent(diagonal);
}

TEST(MatrixAdmin, LocalRotationsPivotInTheTurnedFrameWithAndWithoutScale) {
    // At (5, 0, 0) facing +x; the local point (0, 0, -10) is world (15, 0, 0).
    const auto make = [](double s) {
        // Each case needs an object of its own, since a rotation changes the position from which
        // the next one would start.
        zt_MatrixAdmin a;
        a.glMoveTo(5, 0, 0);
        a.setAngle(PI / 2, 0, 0);
        a.setScale(s);
        return a;
    };
    zt_MatrixAdmin a = make(1);
    // A half turn about x = 15 mirrors the position from 5 to 25. Without the vectors turning, the
    // object still faces +x.
    EXPECT_TRUE(a.loRotate(zt_Vector(0, 0, -10), AXIS_Y, PI));
    expectVector(a.getPosition(), 25, 0, 0, 1e-9);
    expectVector(a.getVec(), 1, 0, 0);

    zt_MatrixAdmin b = make(1);
    EXPECT_TRUE(b.loRotateWithVec(0, 0, -10, AXIS_Y, PI));
    expectVector(b.getPosition(), 25, 0, 0, 1e-9);
    expectVector(b.getVec(), -1, 0, 0);
    expectConsistent(b);

    // loRotate's pivot is in scaled units, loRotateWithVec's in unscaled ones.
    zt_MatrixAdmin c = make(2);
    // With scale 2 the pivot is 20 units ahead at x = 25, so the position goes from 5 to 45. The
    // call on d ignores the scale: pivot 15, result 25.
    c.loRotate(0, 0, -10, AXIS_Y, PI);
    expectVector(c.getPosition(), 45, 0, 0, 1e-9);
    zt_MatrixAdmin d = make(2);
    d.loRotateWithVec(0, 0, -10, AXIS_Y, PI);
    expectVector(d.getPosition(), 25, 0, 0, 1e-9);

    // The line forms: the own vertical line ten units ahead.
    zt_MatrixAdmin e = make(1);
    // The two points differ only in y, so the line is the vertical through world (15, 0, 0) and
    // the result is that of the AXIS_Y form.
    EXPECT_TRUE(e.loRotate(zt_Vector(0, 0, -10), zt_Vector(0, 1, -10), PI));
    expectVector(e.getPosition(), 25, 0, 0, 1e-9);
    expectVector(e.getVec(), 1, 0, 0);
    zt_MatrixAdmin f = make(1);
    // From the line at x = 15 the position is (-10, 0, 0), and a quarter turn about +y makes it
    // (0, 0, 10), which is world (15, 0, 10).
    EXPECT_TRUE(f.loRotateWithVec(0, 0, -10, 0, 1, -10, PI / 2));
    // A quarter turn about the vertical line ahead: the object swings out to its own right
    // (world +z) and then faces its former left.
    expectVector(f.getPosition(), 15, 0, 10, 1e-9);
    expectVector(f.getVec(), 0, 0, -1);
    expectConsistent(f);
}

// ---- scale -------------------------------------------------------------------

TEST(MatrixAdminScale, ScaleEntersOnlyTheFullMatrix) {
    zt_MatrixAdmin admin;
    EXPECT_TRUE(admin.setScale(2));
    EXPECT_TRUE(admin.getScaleMode());
    zt_GeneralMatrix diagonal;
    diagonal.makeScale(2, 2, 2);
    EXPECT_EQ(admin.getMatrix(), diagonal);
    EXPECT_EQ(admin.getBaseMatrix(), zt_OrthoMatrix());
    EXPECT_TRUE(admin.setScale(1));
    EXPECT_FALSE(admin.getScaleMode());
    // A factor within 1e-13 of 1 counts as no scale, while one that is 1e-11 away switches the
    // mode on.
    EXPECT_TRUE(admin.setScale(1 + 1e-13));
    EXPECT_FALSE(admin.getScaleMode());
    EXPECT_TRUE(admin.setScale(1 + 1e-11));
    EXPECT_TRUE(admin.getScaleMode());

    // Effective factor = uniform times axis; applied before the turn and the move.
    zt_MatrixAdmin placed;
    placed.glMoveTo(1, 2, 3);
    placed.setAngle(PI / 2, 0, 0);
    placed.setScale(2);
    placed.setScale(3, AXIS_X);
    // The x factor is 2 * 3 = 6, so (1, 0, 0) becomes (6, 0, 0), turns to (0, 0, 6) and moves to
    // (1, 2, 9). Along z only the uniform 2 counts: (0, 0, -1) ends at (3, 2, 3). Any other order
    // of scale, turn and move gives different numbers.
    expectVector(placed.getMatrix() * zt_HVector(1, 0, 0, 1), 1, 2, 9);
    expectVector(placed.getMatrix() * zt_HVector(0, 0, -1, 1), 3, 2, 3);
    expectMatrix(placed.getInvMatrix() * placed.getMatrix(), zt_OrthoMatrix());
    expectMatrix(placed.getInvBaseMatrix() * placed.getBaseMatrix(), zt_OrthoMatrix());
    // The scale must not be multiplied into the stored position.
    EXPECT_EQ(placed.getPosition(), zt_Vector(1, 2, 3));
}

TEST(MatrixAdminScale, FactorsMultiplyAndUnknownAxesAreIgnored) {
    zt_MatrixAdmin admin;
    EXPECT_TRUE(admin.setScale(1, 2, 4));
    // prdScale multiplies what is stored: y goes 2, 1, 0.5 and then, by the call with three
    // factors, 0.5 * 3 = 1.5.
    EXPECT_TRUE(admin.prdScale(0.5, AXIS_Y));
    EXPECT_TRUE(admin.prdScale(0.5, AXIS_Y));
    EXPECT_DOUBLE_EQ(admin.getScale(AXIS_Y), 0.5);
    EXPECT_TRUE(admin.prdScale(2, 3, 0.25));
    EXPECT_DOUBLE_EQ(admin.getScale(AXIS_X), 2);
    EXPECT_DOUBLE_EQ(admin.getScale(AXIS_Y), 1.5);
    EXPECT_DOUBLE_EQ(admin.getScale(AXIS_Z), 1);
    // The uniform factor is kept apart from the axis factors, so it reads 3 * 3 = 9 while x, y and
    // z are unaffected.
    EXPECT_TRUE(admin.prdScale(3));
    EXPECT_TRUE(admin.prdScale(3));
    EXPECT_DOUBLE_EQ(admin.getScale(), 9);
    // An unknown axis is no error: the call returns true and stores nothing, and reading such an
    // axis gives 0.
    EXPECT_TRUE(admin.setScale(7, 3));
    EXPECT_TRUE(admin.prdScale(7, -1));
    EXPECT_EQ(admin.getScale(3), 0.0);
    EXPECT_DOUBLE_EQ(admin.getScale(AXIS_X), 2);
    // Back to all ones: the mode follows.
    admin.setScale(1);
    // The mode goes off only once the uniform factor and all three axis factors are 1, so both
    // calls are needed.
    admin.setScale(1, 1, 1);
    EXPECT_FALSE(admin.getScaleMode());
}

TEST(MatrixAdminScale, TinyAcceptedFactorsStillHaveAnExactInverse) {
    // Each value passes the 1e-8 test, but their product 1e-14 is singular for the LU test.
    zt_MatrixAdmin admin;
    admin.setAngle(0.3, 0.2, 0.1);
    EXPECT_TRUE(admin.setScale(1e-7));
    EXPECT_TRUE(admin.setScale(1e-7, 1e-7, 1e-7));
    // This makes sure the case is the intended one: an inversion that gives up on singular
    // matrices can't supply the inverse checked below.
    EXPECT_TRUE(admin.getMatrix().isSingular());
    expectMatrix(admin.getInvMatrix() * admin.getMatrix(), zt_OrthoMatrix(), 1e-9);
    expectMatrix(admin.getMatrix() * admin.getInvMatrix(), zt_OrthoMatrix(), 1e-9);
    // The object is at the origin on purpose. The scaled point is of the order of 1e-14, and
    // adding a position near 1 would leave only a digit or two of it in a double.
    const zt_HVector world = admin.getMatrix() * zt_HVector(1, 2, 3, 1);
    expectVector(admin.getInvMatrix() * world, 1, 2, 3, 1e-9);
}

// ---- errors ------------------------------------------------------------------

class MatrixAdminErrors : public QueuedReports {
protected:
    // The object is given a position, turn and scales away from the defaults, so a refused call
    // that resets something is noticed as well. The queue is emptied last so that each test starts
    // without reports.
    void SetUp() override {
        QueuedReports::SetUp();
        admin.glMoveTo(1, 1, 1);
        admin.setAngle(0.4, -0.3, 0.2);
        admin.setScale(1.5);
        admin.setScale(0.5, 2, 3);
        clearReports();
    }

    // GoogleTest builds a new fixture for every test, so changes made to this object in one test
    // don't reach the next.
    zt_MatrixAdmin admin;
};

TEST_F(MatrixAdminErrors, RefusedCallsReportAndLeaveTheObjectUnchanged) {
    // The code tells apart causes or overloads of one method: for setScale 1 is the uniform, 2 the
    // single-axis and 3 the three-factor form, for glUpvec 1 is a zero and 2 a parallel vector.
    // The call is a std::function because some lambdas capture p and can't become plain function
    // pointers.
    struct Case {
        const char* method;
        int code;
        const char* message;
        std::function<bool(zt_MatrixAdmin&)> call;
    };
    // This is the position set in SetUp, so focusing on it leaves no direction to look in. A
    // target 5e-7 away counts as the same point.
    const zt_Vector p(1, 1, 1);
    // Scale limits are near 1e-8: prdScale(6e-9) on the stored 1.5 would give 9e-9. For the up
    // vector the opposite direction is parallel too, hence the factor -3 and the own +z axis in
    // loUpvec.
    const std::vector<Case> cases = {
        {"setScale", 1, "Zero Scale Error.", [](zt_MatrixAdmin& a) { return a.setScale(0); }},
        {"setScale", 1, "Zero Scale Error.", [](zt_MatrixAdmin& a) { return a.setScale(-9e-9); }},
        {"setScale", 2, "Zero Scale Error.",
         [](zt_MatrixAdmin& a) { return a.setScale(0, AXIS_Y); }},
        {"setScale", 3, "Zero Scale Error.", [](zt_MatrixAdmin& a) { return a.setScale(1, 0, 2); }},
        {"prdScale", 1, "Zero Scale Error.", [](zt_MatrixAdmin& a) { return a.prdScale(6e-9); }},
        {"prdScale", 2, "Zero Scale Error.",
         [](zt_MatrixAdmin& a) { return a.prdScale(4e-9, AXIS_X); }},
        {"prdScale", 3, "Zero Scale Error.",
         [](zt_MatrixAdmin& a) { return a.prdScale(1, 1, 3e-9); }},
        {"glFocus", 1, "Zero-Vector Defined.", [p](zt_MatrixAdmin& a) { return a.glFocus(p); }},
        {"glFocus", 1, "Zero-Vector Defined.",
         [](zt_MatrixAdmin& a) { return a.glFocus(1, 1, 1 + 5e-7); }},
        {"loFocus", 1, "Zero-Vector Defined.",
         [](zt_MatrixAdmin& a) { return a.loFocus(0, 0, 0); }},
        {"glVec", 1, "Zero-Vector Defined.", [](zt_MatrixAdmin& a) { return a.glVec(0, 1e-7, 0); }},
        {"glUpvec", 1, "Zero-Vector Defined.",
         [](zt_MatrixAdmin& a) { return a.glUpvec(0, 0, 0); }},
        {"glUpvec", 2, "Up Vector Parallel Error.",
         [](zt_MatrixAdmin& a) { return a.glUpvec(a.getVec() * -3); }},
        {"loUpvec", 1, "UpVector Undefined Error.",
         [](zt_MatrixAdmin& a) { return a.loUpvec(0, 0, 0); }},
        {"loUpvec", 2, "Up Vector Parallel Error.",
         [](zt_MatrixAdmin& a) { return a.loUpvec(0, 0, 2); }},
        {"glRotate", 1, "Zero-Vector Defined.",
         [p](zt_MatrixAdmin& a) { return a.glRotate(p, p, 1); }},
        {"glRotate", 2, "Zero-Vector Defined.",
         [](zt_MatrixAdmin& a) { return a.glRotate(1, 1, 1, 1, 1, 1, 1); }},
        {"loRotate", 1, "Zero-Vector Defined.",
         [p](zt_MatrixAdmin& a) { return a.loRotate(p, p + zt_Vector(1e-7, 0, 0), 1); }},
        {"loRotate", 2, "Zero-Vector Defined.",
         [](zt_MatrixAdmin& a) { return a.loRotate(0, 0, 0, 0, 0, 0, 1); }},
        {"glRotateWithVec", 1, "Zero-Vector Defined.",
         [p](zt_MatrixAdmin& a) { return a.glRotateWithVec(p, p, 1); }},
        {"glRotateWithVec", 2, "Zero-Vector Defined.",
         [](zt_MatrixAdmin& a) { return a.glRotateWithVec(2, 2, 2, 2, 2, 2, 1); }},
        {"loRotateWithVec", 1, "Zero-Vector Defined.",
         [p](zt_MatrixAdmin& a) { return a.loRotateWithVec(p, p, 1); }},
        {"loRotateWithVec", 2, "Zero-Vector Defined.",
         [](zt_MatrixAdmin& a) { return a.loRotateWithVec(3, 0, 0, 3, 0, 0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.code));
        // Taken anew for each case because all cases share the one object; if a refused call did
        // change it, the later cases are still judged on their own.
        const Snapshot before(admin);
        EXPECT_FALSE(c.call(admin));
        expectOnlyReport("zt_MatrixAdmin", c.method, c.code, c.message);
        before.expectSame(admin);
    }
}

TEST_F(MatrixAdminErrors, NearlyParallelUpVectorsAreRefused) {
    zt_MatrixAdmin fresh;
    const Snapshot before(fresh);
    // This vector is about 1e-5 radians off the view and is refused, while 1e-3 was accepted in
    // the test of the vectors, so the limit lies between the two.
    EXPECT_FALSE(fresh.glUpvec(1e-5, 0, -1));
    expectOnlyReport("zt_MatrixAdmin", "glUpvec", 2, "Up Vector Parallel Error.");
    before.expectSame(fresh);
}

TEST_F(MatrixAdminErrors, HeadPitchOfAZeroVectorReportsAndKeepsTheAngle) {
    zt_Angle a(0.1, 0.2, 0.3);
    // A length of 1e-7 counts as zero. Head and pitch must keep their old values here, unlike for
    // a vertical direction, where head is set to 0.
    EXPECT_FALSE(zt_MatrixAdmin::VectorToHeadPitch(a, zt_Vector(1e-7, 0, 0)));
    expectOnlyReport("zt_MatrixAdmin", "VectorToHeadPitch", 1, "Zero Vector Error.");
    expectAngle(a, 0.1, 0.2, 0.3, 0.0);
}

TEST_F(MatrixAdminErrors, SuccessfulCallsFileNothing) {
    // The calls run one after the other on the same object, each starting from the pose the last
    // one left.
    EXPECT_TRUE(admin.glFocus(0, 0, 0));
    EXPECT_TRUE(admin.loFocus(1, 0, 0));
    EXPECT_TRUE(admin.glRotate(0, 0, 0, 0, 1, 0, 0.5));
    EXPECT_TRUE(admin.loRotateWithVec(0, 0, 0, 1, 0, 0, 0.5));
    // Axis 7 does not exist; ignoring it must be as silent as a real success.
    EXPECT_TRUE(admin.setScale(2, 7));
    EXPECT_TRUE(pendingReports().empty());
    // After this mix of turns in both frames the matrix still has to match the stored position and
    // view.
    expectConsistent(admin);
}
