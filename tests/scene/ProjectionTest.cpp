/*
 * Checks the projection records: the kind and object type each class carries, the default values,
 * and which setters test their input. The zt_Perspective setters return false on a bad value,
 * leave one report and keep the old value, while zt_Frustum and zt_Ortho store whatever they get.
 * The report tests take each expected report off the queue before the next call, so a later empty
 * queue means that nothing further was reported.
 */
#include "support/QueuedReports.h"
#include <zt/base/ErrorService.h>
#include <zt/scene/Projection.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double PI = 3.14159265358979323846;
const double INF = std::numeric_limits<double>::infinity();

class ProjectionReports : public QueuedReports {};

// Compares with EXPECT_EQ, without tolerance, because a box stores its six values and computes
// nothing from them.
void expectBox(const zt_ProjectBox& p, double l, double r, double b, double t, double n, double f) {
    EXPECT_EQ(p.getLeft(), l);
    EXPECT_EQ(p.getRight(), r);
    EXPECT_EQ(p.getBottom(), b);
    EXPECT_EQ(p.getTop(), t);
    EXPECT_EQ(p.getNear(), n);
    EXPECT_EQ(p.getFar(), f);
}

} // namespace

TEST(Projection, DefaultsKindsAndTypes) {
    const zt_ProjectBase none;
    EXPECT_EQ(none.getMode(), PROJ_NONE);
    EXPECT_EQ(none.getObjectType(), TYPE_PROJECTION);

    const zt_Perspective p;
    EXPECT_EQ(p.getMode(), PROJ_PERSPECTIVE);
    EXPECT_EQ(p.getObjectType(), TYPE_PERSPECTIVE);
    // The default opening angle is 40 degrees in radians, 40 * pi / 180.
    EXPECT_DOUBLE_EQ(p.getFovy(), 0.6981317007977318);
    EXPECT_EQ(p.getNear(), 1);
    EXPECT_EQ(p.getFar(), 6000);

    const zt_Frustum f;
    EXPECT_EQ(f.getMode(), PROJ_FRUSTUM);
    EXPECT_EQ(f.getObjectType(), TYPE_FRUSTUM);
    expectBox(f, -10, 10, -10, 10, 1, 6000);

    const zt_Ortho o;
    EXPECT_EQ(o.getMode(), PROJ_ORTHO);
    EXPECT_EQ(o.getObjectType(), TYPE_ORTHO);
    expectBox(o, -500, 500, -500, 500, 0, 10000);
}

TEST(Projection, ModeSetsTheMatchingTypeOnlyForKnownKinds) {
    zt_ProjectBase p;
    p.setMode(PROJ_ORTHO);
    EXPECT_EQ(p.getObjectType(), TYPE_ORTHO);
    p.setMode(7);
    // An unknown kind is stored all the same, so mode and object type can disagree: here mode 7
    // stands beside the TYPE_ORTHO left from before.
    EXPECT_EQ(p.getMode(), 7);
    EXPECT_EQ(p.getObjectType(), TYPE_ORTHO);
    p.setMode(-1);
    EXPECT_EQ(p.getObjectType(), TYPE_ORTHO);
    p.setMode(PROJ_NONE);
    EXPECT_EQ(p.getObjectType(), TYPE_PROJECTION);
}

TEST_F(ProjectionReports, FovyRange) {
    struct Case {
        double fovy;
        bool accepted;
    };
    // The accepted range is above 0 up to and including pi. So 1e-9 and PI pass, while 0, -1 and
    // 3.2, just over pi, are refused, as are NAN and infinity.
    const Case cases[] = {{PI, true},  {1e-9, true}, {0.5, true},  {0, false},
                          {-1, false}, {3.2, false}, {NAN, false}, {INF, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fovy);
        zt_Perspective p;
        // Starts from a value other than the default, so that a refusal is seen to keep the last
        // value and not to reset it.
        p.setFovy(1.0);
        EXPECT_EQ(p.setFovy(k.fovy), k.accepted);
        if (k.accepted) {
            EXPECT_EQ(p.getFovy(), k.fovy);
            EXPECT_TRUE(pendingReports().empty());
        } else {
            EXPECT_EQ(p.getFovy(), 1.0);
            expectOnlyReport("zt_Perspective", "setFovy", 1, "Fovy Angle Error.");
        }
    }
}

TEST_F(ProjectionReports, NearAndFarMustBePositive) {
    zt_Perspective p;
    EXPECT_FALSE(p.setNear(0));
    expectOnlyReport("zt_Perspective", "setNear", 1, "Near Plane Distance Error.");
    EXPECT_FALSE(p.setNear(-2));
    expectOnlyReport("zt_Perspective", "setNear", 1, "Near Plane Distance Error.");
    EXPECT_FALSE(p.setFar(0));
    expectOnlyReport("zt_Perspective", "setFar", 1, "Far Plane Distance Error.");
    EXPECT_FALSE(p.setFar(INF));
    expectOnlyReport("zt_Perspective", "setFar", 1, "Far Plane Distance Error.");
    EXPECT_FALSE(p.setNear(NAN));
    expectOnlyReport("zt_Perspective", "setNear", 1, "Near Plane Distance Error.");
    EXPECT_EQ(p.getNear(), 1);
    EXPECT_EQ(p.getFar(), 6000);
    // Near beyond far is not checked.
    EXPECT_TRUE(p.setNear(7000));
    EXPECT_EQ(p.getNear(), 7000);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(ProjectionReports, ConstructorAndSetAllApplyEachSetterInOrder) {
    const zt_Perspective good(0.5, 2, 300);
    EXPECT_EQ(good.getFovy(), 0.5);
    EXPECT_EQ(good.getNear(), 2);
    EXPECT_EQ(good.getFar(), 300);
    EXPECT_TRUE(pendingReports().empty());

    // A bad argument is refused on its own; the rest start from the defaults or are set.
    const zt_Perspective bad(4.0, 0, 50);
    // 4.0 is more than pi and 0 is not positive, so two reports arrive in the order of the
    // arguments. The valid 50 is still taken.
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].methodName, "setFovy");
    EXPECT_EQ(pendingReports()[1].methodName, "setNear");
    clearReports();
    EXPECT_DOUBLE_EQ(bad.getFovy(), 40 * PI / 180);
    EXPECT_EQ(bad.getNear(), 1);
    EXPECT_EQ(bad.getFar(), 50);

    zt_Perspective p;
    // One bad argument makes the whole call return false, yet 1.2 and 3 have been stored. A false
    // result therefore does not mean that the record is unchanged.
    EXPECT_FALSE(p.setAll(1.2, 3, -1));
    expectOnlyReport("zt_Perspective", "setFar", 1, "Far Plane Distance Error.");
    EXPECT_EQ(p.getFovy(), 1.2);
    EXPECT_EQ(p.getNear(), 3);
    EXPECT_EQ(p.getFar(), 6000);

    zt_Perspective copy(good);
    EXPECT_EQ(copy.getFar(), 300);
    copy = p;
    EXPECT_EQ(copy.getFovy(), 1.2);
    EXPECT_EQ(copy.getObjectType(), TYPE_PERSPECTIVE);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(ProjectionReports, BoxesStoreAnyValueSilently) {
    zt_Ortho o;
    o.setNear(0);
    o.setLeft(5);
    o.setRight(-5);
    o.setFar(-1);
    // Left is greater than right and far lies below near, and both are kept as given.
    expectBox(o, 5, -5, -500, 500, 0, -1);
    o.setAll(1, 2, 3, 4, 5, 6);
    expectBox(o, 1, 2, 3, 4, 5, 6);
    zt_Frustum f(-1, 1, -2, 2, 0.5, 100);
    f.setBottom(-3);
    f.setTop(3);
    // The copy must carry the values changed through single setters, -3 and 3, not those given to
    // the constructor.
    const zt_Frustum g(f);
    expectBox(g, -1, 1, -3, 3, 0.5, 100);
    EXPECT_EQ(g.getObjectType(), TYPE_FRUSTUM);
    zt_Ortho o2;
    o2 = o;
    expectBox(o2, 1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(pendingReports().empty());
}
