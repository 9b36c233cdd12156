#pragma once
// The value types that carry every coordinate: zt_Vector (three doubles), zt_HVector (plus a
// homogeneous w for 4x4 matrices) and zt_FVector (packed floats for vertex arrays).

// Squared length below which a vector counts as zero; also the equality and ordering tolerance.
constexpr double VECTOR_ZERO_TOLERANCE = 1e-12;
// Squared length of a projection target below which the projection is the zero vector.
constexpr double VECTOR_PROJECTION_TOLERANCE = 1e-8;

class zt_Vector;

// Three floats laid out as OpenGL expects them in vertex arrays.
struct zt_FVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    zt_FVector() = default;
    zt_FVector(float x, float y, float z) : x(x), y(y), z(z) {}
    // Each double is narrowed to float.
    zt_FVector& operator=(const zt_Vector& v);
};

// A position, direction or offset with double components.
class zt_Vector {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    zt_Vector() = default;
    zt_Vector(double x, double y, double z) : x(x), y(y), z(z) {}
    zt_Vector(const zt_FVector& f) : x(f.x), y(f.y), z(f.z) {}
    zt_Vector(const zt_Vector&) = default;
    zt_Vector& operator=(const zt_Vector&) = default;
    zt_Vector& operator=(const zt_FVector& f) {
        x = f.x;
        y = f.y;
        z = f.z;
        return *this;
    }
    virtual ~zt_Vector() = default;

    // Assigns the three components (a zt_HVector also becomes a position, w = 1).
    virtual void set(double nx, double ny, double nz) {
        x = nx;
        y = ny;
        z = nz;
    }
    // Sets the components to 0 (a zt_HVector also gets w = 1).
    virtual void init() { set(0.0, 0.0, 0.0); }
    // Writes "Vector[tag] = (x, y, z)" as a message-only report.
    virtual void Print(const char* tag) const;
    // Writes "Vector = (x, y, z)" as a message-only report.
    virtual void Print() const;

    zt_Vector& operator+=(const zt_Vector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    zt_Vector& operator-=(const zt_Vector& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    zt_Vector& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // No check for s = 0: the result is then IEEE infinity or NaN.
    zt_Vector& operator/=(double s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    double squaredLength() const { return x * x + y * y + z * z; }
    double length() const;
    // True when the squared length is below VECTOR_ZERO_TOLERANCE.
    bool isZero() const { return squaredLength() < VECTOR_ZERO_TOLERANCE; }
    // Scales to unit length; a zero vector is left as it is and false returned.
    bool normalize();
    // The projection onto b; the zero vector when b is (nearly) zero.
    zt_Vector project(const zt_Vector& b) const;
    // This vector minus its projection onto b.
    zt_Vector perpendicular(const zt_Vector& b) const;
};

inline zt_FVector& zt_FVector::operator=(const zt_Vector& v) {
    x = static_cast<float>(v.x);
    y = static_cast<float>(v.y);
    z = static_cast<float>(v.z);
    return *this;
}

inline zt_Vector operator+(const zt_Vector& a, const zt_Vector& b) {
    return zt_Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline zt_Vector operator-(const zt_Vector& a, const zt_Vector& b) {
    return zt_Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline zt_Vector operator-(const zt_Vector& a) {
    return zt_Vector(-a.x, -a.y, -a.z);
}
inline zt_Vector operator*(const zt_Vector& a, double s) {
    return zt_Vector(a.x * s, a.y * s, a.z * s);
}
inline zt_Vector operator*(double s, const zt_Vector& a) {
    return a * s;
}
inline zt_Vector operator/(const zt_Vector& a, double s) {
    return zt_Vector(a.x / s, a.y / s, a.z / s);
}

// Three-component dot product (w of a zt_HVector is ignored).
inline double dot(const zt_Vector& a, const zt_Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline zt_Vector cross(const zt_Vector& a, const zt_Vector& b) {
    return zt_Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Equal when the squared distance is below VECTOR_ZERO_TOLERANCE (closer than 1e-6).
bool operator==(const zt_Vector& a, const zt_Vector& b);
inline bool operator!=(const zt_Vector& a, const zt_Vector& b) {
    return !(a == b);
}
// Lexicographic on (x, y, z); components closer than VECTOR_ZERO_TOLERANCE count as equal.
bool operator>(const zt_Vector& a, const zt_Vector& b);
bool operator>=(const zt_Vector& a, const zt_Vector& b);
inline bool operator<(const zt_Vector& a, const zt_Vector& b) {
    return !(a >= b);
}
inline bool operator<=(const zt_Vector& a, const zt_Vector& b) {
    return !(a > b);
}

// A zt_Vector with a homogeneous coordinate: w = 1 for a position, 0 for a direction.
class zt_HVector : public zt_Vector {
public:
    double w = 1.0;

    zt_HVector() = default;
    zt_HVector(double x, double y, double z, double w) : zt_Vector(x, y, z), w(w) {}
    zt_HVector(const zt_Vector& v, double w) : zt_Vector(v), w(w) {}
    zt_HVector(const zt_HVector&) = default;
    zt_HVector& operator=(const zt_HVector&) = default;
    // Copies x, y, z and makes this a position (w = 1).
    zt_HVector& operator=(const zt_Vector& v) {
        set(v);
        return *this;
    }

    void set(double nx, double ny, double nz) override { set(nx, ny, nz, 1.0); }
    void set(double nx, double ny, double nz, double nw) {
        zt_Vector::set(nx, ny, nz);
        w = nw;
    }
    // x, y, z from v and w = 1.
    void set(const zt_Vector& v) { set(v.x, v.y, v.z, 1.0); }
    void set(const zt_Vector& v, double nw) { set(v.x, v.y, v.z, nw); }
    void init() override { set(0.0, 0.0, 0.0, 1.0); }
    // Writes "HVector(tag) = (x, y, z, w)" as a message-only report.
    void Print(const char* tag) const override;
    // Writes "HVector = (x, y, z, w)" as a message-only report.
    void Print() const override;

    zt_Vector getVector() const { return zt_Vector(x, y, z); }
    void setW(double nw) { w = nw; }
    double getW() const { return w; }
    void makePosition() { w = 1.0; }
    void makeDirection() { w = 0.0; }
};

// Four-component dot product x·x' + y·y' + z·z' + w·w'. Named apart from dot() so that two
// zt_HVectors never silently pick up their w in a geometric dot product.
inline double dot4(const zt_HVector& a, const zt_HVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Equal when x, y, z are equal as for zt_Vector and w differs by less than 1e-12.
bool operator==(const zt_HVector& a, const zt_HVector& b);
inline bool operator!=(const zt_HVector& a, const zt_HVector& b) {
    return !(a == b);
}
