/*
 * Holds four float components that change together or not at all: construction from values,
 * copying and the single-component setters pass through the checking init, which stores only when
 * all four are in range. Accepted values are not clamped, so 1.00005 stays slightly above 1.
 */
#include <zt/material/Color.h>

#include <zt/base/ErrorService.h>

#include <cfloat>
#include <cmath>

namespace {

// Narrowing a double beyond the float range is undefined, so such a value is refused first.
bool narrowInUnitRange(double value, float& out) {
    // The negated comparison also refuses NaN.
    if (!(std::fabs(value) <= FLT_MAX)) return false;
    out = static_cast<float>(value);
    return out >= -ZT_COLOR_TOLERANCE && out <= 1.0f + ZT_COLOR_TOLERANCE;
}

bool near(float x, float y) {
    return std::fabs(x - y) < ZT_COLOR_TOLERANCE;
}

} // namespace

zt_Color::zt_Color() : zt_BaseObject(TYPE_COLOR), r(0.2f), g(0.2f), b(0.2f), a(1.0f) {}

zt_Color::zt_Color(double red, double green, double blue) : zt_Color() {
    init(red, green, blue, 1.0);
}

// Starts from the default colour, then takes only the components; they passed init once and so
// pass again unchanged.
zt_Color::zt_Color(const zt_Color& other) : zt_Color() {
    init(other.r, other.g, other.b, other.a);
}

zt_Color& zt_Color::operator=(const zt_Color& other) {
    init(other.r, other.g, other.b, other.a);
    return *this;
}

zt_Color::~zt_Color() = default;

void zt_Color::init() {
    r = 0.0f;
    g = 0.0f;
    b = 0.0f;
    a = 1.0f;
}

bool zt_Color::init(double red, double green, double blue, double alpha) {
    float fr, fg, fb, fa;
    if (!narrowInUnitRange(red, fr) || !narrowInUnitRange(green, fg) ||
        !narrowInUnitRange(blue, fb) || !narrowInUnitRange(alpha, fa))
        return reportError("zt_Color", "init", 1, "Color Value Error,");
    r = fr;
    g = fg;
    b = fb;
    a = fa;
    return true;
}

bool zt_Color::operator==(const zt_Color& other) const {
    return near(r, other.r) && near(g, other.g) && near(b, other.b) && near(a, other.a);
}
