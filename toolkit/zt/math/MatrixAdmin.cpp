/*
 * Keeps a position, an orientation and a scale, and rebuilds the translation-times-rotation matrix
 * when they change. Orientation is stored twice, as the angle triple and as the pair vec and
 * upvec. setAngle() fills the vectors from the triple; the other orientation calls write the
 * vectors and let updateFromVectors() derive the triple, so code that changes one form must bring
 * the other along. Scale stays out of the base matrix and is multiplied in by getMatrix(), which
 * keeps the base rigid and its cheap inverse valid. Calls that reject their input report it before
 * changing any state.
 */
#include <zt/math/MatrixAdmin.h>

#include <zt/base/ErrorService.h>

#include <cmath>

namespace {

const char* const ADMIN_CLASS = "zt_MatrixAdmin";
const char* const ZERO_SCALE = "Zero Scale Error.";
const char* const ZERO_VECTOR_DEFINED = "Zero-Vector Defined.";

// Below this a component of a unit vector counts as zero in the head and bank formulas.
constexpr double ANGLE_COMPONENT_TOLERANCE = 1e-8;
constexpr double HALF_PI = 1.57079632679489661923;

// atan2(a, b) with the axis cases fixed: when b is nearly zero the result is 0 or ±π/2.
double angleOf(double a, double b) {
    // Besides keeping rounding residue from deciding the angle, this settles the sign of zero.
    // atan2(0.0, -0.0) is π, so a direction straight up, where -d.z is -0.0, would otherwise get
    // head π instead of 0.
    if (std::fabs(b) < ANGLE_COMPONENT_TOLERANCE) {
        if (std::fabs(a) < ANGLE_COMPONENT_TOLERANCE) return 0.0;
        return a > 0.0 ? HALF_PI : -HALF_PI;
    }
    return std::atan2(a, b);
}

zt_OrthoMatrix rotation(const zt_Angle& a) {
    zt_OrthoMatrix r;
    r.makeEuler(a);
    return r;
}

zt_OrthoMatrix translation(const zt_Vector& v) {
    zt_OrthoMatrix t;
    t.makeTrans(v);
    return t;
}

// T(o) · Rot(t, axis) · T(-o): rotation about the axis line through o.
zt_OrthoMatrix axisRotation(const zt_Vector& o, int axis, double t) {
    zt_OrthoMatrix r;
    r.makeRot(t, axis);
    return translation(o) * r * translation(-o);
}

// Rotation by t about the line through a with direction b - a; the caller ensures b != a.
zt_OrthoMatrix lineRotation(const zt_Vector& a, const zt_Vector& b, double t) {
    zt_Angle along;
    zt_MatrixAdmin::VectorToHeadPitch(along, b - a);
    // With A = Ry(-h) · Rx(p), turned is A · Rz(-t) and back becomes the inverse of A. A carries
    // -z onto the line's direction, and Rz(-t) is a turn by t about -z, so the product turns
    // right-handed by t about the line. For a = (0, 0, 0) and b = (0, 0, -1) both angles are 0 and
    // plain Rz(-t) remains.
    zt_OrthoMatrix turned = rotation(zt_Angle(along.h, along.p, t));
    zt_OrthoMatrix back = rotation(zt_Angle(along.h, along.p, 0.0));
    back.inverse();
    return translation(a) * turned * back * translation(-a);
}

zt_HVector direction(const zt_Vector& v) {
    // w = 0 keeps a matrix's translation from shifting the vector.
    return zt_HVector(v, 0.0);
}

bool parallel(const zt_Vector& u, const zt_Vector& v) {
    // The absolute value makes opposite directions count as parallel too. Both vectors must have
    // unit length for the dot product to be a cosine.
    return std::fabs(dot(u, v)) > MATRIXADMIN_PARALLEL_LIMIT;
}

bool tooSmall(double s) {
    // Only the magnitude counts, so negative factors, which mirror, can pass.
    return std::fabs(s) < MATRIXADMIN_MIN_SCALE;
}

} // namespace

// Deriving the angle and the base matrix at once makes them agree with the initial vectors before
// any setter runs.
zt_MatrixAdmin::zt_MatrixAdmin(int32_t type) : zt_BaseObject(type) {
    updateFromVectors();
}

// ---- queries -----------------------------------------------------------------

double zt_MatrixAdmin::getScale(int axis) const {
    // Returns the axis factor alone; the overall scale is not included.
    switch (axis) {
    case AXIS_X:
        return xScale;
    case AXIS_Y:
        return yScale;
    case AXIS_Z:
        return zScale;
    default:
        return 0.0;
    }
}

zt_OrthoMatrix zt_MatrixAdmin::getInvBaseMatrix() const {
    return baseMatrix.getInverse();
}

zt_GeneralMatrix zt_MatrixAdmin::getMatrix() const {
    zt_GeneralMatrix result(baseMatrix);
    if (scaleMode) {
        zt_GeneralMatrix s;
        // The result is T · R · S, so points are scaled along the object's own axes before they
        // are turned and moved. With xScale 3 and scale 2 the x factor is 6.
        s.makeScale(xScale * scale, yScale * scale, zScale * scale);
        result *= s;
    }
    return result;
}

zt_GeneralMatrix zt_MatrixAdmin::getInvMatrix() const {
    zt_GeneralMatrix result = getMatrix();
    if (result.inverse()) return result;
    // Two accepted factors can multiply to a scale the LU test calls singular (1e-7 · 1e-7);
    // the inverse of S then T·R is still exact in closed form.
    zt_GeneralMatrix inverseScale;
    inverseScale.makeScale(1.0 / (xScale * scale), 1.0 / (yScale * scale), 1.0 / (zScale * scale));
    return inverseScale * zt_GeneralMatrix(getInvBaseMatrix());
}

// ---- position ----------------------------------------------------------------

bool zt_MatrixAdmin::glMoveTo(const zt_Vector& p) {
    position.set(p);
    updateBaseMatrix();
    return true;
}

bool zt_MatrixAdmin::glMoveTo(double x, double y, double z) {
    return glMoveTo(zt_Vector(x, y, z));
}

bool zt_MatrixAdmin::glTranslate(const zt_Vector& v) {
    position.set(position + v);
    updateBaseMatrix();
    return true;
}

bool zt_MatrixAdmin::glTranslate(double x, double y, double z) {
    return glTranslate(zt_Vector(x, y, z));
}

bool zt_MatrixAdmin::loTranslate(const zt_Vector& v) {
    // The offset is turned into the outer frame but not scaled. With head π/2 and no pitch or
    // bank, (0, 0, -1) moves the position by (1, 0, 0).
    position.set(position + rotation(angle) * direction(v));
    updateBaseMatrix();
    return true;
}

bool zt_MatrixAdmin::loTranslate(double x, double y, double z) {
    return loTranslate(zt_Vector(x, y, z));
}

// ---- orientation -------------------------------------------------------------

bool zt_MatrixAdmin::setAngle(const zt_Angle& a) {
    // The triple is stored as given: a head of 7 stays 7, whereas deriving it from the vectors
    // would fold it to about 0.717. In the object's own frame -z is forward and +y is up.
    angle = a;
    const zt_OrthoMatrix r = rotation(angle);
    vec = r * zt_HVector(0.0, 0.0, -1.0, 0.0);
    upvec = r * zt_HVector(0.0, 1.0, 0.0, 0.0);
    updateBaseMatrix();
    return true;
}

bool zt_MatrixAdmin::setAngle(double h, double p, double b) {
    return setAngle(zt_Angle(h, p, b));
}

bool zt_MatrixAdmin::loAngle(const zt_Angle& a) {
    // Angle triples cannot be added component by component. The new turn is applied to the own
    // axes first and the current orientation after it, and the triple is then read back from the
    // two vectors.
    const zt_OrthoMatrix local = rotation(a);
    const zt_OrthoMatrix current = rotation(angle);
    vec = current * (local * zt_HVector(0.0, 0.0, -1.0, 0.0));
    upvec = current * (local * zt_HVector(0.0, 1.0, 0.0, 0.0));
    updateFromVectors();
    return true;
}

bool zt_MatrixAdmin::loAngle(double h, double p, double b) {
    return loAngle(zt_Angle(h, p, b));
}

bool zt_MatrixAdmin::glVec(const zt_Vector& v) {
    zt_Vector d(v);
    if (!d.normalize()) return reportError(ADMIN_CLASS, "glVec", 1, ZERO_VECTOR_DEFINED);
    // upvec stays as it was and need not be perpendicular to the new direction; deriveAngle()
    // takes the bank from the part of it that lies across vec.
    vec = direction(d);
    updateFromVectors();
    return true;
}

bool zt_MatrixAdmin::glVec(double x, double y, double z) {
    return glVec(zt_Vector(x, y, z));
}

bool zt_MatrixAdmin::glUpvec(const zt_Vector& u) {
    zt_Vector d(u);
    if (!d.normalize()) return reportError(ADMIN_CLASS, "glUpvec", 1, ZERO_VECTOR_DEFINED);
    // An up vector along vec has no part across it and would leave the bank undetermined, so it is
    // refused. The normalisation above must come first, as parallel() expects unit vectors.
    if (parallel(d, vec))
        return reportError(ADMIN_CLASS, "glUpvec", 2, "Up Vector Parallel Error.");
    upvec = direction(d);
    updateFromVectors();
    return true;
}

bool zt_MatrixAdmin::glUpvec(double x, double y, double z) {
    return glUpvec(zt_Vector(x, y, z));
}

bool zt_MatrixAdmin::loUpvec(const zt_Vector& u) {
    // u is given in the object's own axes and has to be turned before it can be compared with vec.
    // A zero u stays zero under the rotation, so the test below catches it.
    zt_Vector d = rotation(angle) * direction(u);
    if (!d.normalize()) return reportError(ADMIN_CLASS, "loUpvec", 1, "UpVector Undefined Error.");
    if (parallel(d, vec))
        return reportError(ADMIN_CLASS, "loUpvec", 2, "Up Vector Parallel Error.");
    upvec = direction(d);
    updateFromVectors();
    return true;
}

bool zt_MatrixAdmin::loUpvec(double x, double y, double z) {
    return loUpvec(zt_Vector(x, y, z));
}

bool zt_MatrixAdmin::glFocus(const zt_Vector& p) {
    const zt_Vector d = p - position;
    if (d.isZero()) return reportError(ADMIN_CLASS, "glFocus", 1, ZERO_VECTOR_DEFINED);
    // d can have any length, because VectorToHeadPitch() normalises its own copy.
    focusAlong(d);
    return true;
}

bool zt_MatrixAdmin::glFocus(double x, double y, double z) {
    return glFocus(zt_Vector(x, y, z));
}

bool zt_MatrixAdmin::loFocus(const zt_Vector& p) {
    if (p.isZero()) return reportError(ADMIN_CLASS, "loFocus", 1, ZERO_VECTOR_DEFINED);
    // p is an offset from the object in its own axes, so neither the position nor the scale
    // enters.
    zt_Vector d = rotation(angle) * direction(p);
    if (!d.normalize()) return reportError(ADMIN_CLASS, "loFocus", 2, "Vector Undefined Error.");
    focusAlong(d);
    return true;
}

bool zt_MatrixAdmin::loFocus(double x, double y, double z) {
    return loFocus(zt_Vector(x, y, z));
}

void zt_MatrixAdmin::focusAlong(const zt_Vector& d) {
    // Only head and pitch are replaced. The old bank stays in angle and goes into the rebuilt
    // upvec, so aiming at a point keeps the tilt.
    VectorToHeadPitch(angle, d);
    const zt_OrthoMatrix r = rotation(angle);
    vec = r * zt_HVector(0.0, 0.0, -1.0, 0.0);
    upvec = r * zt_HVector(0.0, 1.0, 0.0, 0.0);
    updateFromVectors();
}

// ---- rotation ----------------------------------------------------------------

void zt_MatrixAdmin::applyRotation(const zt_OrthoMatrix& q, bool withVec) {
    position = q * zt_HVector(position, 1.0);
    position.makePosition();
    // Without withVec the position orbits while the object keeps facing the same way. With it,
    // direction() drops w so that the pivot translation inside q does not leak into the vectors.
    if (withVec) {
        vec = q * direction(vec);
        upvec = q * direction(upvec);
        updateFromVectors();
    } else {
        updateBaseMatrix();
    }
}

bool zt_MatrixAdmin::glRotate(const zt_Vector& o, int axis, double t) {
    // For an unknown axis the middle rotation is the identity, so the position stays put up to
    // rounding and the call still returns true.
    applyRotation(axisRotation(o, axis, t), false);
    return true;
}

bool zt_MatrixAdmin::glRotate(double ox, double oy, double oz, int axis, double t) {
    return glRotate(zt_Vector(ox, oy, oz), axis, t);
}

bool zt_MatrixAdmin::glRotate(const zt_Vector& a, const zt_Vector& b, double t) {
    if ((b - a).isZero()) return reportError(ADMIN_CLASS, "glRotate", 1, ZERO_VECTOR_DEFINED);
    applyRotation(lineRotation(a, b, t), false);
    return true;
}

bool zt_MatrixAdmin::glRotate(double ax, double ay, double az, double bx, double by, double bz,
                              double t) {
    const zt_Vector a(ax, ay, az), b(bx, by, bz);
    // Tested here too so that the report carries this overload's code 2; the forwarded call would
    // report code 1.
    if ((b - a).isZero()) return reportError(ADMIN_CLASS, "glRotate", 2, ZERO_VECTOR_DEFINED);
    return glRotate(a, b, t);
}

bool zt_MatrixAdmin::loRotate(const zt_Vector& o, int axis, double t) {
    // Takes the position into own coordinates, turns it about the axis there and brings it back.
    // The scale is part of the matrix, so with scale 2 and axis factors of 1 a pivot o = (1, 0, 0)
    // lies 2 units from the position.
    applyRotation(getMatrix() * axisRotation(o, axis, t) * getInvMatrix(), false);
    return true;
}

bool zt_MatrixAdmin::loRotate(double ox, double oy, double oz, int axis, double t) {
    return loRotate(zt_Vector(ox, oy, oz), axis, t);
}

bool zt_MatrixAdmin::loRotate(const zt_Vector& a, const zt_Vector& b, double t) {
    if ((b - a).isZero()) return reportError(ADMIN_CLASS, "loRotate", 1, ZERO_VECTOR_DEFINED);
    applyRotation(getMatrix() * lineRotation(a, b, t) * getInvBaseMatrix(), false);
    return true;
}

bool zt_MatrixAdmin::loRotate(double ax, double ay, double az, double bx, double by, double bz,
                              double t) {
    const zt_Vector a(ax, ay, az), b(bx, by, bz);
    if ((b - a).isZero()) return reportError(ADMIN_CLASS, "loRotate", 2, ZERO_VECTOR_DEFINED);
    return loRotate(a, b, t);
}

bool zt_MatrixAdmin::glRotateWithVec(const zt_Vector& o, int axis, double t) {
    applyRotation(axisRotation(o, axis, t), true);
    return true;
}

bool zt_MatrixAdmin::glRotateWithVec(double ox, double oy, double oz, int axis, double t) {
    return glRotateWithVec(zt_Vector(ox, oy, oz), axis, t);
}

bool zt_MatrixAdmin::glRotateWithVec(const zt_Vector& a, const zt_Vector& b, double t) {
    if ((b - a).isZero())
        return reportError(ADMIN_CLASS, "glRotateWithVec", 1, ZERO_VECTOR_DEFINED);
    applyRotation(lineRotation(a, b, t), true);
    return true;
}

bool zt_MatrixAdmin::glRotateWithVec(double ax, double ay, double az, double bx, double by,
                                     double bz, double t) {
    const zt_Vector a(ax, ay, az), b(bx, by, bz);
    if ((b - a).isZero())
        return reportError(ADMIN_CLASS, "glRotateWithVec", 2, ZERO_VECTOR_DEFINED);
    return glRotateWithVec(a, b, t);
}

bool zt_MatrixAdmin::loRotateWithVec(const zt_Vector& o, int axis, double t) {
    // The base matrix on both sides means pivot offsets are in unscaled units. It also keeps the
    // combined transform rigid, so vec and upvec keep their length when turned.
    applyRotation(baseMatrix * axisRotation(o, axis, t) * getInvBaseMatrix(), true);
    return true;
}

bool zt_MatrixAdmin::loRotateWithVec(double ox, double oy, double oz, int axis, double t) {
    return loRotateWithVec(zt_Vector(ox, oy, oz), axis, t);
}

bool zt_MatrixAdmin::loRotateWithVec(const zt_Vector& a, const zt_Vector& b, double t) {
    if ((b - a).isZero())
        return reportError(ADMIN_CLASS, "loRotateWithVec", 1, ZERO_VECTOR_DEFINED);
    applyRotation(baseMatrix * lineRotation(a, b, t) * getInvBaseMatrix(), true);
    return true;
}

bool zt_MatrixAdmin::loRotateWithVec(double ax, double ay, double az, double bx, double by,
                                     double bz, double t) {
    const zt_Vector a(ax, ay, az), b(bx, by, bz);
    if ((b - a).isZero())
        return reportError(ADMIN_CLASS, "loRotateWithVec", 2, ZERO_VECTOR_DEFINED);
    return loRotateWithVec(a, b, t);
}

// ---- scale -------------------------------------------------------------------

bool zt_MatrixAdmin::setScale(double s) {
    if (tooSmall(s)) return reportError(ADMIN_CLASS, "setScale", 1, ZERO_SCALE);
    scale = s;
    updateScaleMode();
    return true;
}

bool zt_MatrixAdmin::setScale(double s, int axis) {
    // s is tested before the axis is looked at, so a tiny s fails even for an unknown axis. An
    // accepted s with an unknown axis changes nothing and returns true.
    if (tooSmall(s)) return reportError(ADMIN_CLASS, "setScale", 2, ZERO_SCALE);
    switch (axis) {
    case AXIS_X:
        xScale = s;
        break;
    case AXIS_Y:
        yScale = s;
        break;
    case AXIS_Z:
        zScale = s;
        break;
    default:
        break;
    }
    updateScaleMode();
    return true;
}

bool zt_MatrixAdmin::setScale(double x, double y, double z) {
    // Testing all three before storing the first keeps a rejected call from leaving a half-updated
    // scale.
    if (tooSmall(x) || tooSmall(y) || tooSmall(z))
        return reportError(ADMIN_CLASS, "setScale", 3, ZERO_SCALE);
    xScale = x;
    yScale = y;
    zScale = z;
    updateScaleMode();
    return true;
}

bool zt_MatrixAdmin::prdScale(double s) {
    // The limit applies to the resulting scale, not to s: 0.001 on a scale of 1000 is judged as 1.
    if (tooSmall(s * scale)) return reportError(ADMIN_CLASS, "prdScale", 1, ZERO_SCALE);
    scale *= s;
    updateScaleMode();
    return true;
}

bool zt_MatrixAdmin::prdScale(double s, int axis) {
    double* factor = nullptr;
    switch (axis) {
    case AXIS_X:
        factor = &xScale;
        break;
    case AXIS_Y:
        factor = &yScale;
        break;
    case AXIS_Z:
        factor = &zScale;
        break;
    default:
        break;
    }
    // A null factor means an unknown axis: nothing is tested or changed, and the call returns
    // true.
    if (factor) {
        if (tooSmall(s * *factor)) return reportError(ADMIN_CLASS, "prdScale", 2, ZERO_SCALE);
        *factor *= s;
    }
    updateScaleMode();
    return true;
}

bool zt_MatrixAdmin::prdScale(double x, double y, double z) {
    if (tooSmall(x * xScale) || tooSmall(y * yScale) || tooSmall(z * zScale))
        return reportError(ADMIN_CLASS, "prdScale", 3, ZERO_SCALE);
    xScale *= x;
    yScale *= y;
    zScale *= z;
    updateScaleMode();
    return true;
}

void zt_MatrixAdmin::updateScaleMode() {
    // Each factor is compared on its own. Scale 2 with axis factors of 0.5 still counts as scaling
    // although the products are 1, and getMatrix() then multiplies by an identity.
    const auto isOne = [](double s) { return std::fabs(s - 1.0) < 1e-12; };
    scaleMode = !(isOne(scale) && isOne(xScale) && isOne(yScale) && isOne(zScale));
    updateBaseMatrix();
}

// ---- angle derivation --------------------------------------------------------

bool zt_MatrixAdmin::VectorToHeadPitch(zt_Angle& a, const zt_Vector& v) {
    // A failure leaves a untouched, and success leaves a.b untouched; deriveAngle() relies on the
    // first and focusAlong() on the second.
    zt_Vector d(v);
    if (!d.normalize())
        return reportError(ADMIN_CLASS, "VectorToHeadPitch", 1, "Zero Vector Error.");
    // Keeps asin inside its domain whatever the rounding of the normalisation.
    a.p = std::asin(std::fmax(-1.0, std::fmin(1.0, d.y)));
    // A forward direction is (sin h · cos p, sin p, -cos h · cos p), so y gives the pitch, and x
    // with -z the head. (1, 0, -1) yields pitch 0 and head π/4.
    a.h = angleOf(d.x, -d.z);
    return true;
}

zt_Angle zt_MatrixAdmin::deriveAngle(const zt_Vector& v, const zt_Vector& u,
                                     const zt_Angle& fallback) {
    // Should v be zero, the head and pitch of fallback stay in use.
    zt_Angle result = fallback;
    VectorToHeadPitch(result, v);
    zt_OrthoMatrix unpitch, unhead;
    unpitch.makeRot(-result.p, AXIS_X);
    unhead.makeRot(result.h, AXIS_Y);
    // Undoing the head and then the pitch leaves the up vector turned by the bank alone, (sin b,
    // cos b, 0). For v = (0, 0, -1) and u = (1, 0, 0) there is nothing to undo and the bank is
    // π/2. When u runs along v, x and y both nearly vanish and angleOf() gives bank 0.
    const zt_HVector local = unpitch * (unhead * direction(u));
    // The up vector's tilt in the plane facing the direction.
    result.b = angleOf(local.x, local.y);
    return result;
}

void zt_MatrixAdmin::updateBaseMatrix() {
    // makeTrans() resets the whole matrix, so it must come first. Multiplying the rotation on the
    // right turns points before they are moved.
    baseMatrix.makeTrans(position);
    baseMatrix *= rotation(angle);
}

void zt_MatrixAdmin::updateFromVectors() {
    // Callers must have set vec and upvec already. The vectors are only read here, so an upvec
    // that is not perpendicular to vec stays that way, while the matrix built from the angle is
    // still a pure rotation.
    angle = deriveAngle(vec, upvec, angle);
    updateBaseMatrix();
}
