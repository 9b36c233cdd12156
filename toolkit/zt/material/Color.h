#pragma once
// RGBA colour of the toolkit: point and line colours of models, scene background and fog,
// the four colours of a material, light colours. Every component stays within 0..1.

#include <zt/base/BaseObject.h>

// A component is accepted when it lies within 0..1 widened by this tolerance on both sides.
constexpr float ZT_COLOR_TOLERANCE = 0.0001f;

class zt_Color : public zt_BaseObject {
public:
    // (0.2, 0.2, 0.2, 1).
    zt_Color();
    // (r, g, b, 1) through init; out-of-range components leave (0.2, 0.2, 0.2, 1).
    zt_Color(double r, double g, double b);
    zt_Color(const zt_Color& other);
    zt_Color& operator=(const zt_Color& other);
    virtual ~zt_Color();

    // (0, 0, 0, 1).
    void init();
    // Components are narrowed to float first (float arguments therefore pass unchanged); when any
    // is out of range the colour is left as it was and "Color Value Error," is reported.
    bool init(double r, double g, double b, double a);

    // Replace one component through init.
    bool setR(double x) { return init(x, g, b, a); }
    bool setG(double x) { return init(r, x, b, a); }
    bool setB(double x) { return init(r, g, x, a); }
    bool setA(double x) { return init(r, g, b, x); }

    float getR() const { return r; }
    float getG() const { return g; }
    float getB() const { return b; }
    float getA() const { return a; }

    // Every component differs by less than the tolerance.
    bool operator==(const zt_Color& other) const;
    bool operator!=(const zt_Color& other) const { return !(*this == other); }

private:
    float r, g, b, a;
};
