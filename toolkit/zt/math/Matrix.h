#pragma once
// 4x4 double matrices, row-major m[row][col], acting on column vectors (v' = M · v, so A · B
// applies B first). zt_OrthoMatrix holds rigid transforms and has a cheap exact inverse;
// zt_GeneralMatrix adds scaling, addition and a general (LU) inverse.

#include <zt/math/Angle.h>
#include <zt/math/Vector.h>

// Elements closer than this compare equal; also the singularity limit of the general inverse.
constexpr double MATRIX_TOLERANCE = 1e-12;

// A rotation-plus-translation matrix; index errors are reported and change nothing.
class zt_OrthoMatrix {
public:
    double m[4][4];

    // The identity.
    zt_OrthoMatrix();

    // Resets to the identity.
    void init();
    double* operator[](unsigned row) { return m[row]; }
    const double* operator[](unsigned row) const { return m[row]; }

    // One element; false (reported) for an index outside 0..3.
    bool set(unsigned row, unsigned col, double value);
    // m[row][0..2] := v; m[row][3] is kept.
    bool setRow(unsigned row, const zt_Vector& v);
    // m[row][0..3] := v, w included.
    bool setRow(unsigned row, const zt_HVector& v);
    // m[0..2][col] := v; m[3][col] is kept.
    bool setCol(unsigned col, const zt_Vector& v);
    // m[0..3][col] := v, w included.
    bool setCol(unsigned col, const zt_HVector& v);
    // The four elements of a row; (0, 0, 0, 1) and a report for a bad index.
    zt_HVector getRow(unsigned row) const;
    // The four elements of a column; (0, 0, 0, 1) and a report for a bad index.
    zt_HVector getCol(unsigned col) const;

    // The right-handed rotation by t radians about axis (zt_Axis); other axes give the identity.
    void makeRot(double t, int axis);
    // The translation by (x, y, z).
    void makeTrans(double x, double y, double z);
    void makeTrans(const zt_Vector& v);
    // The rotation Ry(-h) · Rx(p) · Rz(-b), radians.
    void makeEuler(double h, double p, double b);
    void makeEuler(const zt_Angle& angle);

    // Rigid inverse in place: transposes the rotation and re-expresses the translation. Wrong
    // for matrices that hold scaling; row 3 is kept.
    void inverse();
    zt_OrthoMatrix getInverse() const;
    // Full 4x4 transpose in place.
    void transpose();

    zt_OrthoMatrix& operator*=(const zt_OrthoMatrix& b);

    // Writes "Matrix = " and the four rows as five message-only reports.
    void Print() const;
    // Writes "Matrix[tag] = " and the four rows as five message-only reports.
    void Print(const char* tag) const;
};

zt_OrthoMatrix operator*(const zt_OrthoMatrix& a, const zt_OrthoMatrix& b);
zt_HVector operator*(const zt_OrthoMatrix& a, const zt_HVector& v);
// v := M · v.
zt_HVector& operator*=(zt_HVector& v, const zt_OrthoMatrix& a);
// v taken as a position (w = 1); v := x, y, z of M · (v, 1).
zt_Vector& operator*=(zt_Vector& v, const zt_OrthoMatrix& a);
// Equal when every element differs by less than MATRIX_TOLERANCE.
bool operator==(const zt_OrthoMatrix& a, const zt_OrthoMatrix& b);
inline bool operator!=(const zt_OrthoMatrix& a, const zt_OrthoMatrix& b) {
    return !(a == b);
}

// A matrix that may hold scaling; its inverse() is the general one.
class zt_GeneralMatrix : public zt_OrthoMatrix {
public:
    zt_GeneralMatrix() = default;
    zt_GeneralMatrix(const zt_OrthoMatrix& a) : zt_OrthoMatrix(a) {}
    zt_GeneralMatrix& operator=(const zt_OrthoMatrix& a) {
        zt_OrthoMatrix::operator=(a);
        return *this;
    }

    // The diagonal (x, y, z, 1).
    void makeScale(double x, double y, double z);
    void makeScale(const zt_Vector& v);

    zt_GeneralMatrix& operator+=(const zt_OrthoMatrix& b);
    zt_GeneralMatrix& operator-=(const zt_OrthoMatrix& b);
    zt_GeneralMatrix& operator*=(const zt_OrthoMatrix& b);

    // General inverse in place (LU with partial pivoting); false for a singular matrix, which
    // is then left unchanged.
    bool inverse();
    // A copy inverted as by inverse(); an unchanged copy when the matrix is singular.
    zt_GeneralMatrix getInverse() const;
    bool isRegular() const { return !isSingular(); }
    // Whether the LU decomposition fails.
    bool isSingular() const;
};

zt_GeneralMatrix operator*(const zt_GeneralMatrix& a, const zt_GeneralMatrix& b);
zt_GeneralMatrix operator*(const zt_OrthoMatrix& a, const zt_GeneralMatrix& b);
zt_GeneralMatrix operator*(const zt_GeneralMatrix& a, const zt_OrthoMatrix& b);
zt_GeneralMatrix operator+(const zt_GeneralMatrix& a, const zt_GeneralMatrix& b);
zt_GeneralMatrix operator-(const zt_GeneralMatrix& a, const zt_GeneralMatrix& b);
