/*
 * Compares the toolkit's value types field by field with nonfatal checks, so one call reports each
 * field that is off and the calling test goes on.
 */
#include "Expect.h"

#include <gtest/gtest.h>

namespace zt_test {

void expectVector(const zt_Vector& v, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void expectVector(const zt_FVector& v, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void expectHVector(const zt_HVector& v, double x, double y, double z, double w, double tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

void expectAngle(const zt_Angle& a, double h, double p, double b, double tolerance) {
    EXPECT_NEAR(a.h, h, tolerance);
    EXPECT_NEAR(a.p, p, tolerance);
    EXPECT_NEAR(a.b, b, tolerance);
}

void expectMatrix(const zt_OrthoMatrix& actual, const zt_OrthoMatrix& expected, double tolerance) {
    // The failure message joins row and column: "element 12" is row 1, column 2.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "element " << r << c;
}

void expectColor(const zt_Color& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.getR(), r);
    EXPECT_FLOAT_EQ(c.getG(), g);
    EXPECT_FLOAT_EQ(c.getB(), b);
    EXPECT_FLOAT_EQ(c.getA(), a);
}

void expectColor(const zt_Color* c, float r, float g, float b, float a) {
    // A fatal assertion returns from this helper only. It prevents the null dereference below, but
    // the calling test continues, so the caller must not rely on the pointer afterwards.
    ASSERT_NE(c, nullptr);
    expectColor(*c, r, g, b, a);
}

} // namespace zt_test
