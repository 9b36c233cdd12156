/*
 * Holds the values of three kinds of projection, each tagged with a mode and a matching object
 * type. Perspective records pass every value through a checking setter, which reports a bad one
 * and keeps the old, so they hold usable values from construction on. Frustum and ortho records
 * share a box that stores its bounds as given.
 */
#include <zt/scene/Projection.h>

#include <zt/base/ErrorService.h>

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// Infinite distances pass "> 0" but make a projection matrix of NaNs, so they are refused too.
bool positiveDistance(double d) {
    return std::isfinite(d) && d > 0.0;
}

} // namespace

zt_ProjectBase::~zt_ProjectBase() = default;

void zt_ProjectBase::setMode(int newMode) {
    // Indexed by mode, so the order must follow zt_ProjectionMode: 3 picks TYPE_ORTHO, while 7 is
    // stored but never reaches the table.
    static const int32_t TYPES[] = {TYPE_PROJECTION, TYPE_PERSPECTIVE, TYPE_FRUSTUM, TYPE_ORTHO};
    mode = newMode;
    if (newMode >= PROJ_NONE && newMode <= PROJ_ORTHO) setObjectType(TYPES[newMode]);
}

zt_Perspective::zt_Perspective() : fovy(40.0 * PI / 180.0), nearDistance(1.0), farDistance(6000.0) {
    setMode(PROJ_PERSPECTIVE);
}

// The defaults come first so that a refused value has something to fall back on: (0, 2, 100)
// reports the angle and leaves 40 degrees, near 2, far 100.
zt_Perspective::zt_Perspective(double f, double n, double fa) : zt_Perspective() {
    setAll(f, n, fa);
}

zt_Perspective::zt_Perspective(const zt_Perspective& other) : zt_Perspective() {
    *this = other;
}

// Just the three values are taken over; mode and object type stay those of the target.
zt_Perspective& zt_Perspective::operator=(const zt_Perspective& other) {
    setAll(other.fovy, other.nearDistance, other.farDistance);
    return *this;
}

zt_Perspective::~zt_Perspective() = default;

bool zt_Perspective::setFovy(double value) {
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    if (!(value > 0.0 && value <= PI))
        return reportError("zt_Perspective", "setFovy", 1, "Fovy Angle Error.");
    fovy = value;
    return true;
}

bool zt_Perspective::setNear(double value) {
    if (!positiveDistance(value))
        return reportError("zt_Perspective", "setNear", 1, "Near Plane Distance Error.");
    nearDistance = value;
    return true;
}

bool zt_Perspective::setFar(double value) {
    if (!positiveDistance(value))
        return reportError("zt_Perspective", "setFar", 1, "Far Plane Distance Error.");
    farDistance = value;
    return true;
}

bool zt_Perspective::setAll(double f, double n, double fa) {
    // Each setter runs in its own statement, because chaining the calls with && would skip the
    // later ones after a refusal.
    const bool fovySet = setFovy(f);
    const bool nearSet = setNear(n);
    const bool farSet = setFar(fa);
    return fovySet && nearSet && farSet;
}

zt_ProjectBox::zt_ProjectBox(int mode, double l, double r, double b, double t, double n, double f)
    : left(l), right(r), bottom(b), top(t), nearDistance(n), farDistance(f) {
    setMode(mode);
}

zt_ProjectBox::~zt_ProjectBox() = default;

void zt_ProjectBox::setAll(double l, double r, double b, double t, double n, double f) {
    left = l;
    right = r;
    bottom = b;
    top = t;
    nearDistance = n;
    farDistance = f;
}

zt_Frustum::zt_Frustum() : zt_Frustum(-10.0, 10.0, -10.0, 10.0, 1.0, 6000.0) {}

zt_Frustum::zt_Frustum(double l, double r, double b, double t, double n, double f)
    : zt_ProjectBox(PROJ_FRUSTUM, l, r, b, t, n, f) {}

zt_Frustum::~zt_Frustum() = default;

zt_Ortho::zt_Ortho() : zt_Ortho(-500.0, 500.0, -500.0, 500.0, 0.0, 10000.0) {}

zt_Ortho::zt_Ortho(double l, double r, double b, double t, double n, double f)
    : zt_ProjectBox(PROJ_ORTHO, l, r, b, t, n, f) {}

zt_Ortho::~zt_Ortho() = default;
