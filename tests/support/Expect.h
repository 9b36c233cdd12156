#pragma once
// Expectations on the toolkit's value types, each with one stated tolerance, so that every test
// compares vectors, matrices, angles and colours alike.

#include <zt/material/Color.h>
#include <zt/math/Angle.h>
#include <zt/math/Matrix.h>
#include <zt/math/Vector.h>

namespace zt_test {

// Doubles from a chain of a few operations on values up to a few hundred agree to well within
// this; a wrong formula, a float in between or a lost term misses it by far.
constexpr double VECTOR_TOLERANCE = 1e-12;
// Floats (vertex arrays and normals) carry about seven digits.
constexpr double FVECTOR_TOLERANCE = 1e-6;

// Each coordinate within `tolerance` of (x, y, z); pass 0 for exact values.
void expectVector(const zt_Vector& v, double x, double y, double z,
                  double tolerance = VECTOR_TOLERANCE);
void expectVector(const zt_FVector& v, double x, double y, double z,
                  double tolerance = FVECTOR_TOLERANCE);
void expectHVector(const zt_HVector& v, double x, double y, double z, double w,
                   double tolerance = VECTOR_TOLERANCE);
// Head, pitch and bank in radians.
void expectAngle(const zt_Angle& a, double h, double p, double b,
                 double tolerance = VECTOR_TOLERANCE);
// Every element of the 4 x 4 matrices.
void expectMatrix(const zt_OrthoMatrix& actual, const zt_OrthoMatrix& expected,
                  double tolerance = VECTOR_TOLERANCE);

// Colour channels are floats set from the same float values: equal within four units in the
// last place (EXPECT_FLOAT_EQ). The pointer form fails on a null colour.
void expectColor(const zt_Color& c, float r, float g, float b, float a = 1.0f);
void expectColor(const zt_Color* c, float r, float g, float b, float a = 1.0f);

} // namespace zt_test
