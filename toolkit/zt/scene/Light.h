#pragma once
// The shape that makes a model a light source. The light's colours are the light model's
// material and its placement the model's (a spot's cone points along the model's global
// direction, set with glFocus or glVec); the shape carries only the kind of light and its
// attenuation and spot parameters.

#include <zt/shape/Shape.h>

enum zt_LightType : int {
    // Shines along the light model's global direction from infinitely far.
    LIGHT_PARALLEL = 0,
    // Sits at the light model's global position and shines every way.
    LIGHT_POINT = 1,
    // A point light limited to a cone along the light model's global direction.
    LIGHT_SPOT = 2,
};

// Indices of the attenuation coefficients.
enum zt_LightAttenuation : int {
    LIGHT_ATTENUATION_LINEAR = 0,
    LIGHT_ATTENUATION_QUADRATIC = 1,
    LIGHT_ATTENUATION_CONSTANT = 2,
};

class zt_Light : public zt_Shape {
public:
    // kind is a zt_LightType; no attenuation (constant 1), spot exponent 0, cut-off pi/4.
    explicit zt_Light(int kind);
    virtual ~zt_Light();
    // The shape's palette pointer must stay on the light's own palette.
    zt_Light(const zt_Light&) = delete;
    zt_Light& operator=(const zt_Light&) = delete;

    // Greatest spot exponent GL takes.
    static constexpr double LIGHT_MAX_SPOT_EXPONENT = 128.0;

    int getLightType() const { return kind; }
    // Coefficient i (zt_LightAttenuation); 0 for any other index.
    double getAttenuation(int i) const;
    // Sets coefficient i: a point or spot light at distance d is dimmed by
    // 1 / (constant + linear d + quadratic d^2), d in world units; parallel lights are not.
    // Reports (class "zt_Light", method "setAttenuation") and keeps the light for an index that
    // is not a zt_LightAttenuation (code 1 "Index Range Error") or a negative or non-finite value
    // (code 2 "Attenuation Range Error").
    bool setAttenuation(int i, double value);
    double getSpotExponent() const { return spotExponent; }
    // How a spot light falls off from its axis: cos(angle to the axis) to this power, 0 (even)
    // ... LIGHT_MAX_SPOT_EXPONENT. Reports (class "zt_Light", method "setSpotExponent") code 1
    // "Exponent Range Error" and keeps the light otherwise.
    bool setSpotExponent(double exponent);
    // Half-angle of the spot cone, radians.
    double getSpotCutOff() const { return spotCutOff; }
    // Sets the half-angle of a spot light's cone, 0 ... pi/2 radians; outside the cone it gives
    // no light. Reports (class "zt_Light", method "setSpotCutOff") code 1 "Cut Off Range Error"
    // and keeps the light otherwise.
    bool setSpotCutOff(double radians);

private:
    zt_Palette palette;
    int kind;
    double attenuation[3] = {0.0, 0.0, 1.0};
    double spotExponent = 0.0;
    double spotCutOff;
};
