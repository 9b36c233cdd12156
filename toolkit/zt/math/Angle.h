#pragma once
// Orientation as a head/pitch/bank triple in radians, and the axis selector of rotation and
// scale calls. The rotation of (h, p, b) is Ry(-h) · Rx(p) · Rz(-b) (see zt_OrthoMatrix).

// Axis selector; rotation and scale calls take it as an int and ignore other values.
enum zt_Axis : int {
    AXIS_X = 0,
    AXIS_Y = 1,
    AXIS_Z = 2,
};

// Head turns towards +x, pitch raises towards +y, bank tilts the up vector towards own +x.
struct zt_Angle {
    double h = 0.0;
    double p = 0.0;
    double b = 0.0;

    zt_Angle() = default;
    zt_Angle(double h, double p, double b) : h(h), p(p), b(b) {}

    // Assigns head, pitch and bank, radians.
    void set(double nh, double np, double nb) {
        h = nh;
        p = np;
        b = nb;
    }
    // Files "Angle = (h, p, b)" with the error service (zt_Angle::Print, code 1).
    void Print() const;
    // Files "Angle(tag) = (h, p, b)\n" with six decimals (zt_Angle::Print, code 2).
    void Print(const char* tag) const;
};
