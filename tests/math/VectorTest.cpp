/*
 * Checks the arithmetic, comparison, conversion and printing of the zt vector types against
 * results worked out by hand. The tables hold inputs next to expected answers and loop over them;
 * the other tests call the operators directly. Much of it pins down tolerances, which differ
 * between normalizing, equality, ordering and projection, so changing one limit should break only
 * the tests that use it. The zt_HVector tests also call through zt_Vector references, to prove
 * that the fourth component w follows along. The printing test reads its output back from the
 * report queue of its fixture.
 */
#include <zt/math/Vector.h>

#include "support/Expect.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using zt_test::expectVector;

} // namespace

// The limit applies to the squared length and is inclusive at 1e-12. Below it normalize() returns
// false and leaves the components alone; otherwise it divides by the length, so (3, 0, -4) with
// length 5 becomes (0.6, 0, -0.8).
TEST(Vector, NormalizeRefusesVectorsBelowTheZeroToleranceAndKeepsThem) {
    struct Case {
        zt_Vector input;
        bool ok;
        zt_Vector expected;
    };
    const std::vector<Case> cases = {
        {{1e-7, 0, 0}, false, {1e-7, 0, 0}}, // squared length 1e-14
        {{0, 0, 0}, false, {0, 0, 0}},
        {{0, -7e-7, 7e-7}, false, {0, -7e-7, 7e-7}}, // squared length 9.8e-13
        {{1e-6, 0, 0}, true, {1, 0, 0}},             // squared length exactly at the limit
        {{3, 0, -4}, true, {0.6, 0, -0.8}},
        {{0, -2e6, 0}, true, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        zt_Vector v = c.input;
        // normalize() changes v in place, so the failure message prints the untouched input from
        // the table.
        EXPECT_EQ(v.normalize(), c.ok) << c.input.x << " " << c.input.y << " " << c.input.z;
        expectVector(v, c.expected.x, c.expected.y, c.expected.z);
    }
}

// The squared distance is held against 1e-12: 5e-7 on all three axes adds up to 7.5e-13 and is
// equal, while 2e-6 on one axis gives 4e-12 and is not.
TEST(Vector, EqualityUsesTheSquaredDistanceSoNeighboursWithinOneMillionthAreEqual) {
    const zt_Vector origin;
    EXPECT_TRUE(origin == zt_Vector(5e-7, 0, 0));
    EXPECT_TRUE(origin == zt_Vector(5e-7, 5e-7, 5e-7)); // squared distance 7.5e-13
    EXPECT_FALSE(origin == zt_Vector(2e-6, 0, 0));
    EXPECT_TRUE(origin != zt_Vector(0, 0, -2e-6));
    EXPECT_FALSE(origin != zt_Vector(0, -5e-7, 0));
}

// The first component that differs by more than the tolerance decides. If none does, >= and <=
// both hold and > and < both fail.
TEST(Vector, OrderingIsLexicographicWithAPerComponentTolerance) {
    struct Case {
        zt_Vector a, b;
        bool greater, greaterEqual, less, lessEqual;
    };
    const std::vector<Case> cases = {
        // z differs by 1e-13: the components count as equal.
        {{1, 2, 3}, {1, 2, 3 - 1e-13}, false, true, false, true},
        {{1, 2, 3}, {1, 2, 3}, false, true, false, true},
        {{1, 2, 3}, {1, 2, 4}, false, false, true, true},
        {{2, 0, 0}, {1, 9, 9}, true, true, false, false},
        // x equal within the tolerance, so y decides although x is larger.
        {{1 + 1e-13, 1, 0}, {1, 2, 0}, false, false, true, true},
        // A 1e-6 difference is equal for == but decides the ordering.
        {{0, 0, 1e-6}, {0, 0, 0}, true, true, false, false},
    };
    for (const Case& c : cases) {
        // std::to_string prints six decimals, so the row with 1 + 1e-13 shows up in the trace as
        // 1.000000.
        SCOPED_TRACE(std::to_string(c.a.x) + "," + std::to_string(c.a.y) + "," +
                     std::to_string(c.a.z));
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a >= c.b, c.greaterEqual);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a <= c.b, c.lessEqual);
    }
}

TEST(Vector, ProjectionAndPerpendicularPart) {
    const zt_Vector v(3, 4, 5);
    // The dot product 8 over the target's squared length 4 gives a factor of 2, hence (0, 4, 0).
    // The target's own length cancels out, and the perpendicular part is what remains of v.
    expectVector(v.project({0, 2, 0}), 0, 4, 0);
    expectVector(v.perpendicular({0, 2, 0}), 3, 0, 5);
    expectVector(v.project({1, 1, 0}), 3.5, 3.5, 0);
    // Targets with a squared length below 1e-8 give the zero vector.
    expectVector(v.project({1e-5, 0, 0}), 0, 0, 0);
    // With a zero projection nothing is subtracted, so the perpendicular part is v itself.
    expectVector(v.perpendicular({1e-5, 0, 0}), 3, 4, 5);
}

TEST(Vector, ArithmeticDotAndCross) {
    expectVector(cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1);
    expectVector(cross({0, 1, 0}, {1, 0, 0}), 0, 0, -1);
    expectVector(cross({1, 2, 3}, {4, 5, 6}), -3, 6, -3);
    EXPECT_DOUBLE_EQ(dot({1, 2, 3}, {4, -5, 6}), 12);
    EXPECT_DOUBLE_EQ(zt_Vector(2, 3, 6).length(), 7);

    zt_Vector v(1, 2, 3);
    // The steps run (2, 3, 4), (2, 3, 0), (4, 6, 0) and end at (1, 1.5, 0).
    v += {1, 1, 1};
    v -= {0, 0, 4};
    v *= 2;
    v /= 4;
    expectVector(v, 1, 1.5, 0);
    expectVector(-(2 * zt_Vector(1, -2, 3) - zt_Vector(1, 1, 1) / 2), -1.5, 4.5, -5.5);
    // Division by zero is not guarded.
    EXPECT_TRUE(std::isinf((zt_Vector(1, 0, 0) / 0.0).x));
}

TEST(Vector, FloatVectorsWidenAndNarrow) {
    // These values are exact in binary, so widening them to double loses nothing.
    const zt_FVector f(0.5f, -1.25f, 3.0f);
    const zt_Vector wide(f);
    expectVector(wide, 0.5, -1.25, 3.0);
    zt_Vector assigned;
    assigned = f;
    expectVector(assigned, 0.5, -1.25, 3.0);

    zt_FVector narrow;
    EXPECT_EQ(narrow.x, 0.0f);
    // 0.1 has no exact binary form; narrowing must round it to the same float as the literal 0.1f.
    narrow = zt_Vector(0.1, 2.0, -3.0);
    EXPECT_EQ(narrow.x, 0.1f);
    EXPECT_EQ(narrow.y, 2.0f);
    EXPECT_EQ(narrow.z, -3.0f);
}

TEST(HVector, AssignmentAndSetMakeAPositionThroughTheBaseInterfaceToo) {
    // Starting with w at 0 shows that assigning a plain vector really sets w to 1.
    zt_HVector h(zt_Vector(1, 2, 3), 0.0);
    h = zt_Vector(4, 5, 6);
    EXPECT_EQ(h.w, 1.0);
    expectVector(h, 4, 5, 6);

    h.makeDirection();
    // These calls go through the base type, so w can only change if set() and init() are virtual.
    zt_Vector& base = h;
    base.set(7, 8, 9);
    EXPECT_EQ(h.w, 1.0);
    // w is cleared again so that the 1.0 read below must come from init().
    h.setW(0.0);
    base.init();
    expectVector(h, 0, 0, 0);
    EXPECT_EQ(h.getW(), 1.0);

    h.set(zt_Vector(1, 1, 1), 0.0);
    EXPECT_EQ(h.w, 0.0);
    h.set(zt_Vector(2, 2, 2));
    EXPECT_EQ(h.w, 1.0);
    h.set(1, 2, 3, 0.25);
    EXPECT_EQ(h.w, 0.25);
    expectVector(h.getVector(), 1, 2, 3);

    // Copying between zt_HVectors keeps w; destruction through the base is safe.
    zt_HVector copy;
    copy = h;
    EXPECT_EQ(copy.w, 0.25);
    std::unique_ptr<zt_Vector> owned = std::make_unique<zt_HVector>(1, 2, 3, 0);
    owned.reset();
}

// w has a much tighter tolerance than the position: a difference of 1e-13 passes and 1e-11 fails,
// while 5e-7 in z is still equal.
TEST(HVector, EqualityAlsoComparesWAndTheFourComponentDotIncludesIt) {
    const zt_HVector a(1, 2, 3, 1);
    EXPECT_TRUE(a == zt_HVector(1, 2, 3 + 5e-7, 1 + 1e-13));
    EXPECT_FALSE(a == zt_HVector(1, 2, 3, 1 + 1e-11));
    EXPECT_TRUE(a != zt_HVector(1, 2, 3, 0));
    // Compared as plain vectors, w does not count.
    EXPECT_TRUE(static_cast<const zt_Vector&>(a) == zt_HVector(1, 2, 3, 0));

    // 1 + 2 + 3 gives 6, and w adds 1 * 2 to make 8.
    EXPECT_DOUBLE_EQ(dot4(a, zt_HVector(1, 1, 1, 2)), 8);
    EXPECT_DOUBLE_EQ(dot(a, zt_HVector(1, 1, 1, 2)), 6);
}

class VectorPrint : public QueuedReports {};

TEST_F(VectorPrint, PlainAndHomogeneousFormsBracketTheTagDifferently) {
    const zt_Vector v(1, 2.5, -3);
    const zt_HVector h(0.125, 1e-7, 4, 0);
    v.Print();
    v.Print("pos");
    h.Print();
    h.Print("dir");
    // Printing through the base reference must still give the HVector form with w, which needs a
    // virtual Print().
    const zt_Vector& viaBase = h;
    viaBase.Print();
    const std::vector<std::string> expected = {
        "Vector = (1, 2.5, -3)",          "Vector[pos] = (1, 2.5, -3)",
        "HVector = (0.125, 1e-07, 4, 0)", "HVector(dir) = (0.125, 1e-07, 4, 0)",
        "HVector = (0.125, 1e-07, 4, 0)",
    };
    EXPECT_EQ(takeMessages(), expected);
}
