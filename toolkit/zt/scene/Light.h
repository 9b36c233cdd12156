#pragma once
// The shape that makes a model a light source. The light's colours are the light model's
// material and its placement the model's; the shape carries only the kind of light and its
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

    int getLightType() const { return kind; }
    // Coefficient i (zt_LightAttenuation); 0 for any other index.
    double getAttenuation(int i) const;
    double getSpotExponent() const { return spotExponent; }
    // Half-angle of the spot cone, radians.
    double getSpotCutOff() const { return spotCutOff; }

private:
    zt_Palette palette;
    int kind;
    double attenuation[3] = {0.0, 0.0, 1.0};
    double spotExponent = 0.0;
    double spotCutOff;
};
