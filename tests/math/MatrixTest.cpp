/*
 * Checks the 4x4 matrix classes by building transforms from short helper calls and comparing the
 * products, inverses and element access with values worked out by hand or by a separate formula.
 * Matrices act on column vectors, so the translation sits in the fourth column and a vector's
 * fourth element decides whether it is moved. Rigid transforms and general matrices are inverted
 * in separate tests because the two types have their own inverses. The tests at the end use a
 * fixture that captures reports, so that failed calls and printed output can be compared as text.
 */
#include <zt/math/Matrix.h>

#include "support/Expect.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using zt_test::expectHVector;
using zt_test::expectMatrix;

const double PI = 3.14159265358979323846;

using Rows = std::vector<std::vector<double>>;

// Reads exactly four rows of four without checking sizes, so a shorter table would be read out of
// bounds.
zt_GeneralMatrix fromRows(const Rows& rows) {
    zt_GeneralMatrix result;
    for (unsigned r = 0; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            result.m[r][c] = rows[r][c];
    }
    return result;
}

zt_OrthoMatrix rot(double t, int axis) {
    zt_OrthoMatrix m;
    m.makeRot(t, axis);
    return m;
}

zt_OrthoMatrix trans(double x, double y, double z) {
    zt_OrthoMatrix m;
    m.makeTrans(x, y, z);
    return m;
}

zt_OrthoMatrix euler(double h, double p, double b) {
    zt_OrthoMatrix m;
    m.makeEuler(h, p, b);
    return m;
}

// Ry(-h) · Rx(p) · Rz(-b) written out from the textbook axis rotations, independent of makeRot.
zt_GeneralMatrix referenceEuler(double h, double p, double b) {
    // Heading and bank enter negated. Cosine is even, so only the signs of sh and sb change
    // against a plain right-handed turn.
    const double ch = std::cos(-h), sh = std::sin(-h);
    const double cp = std::cos(p), sp = std::sin(p);
    const double cb = std::cos(-b), sb = std::sin(-b);
    const double ry[3][3] = {{ch, 0, sh}, {0, 1, 0}, {-sh, 0, ch}};
    const double rx[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
    const double rz[3][3] = {{cb, -sb, 0}, {sb, cb, 0}, {0, 0, 1}};
    // Must start at zero because the loop below accumulates into it.
    double yx[3][3] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                yx[r][c] += ry[r][k] * rx[k][c];
    // Only the upper 3x3 block is written below. The fourth row and column keep the identity
    // values a default-constructed matrix has, which makes the result comparable with a full 4x4
    // matrix.
    zt_GeneralMatrix result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            result.m[r][c] = 0;
            for (int k = 0; k < 3; ++k)
                result.m[r][c] += yx[r][k] * rz[k][c];
        }
    }
    return result;
}

// A fourth element of 0 marks a direction, which translations leave alone; ORIGIN has 1 and is
// moved by them.
const zt_HVector FORWARD(0, 0, -1, 0);
const zt_HVector UP(0, 1, 0, 0);
const zt_HVector ORIGIN(0, 0, 0, 1);

} // namespace

// ---- rotations and translations ----------------------------------------------

TEST(Matrix, EulerTurnsTheForwardAndUpAxesAsTheConventionSays) {
    expectMatrix(euler(0, 0, 0), zt_OrthoMatrix());
    // Positive heading turns forward (-z) towards +x, positive pitch lifts it towards +y, and
    // positive bank tips up towards +x.
    expectHVector(euler(PI / 2, 0, 0) * FORWARD, 1, 0, 0, 0);
    expectHVector(euler(0, PI / 2, 0) * FORWARD, 0, 1, 0, 0);
    expectHVector(euler(0, 0, PI / 2) * UP, 1, 0, 0, 0);
    expectHVector(euler(-PI / 2, 0, 0) * FORWARD, -1, 0, 0, 0);
    expectHVector(euler(PI, 0, 0) * FORWARD, 0, 0, 1, 0);
}

TEST(Matrix, EulerMatchesTheAxisProductAndTheDirectionFormula) {
    const double angles[][3] = {
        {0.3, -0.7, 1.1}, {-2.5, 1.2, -0.4}, {3.0, 0.0, 2.0}, {0.0, -1.5, 0.0}, {1.0, 1.0, 1.0}};
    for (const auto& a : angles) {
        SCOPED_TRACE(std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
                     std::to_string(a[2]));
        const zt_OrthoMatrix m = euler(a[0], a[1], a[2]);
        expectMatrix(m, referenceEuler(a[0], a[1], a[2]), 1e-15);
        // The overload taking a zt_Angle has to read heading, pitch and bank in the same order as
        // the three-number form.
        zt_Angle angle(a[0], a[1], a[2]);
        zt_OrthoMatrix fromAngle;
        fromAngle.makeEuler(angle);
        EXPECT_EQ(fromAngle, m);
        // Bank is applied first and turns about z, the line forward lies on, so it drops out of
        // the formula. With h = π/2 and p = 0 this gives (1, 0, 0), as in the test above.
        const double h = a[0], p = a[1];
        expectHVector(m * FORWARD, std::sin(h) * std::cos(p), std::sin(p),
                      -std::cos(h) * std::cos(p), 0);
    }
}

TEST(Matrix, AxisRotationsAreRightHandedAndAnUnknownAxisGivesTheIdentity) {
    expectHVector(rot(PI / 2, AXIS_X) * zt_HVector(0, 1, 0, 0), 0, 0, 1, 0);
    expectHVector(rot(PI / 2, AXIS_Y) * zt_HVector(0, 0, 1, 0), 1, 0, 0, 0);
    expectHVector(rot(PI / 2, AXIS_Z) * zt_HVector(1, 0, 0, 0), 0, 1, 0, 0);
    // Starts from a translation so that the identity afterwards proves makeRot overwrote the old
    // contents; merely ignoring the bad axis would leave 1, 2, 3 in the last column.
    zt_OrthoMatrix m = trans(1, 2, 3);
    m.makeRot(1.0, 3);
    EXPECT_EQ(m, zt_OrthoMatrix());
    m.makeRot(1.0, -1);
    EXPECT_EQ(m, zt_OrthoMatrix());
}

TEST(Matrix, TranslationAppliesToPositionsOnlyAndProductsApplyTheRightFactorFirst) {
    // A rotation keeps the origin in place, so T · R must send it to the translation itself
    // whatever the angles are.
    const double angles[][3] = {{0, 0, 0}, {0.4, -1.2, 2.2}, {PI, PI / 2, -PI}};
    for (const auto& a : angles) {
        expectHVector(trans(1, 2, 3) * euler(a[0], a[1], a[2]) * ORIGIN, 1, 2, 3, 1);
    }
    expectHVector(trans(1, 2, 3) * zt_HVector(1, 1, 1, 0), 1, 1, 1, 0);
    // T · R turns first; R · T moves first.
    expectHVector(trans(1, 0, 0) * rot(PI / 2, AXIS_Z) * zt_HVector(1, 0, 0, 1), 1, 1, 0, 1);
    // Here (1, 0, 0) first moves to (2, 0, 0) and then turns to (0, 2, 0); in the line above it
    // turns to (0, 1, 0) and then moves to (1, 1, 0).
    expectHVector(rot(PI / 2, AXIS_Z) * trans(1, 0, 0) * zt_HVector(1, 0, 0, 1), 0, 2, 0, 1);

    zt_OrthoMatrix t;
    t.makeTrans(zt_Vector(-4, 5, 6));
    // A plain vector has no fourth element and is treated as a position: (1 - 4, 1 + 5, 1 + 6) =
    // (-3, 6, 7). The zt_HVector below carries a 0 and stays put.
    zt_Vector position(1, 1, 1);
    position *= t;
    EXPECT_EQ(position, zt_Vector(-3, 6, 7));
    zt_HVector direction(1, 1, 1, 0);
    direction *= t;
    expectHVector(direction, 1, 1, 1, 0);

    zt_OrthoMatrix m = rot(PI / 2, AXIS_Z);
    // The in-place product puts the new factor on the right, so the translation acts first: the
    // origin goes to (1, 0, 0) and is then turned to (0, 1, 0). The opposite order would end at
    // (1, 0, 0).
    m *= trans(1, 0, 0);
    expectHVector(m * ORIGIN, 0, 1, 0, 1);
}

// ---- inverses ----------------------------------------------------------------

TEST(Matrix, RigidInverseMatchesAHandWorkedMatrixAndUndoesTheTransform) {
    // T(1, 2, 3) · Rz(π/2): the inverse is Rz(-π/2) · T(-1, -2, -3).
    const zt_OrthoMatrix m = trans(1, 2, 3) * rot(PI / 2, AXIS_Z);
    // The last column is the negated translation turned back: Rz(-π/2) takes (-1, -2, -3) to (-2,
    // 1, -3).
    const zt_GeneralMatrix expected =
        fromRows({{0, 1, 0, -2}, {-1, 0, 0, 1}, {0, 0, 1, -3}, {0, 0, 0, 1}});
    expectMatrix(m.getInverse(), expected);

    const zt_OrthoMatrix turned = trans(1, 2, 3) * rot(0.5, AXIS_Y);
    expectMatrix(turned.getInverse() * turned, zt_OrthoMatrix());
    expectMatrix(turned * turned.getInverse(), zt_OrthoMatrix());
    zt_OrthoMatrix inPlace = turned;
    inPlace.inverse();
    EXPECT_EQ(inPlace, turned.getInverse());

    const zt_OrthoMatrix general = trans(-7, 0.5, 12) * euler(2.0, -0.6, 0.9);
    expectMatrix(general.getInverse() * general, zt_OrthoMatrix());
}

TEST(Matrix, GeneralInverseOfHandWorkedMatrices) {
    struct Case {
        const char* name;
        Rows matrix;
        Rows inverse;
    };
    const double e = 1e-10;
    // Each inverse can be checked by solving the rows. In "scaled and moved" the first row says x'
    // = -3y + 5, so y = -x'/3 + 5/3, which is the second row of the inverse. The sevenths in
    // "block" come from its determinant, 4 · 4 - 3 · 3 = 7.
    const std::vector<Case> cases = {
        {"scale",
         {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 1}},
         {{0.5, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 0.125, 0}, {0, 0, 0, 1}}},
        // A zero on the diagonal: only row exchanges make it decomposable.
        {"permuted",
         {{2, 0, 0, 1}, {0, 0, 3, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}},
         {{0.5, 0, 0, -0.5}, {0, 0, 1, 0}, {0, 1.0 / 3, 0, 0}, {0, 0, 0, 1}}},
        {"block",
         {{4, 3, 0, 0}, {3, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{4.0 / 7, -3.0 / 7, 0, 0}, {-3.0 / 7, 4.0 / 7, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        // A tiny leading element: without pivoting the result loses most of its digits.
        {"tiny pivot",
         {{e, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
         {{1 / (e - 1), -1 / (e - 1), 0, 0},
          {-1 / (e - 1), e / (e - 1), 0, 0},
          {0, 0, 1, 0},
          {0, 0, 0, 1}}},
        {"scaled and moved",
         {{0, -3, 0, 5}, {2, 0, 0, -1}, {0, 0, 0.5, 2}, {0, 0, 0, 1}},
         {{0, 0.5, 0, 0.5}, {-1.0 / 3, 0, 0, 5.0 / 3}, {0, 0, 2, -4}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_GeneralMatrix m = fromRows(c.matrix);
        EXPECT_TRUE(m.isRegular());
        EXPECT_FALSE(m.isSingular());
        // getInverse is called first and must leave m as it was, since inverse() then starts from
        // the same m and overwrites it.
        const zt_GeneralMatrix copy = m.getInverse();
        expectMatrix(copy, fromRows(c.inverse));
        EXPECT_TRUE(m.inverse());
        expectMatrix(m, fromRows(c.inverse));
    }
}

TEST(Matrix, GeneralInverseOfADenseMatrixGivesTheIdentityBothWays) {
    const zt_GeneralMatrix m =
        fromRows({{3, -1, 2, 7}, {0.5, 4, -2, 1}, {-6, 1, 1, 0}, {2, 2, -3, 9}});
    // No inverse is written out here; multiplying from both sides checks it instead. Inverting
    // twice adds up the rounding of two passes, hence the explicit 1e-11 in the last comparison.
    const zt_GeneralMatrix inv = m.getInverse();
    expectMatrix(m * inv, zt_OrthoMatrix());
    expectMatrix(inv * m, zt_OrthoMatrix());
    // The inverse of the inverse is the matrix again.
    expectMatrix(inv.getInverse(), m, 1e-11);
}

TEST(Matrix, SingularMatricesAreRefusedAndLeftUnchanged) {
    struct Case {
        const char* name;
        Rows matrix;
    };
    // Singularity is judged with a threshold: the 1e-13 row counts as zero although the exact
    // determinant is not. In "zero scale" no row is zero, but the first column is, so no row
    // exchange can supply a pivot.
    const std::vector<Case> cases = {
        {"zero row", {{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"row below the limit", {{1, 0, 0, 0}, {0, 1e-13, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"equal rows", {{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"dependent rows", {{1, 2, 0, 0}, {2, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"zero scale", {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_GeneralMatrix m = fromRows(c.matrix);
        EXPECT_TRUE(m.isSingular());
        EXPECT_FALSE(m.isRegular());
        EXPECT_FALSE(m.inverse());
        // A tolerance of 0.0 demands the exact input values, so a failed inversion may not leave
        // half-decomposed numbers behind.
        expectMatrix(m, fromRows(c.matrix), 0.0);
        // getInverse has no way to signal failure and hands back the matrix itself, so callers who
        // need to know must ask isSingular or use the result of inverse().
        expectMatrix(m.getInverse(), fromRows(c.matrix), 0.0);
    }
}

TEST(Matrix, TheGeneralInverseStaysGeneralThroughProducts) {
    zt_GeneralMatrix scale;
    scale.makeScale(zt_Vector(2, 2, 2));
    // An ortho factor times a general one is general, so inverse() is the LU one.
    zt_GeneralMatrix product = trans(1, 0, 0) * scale;
    // The product maps x to 2x + 1, so its inverse maps 1 to (1 - 1) / 2 = 0.
    EXPECT_TRUE(product.inverse());
    expectHVector(product * zt_HVector(1, 0, 0, 1), 0, 0, 0, 1);
    zt_GeneralMatrix assigned;
    // Assigning a rigid matrix copies its values into a general one, which can then take a scale.
    // The scale acts first: y = 1 becomes 2, then 5; the other order would give 8.
    assigned = trans(0, 3, 0);
    assigned *= scale;
    expectHVector(assigned * zt_HVector(0, 1, 0, 1), 0, 5, 0, 1);
}

// ---- elements, arithmetic, comparison ----------------------------------------

TEST(Matrix, RowsAndColumnsKeepTheFourthElementForPlainVectors) {
    zt_OrthoMatrix m = trans(7, 8, 9);
    // With a plain vector the fourth element of the row survives, here the 7 from the translation.
    // A zt_HVector replaces it too.
    EXPECT_TRUE(m.setRow(0, zt_Vector(1, 2, 3)));
    expectHVector(m.getRow(0), 1, 2, 3, 7);
    EXPECT_TRUE(m.setRow(1, zt_HVector(4, 5, 6, 0.5)));
    expectHVector(m.getRow(1), 4, 5, 6, 0.5);
    EXPECT_TRUE(m.setCol(2, zt_Vector(-1, -2, -3)));
    expectHVector(m.getCol(2), -1, -2, -3, 0);
    EXPECT_TRUE(m.setCol(3, zt_HVector(0, 0, 0, 2)));
    expectHVector(m.getCol(3), 0, 0, 0, 2);
    EXPECT_TRUE(m.set(3, 0, 11));
    EXPECT_EQ(m[3][0], 11);
    m[3][1] = 12;
    EXPECT_EQ(m.m[3][1], 12);
    const zt_OrthoMatrix& constant = m;
    EXPECT_EQ(constant[1][0], 4);
    // The bottom row was altered above as well, so this shows that init restores the whole matrix
    // and not just the upper part.
    m.init();
    EXPECT_EQ(m, zt_OrthoMatrix());
}

TEST(Matrix, ArithmeticTransposeAndComparisonTolerance) {
    const zt_GeneralMatrix a =
        fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 1}});
    zt_GeneralMatrix id;
    expectMatrix(a + id, fromRows({{2, 2, 3, 4}, {5, 7, 7, 8}, {9, 10, 12, 12}, {0, 0, 0, 2}}));
    expectMatrix(a - a, fromRows({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
    zt_GeneralMatrix sum = a;
    sum += a;
    sum -= id;
    // 7 + 7 - 0 = 14 off the diagonal, and 1 + 1 - 1 = 1 in the corner where the identity counts.
    EXPECT_EQ(sum.m[1][2], 14);
    EXPECT_EQ(sum.m[3][3], 1);

    zt_GeneralMatrix t = a;
    t.transpose();
    expectMatrix(t, fromRows({{1, 5, 9, 0}, {2, 6, 10, 0}, {3, 7, 11, 0}, {4, 8, 12, 1}}), 0.0);

    // Equality allows a small difference per element, somewhere between 1e-13 and 1e-11. EXPECT_EQ
    // on matrices in the other tests is therefore not a bitwise comparison.
    zt_OrthoMatrix near;
    near.m[2][1] = 1e-13;
    EXPECT_TRUE(near == zt_OrthoMatrix());
    near.m[2][1] = 1e-11;
    EXPECT_TRUE(near != zt_OrthoMatrix());
}

class MatrixReports : public QueuedReports {};

TEST_F(MatrixReports, IndexErrorsAreReportedAndChangeNothing) {
    const zt_OrthoMatrix original = trans(1, 2, 3) * rot(0.3, AXIS_X);
    zt_OrthoMatrix m = original;
    // Lambdas without captures convert to the plain function pointer, which lets one loop drive
    // different methods and overloads. The code tells overloads apart: 1 for zt_Vector, 2 for
    // zt_HVector.
    struct Case {
        const char* cls;
        const char* method;
        int code;
        bool (*call)(zt_OrthoMatrix&);
    };
    // Indices are unsigned, so -1 wraps to the largest value and is caught by the same upper bound
    // as 4. The value 9 does not occur in the original matrix, so a stray write would show up in
    // the comparison.
    const std::vector<Case> cases = {
        {"zt_OrthoMatrix", "set", 1, [](zt_OrthoMatrix& x) { return x.set(4, 0, 9.0); }},
        {"zt_OrthoMatrix", "set", 1, [](zt_OrthoMatrix& x) { return x.set(0, 4, 9.0); }},
        {"zt_OrthoMatrix", "set", 1,
         [](zt_OrthoMatrix& x) { return x.set(static_cast<unsigned>(-1), 0, 9.0); }},
        {"zt_OrthoMatrix", "setRow", 1,
         [](zt_OrthoMatrix& x) { return x.setRow(4, zt_Vector(9, 9, 9)); }},
        {"zt_OrthoMatrix", "setRow", 2,
         [](zt_OrthoMatrix& x) { return x.setRow(4, zt_HVector(9, 9, 9, 9)); }},
        {"zt_OrthoMatrix", "setCol", 1,
         [](zt_OrthoMatrix& x) { return x.setCol(17, zt_Vector(9, 9, 9)); }},
        {"zt_OrthoMatrix", "setCol", 2,
         [](zt_OrthoMatrix& x) { return x.setCol(4, zt_HVector(9, 9, 9, 9)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.code));
        EXPECT_FALSE(c.call(m));
        expectOnlyReport(c.cls, c.method, c.code, "ID Error");
        EXPECT_EQ(m, original);
    }
}

TEST_F(MatrixReports, GettersReportUnderTheShortClassNameAndAnswerTheUnitPosition) {
    const zt_OrthoMatrix m = trans(1, 2, 3);
    // A bad index yields (0, 0, 0, 1), a usable position, so only the report tells the caller that
    // something went wrong. The getters spell the class name zt_OrthMatrix in it, unlike the
    // setters, and code that matches report text depends on that.
    expectHVector(m.getCol(7), 0, 0, 0, 1, 0.0);
    expectOnlyReport("zt_OrthMatrix", "getCol", 1, "ID Error");
    expectHVector(m.getRow(4), 0, 0, 0, 1, 0.0);
    expectOnlyReport("zt_OrthMatrix", "getRow", 1, "ID Error");
}

TEST_F(MatrixReports, PrintWritesAHeaderAndFourRowLines) {
    // The values probe the format: six decimals, right-aligned, with a minus sign using up
    // padding. 1234.567890 is wider than the column and pushes the line out instead of being cut.
    const zt_OrthoMatrix m = trans(1.5, -2, 1234.5678901);
    m.Print();
    const std::vector<std::string> plain = {
        "Matrix = ",
        "\t|   1.000000   0.000000   0.000000   1.500000 |",
        "\t|   0.000000   1.000000   0.000000  -2.000000 |",
        "\t|   0.000000   0.000000   1.000000 1234.567890 |",
        "\t|   0.000000   0.000000   0.000000   1.000000 |",
    };
    EXPECT_EQ(takeMessages(), plain);
    zt_GeneralMatrix().Print("view");
    const std::vector<std::string> tagged = takeMessages();
    // Five lines also show that the earlier takeMessages call emptied the queue. ASSERT stops the
    // test here if the count is wrong, because the indexing below would run past the end.
    ASSERT_EQ(tagged.size(), 5u);
    EXPECT_EQ(tagged[0], "Matrix[view] = ");
    EXPECT_EQ(tagged[4], "\t|   0.000000   0.000000   0.000000   1.000000 |");
}
