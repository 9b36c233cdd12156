#include <zt/scene/Light.h>

#include <zt/base/ErrorService.h>

#include <cmath>

zt_Light::zt_Light(int kind) : zt_Shape(TYPE_LIGHT), kind(kind), spotCutOff(std::atan(1.0)) {
    setPalette(&palette);
}

zt_Light::~zt_Light() = default;

double zt_Light::getAttenuation(int i) const {
    if (i < LIGHT_ATTENUATION_LINEAR || i > LIGHT_ATTENUATION_CONSTANT) return 0.0;
    return attenuation[i];
}

bool zt_Light::setAttenuation(int i, double value) {
    if (i < LIGHT_ATTENUATION_LINEAR || i > LIGHT_ATTENUATION_CONSTANT)
        return reportError("zt_Light", "setAttenuation", 1, "Index Range Error");
    // GL refuses negative coefficients and would keep the old ones without a word.
    if (!std::isfinite(value) || value < 0.0)
        return reportError("zt_Light", "setAttenuation", 2, "Attenuation Range Error");
    attenuation[i] = value;
    return true;
}

bool zt_Light::setSpotExponent(double exponent) {
    // Written so that NaN fails too.
    if (!(exponent >= 0.0 && exponent <= LIGHT_MAX_SPOT_EXPONENT))
        return reportError("zt_Light", "setSpotExponent", 1, "Exponent Range Error");
    spotExponent = exponent;
    return true;
}

bool zt_Light::setSpotCutOff(double radians) {
    // GL takes 0 to 90 degrees, and 180 for no cone at all, which is a point light.
    if (!(radians >= 0.0 && radians <= std::acos(0.0)))
        return reportError("zt_Light", "setSpotCutOff", 1, "Cut Off Range Error");
    spotCutOff = radians;
    return true;
}
