/*
 * Sets up a light with its own palette as the shape's palette, and range-checks the attenuation
 * index.
 */
#include <zt/scene/Light.h>

#include <cmath>

zt_Light::zt_Light(int kind) : zt_Shape(TYPE_LIGHT), kind(kind), spotCutOff(std::atan(1.0)) {
    setPalette(&palette);
}

zt_Light::~zt_Light() = default;

double zt_Light::getAttenuation(int i) const {
    if (i < LIGHT_ATTENUATION_LINEAR || i > LIGHT_ATTENUATION_CONSTANT) return 0.0;
    return attenuation[i];
}
