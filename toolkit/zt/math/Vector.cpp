/*
 * Implements tolerant vector comparison, normalising, projection and report printing. Lengths are
 * compared squared against the tolerances, so a root is taken only when the length itself is
 * needed. Only normalize() changes its object.
 */
#include <zt/math/Vector.h>

#include <zt/base/ErrorService.h>

#include <cmath>

namespace {

// Component equality of the ordering operators.
bool nearlyEqual(double a, double b) {
    return std::fabs(a - b) < VECTOR_ZERO_TOLERANCE;
}

} // namespace

void zt_Vector::Print(const char* tag) const {
    reportFormatted("Vector[%s] = (%g, %g, %g)", tag ? tag : "", x, y, z);
}

void zt_Vector::Print() const {
    reportFormatted("Vector = (%g, %g, %g)", x, y, z);
}

double zt_Vector::length() const {
    return std::sqrt(squaredLength());
}

bool zt_Vector::normalize() {
    const double s = squaredLength();
    // Tested before dividing, so a vector shorter than 1e-6 keeps its components.
    if (s < VECTOR_ZERO_TOLERANCE) return false;
    const double d = std::sqrt(s);
    x /= d;
    y /= d;
    z /= d;
    return true;
}

zt_Vector zt_Vector::project(const zt_Vector& b) const {
    const double s = b.squaredLength();
    if (s < VECTOR_PROJECTION_TOLERANCE) return zt_Vector();
    // Dividing by the squared length means b need not be unit: (3,4,0) onto (2,0,0) scales b by
    // 6/4, giving (3,0,0).
    return b * (dot(*this, b) / s);
}

zt_Vector zt_Vector::perpendicular(const zt_Vector& b) const {
    return *this - project(b);
}

bool operator==(const zt_Vector& a, const zt_Vector& b) {
    // An x difference of 1e-9 squares to 1e-18 and counts as equal here, though operator> still
    // orders the pair.
    return (b - a).squaredLength() < VECTOR_ZERO_TOLERANCE;
}

bool operator>(const zt_Vector& a, const zt_Vector& b) {
    if (!nearlyEqual(a.x, b.x)) return a.x > b.x;
    if (!nearlyEqual(a.y, b.y)) return a.y > b.y;
    if (!nearlyEqual(a.z, b.z)) return a.z > b.z;
    return false;
}

bool operator>=(const zt_Vector& a, const zt_Vector& b) {
    if (a > b) return true;
    return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y) && nearlyEqual(a.z, b.z);
}

void zt_HVector::Print(const char* tag) const {
    reportFormatted("HVector(%s) = (%g, %g, %g, %g)", tag ? tag : "", x, y, z, w);
}

void zt_HVector::Print() const {
    reportFormatted("HVector = (%g, %g, %g, %g)", x, y, z, w);
}

bool operator==(const zt_HVector& a, const zt_HVector& b) {
    const double dw = b.w - a.w;
    // The casts select the zt_Vector overload; without them this operator would call itself
    // endlessly.
    return static_cast<const zt_Vector&>(a) == static_cast<const zt_Vector&>(b) &&
           -VECTOR_ZERO_TOLERANCE < dw && dw < VECTOR_ZERO_TOLERANCE;
}
