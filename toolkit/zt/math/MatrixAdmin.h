#pragma once
// Where an object is and how it is turned: position, direction and up vectors, the equivalent
// head/pitch/bank angle, a cached rigid matrix and a uniform plus per-axis scale, with the
// toolkit's movement vocabulary. `gl` operations take arguments in the frame the position is
// stored in (the parent's, the world for a root); `lo` operations in the object's own turned
// frame. Errors are reported as zt_MatrixAdmin and leave the object unchanged.

#include <zt/base/BaseObject.h>
#include <zt/math/Angle.h>
#include <zt/math/Matrix.h>
#include <zt/math/Vector.h>

#include <cstdint>

// Smallest absolute scale value that setScale and prdScale accept.
constexpr double MATRIXADMIN_MIN_SCALE = 1e-8;
// Absolute dot product of unit up and direction vectors above which they count as parallel.
constexpr double MATRIXADMIN_PARALLEL_LIMIT = 0.99999999;

class zt_MatrixAdmin : public zt_BaseObject {
public:
    // type is the object-type code of the derived class (a model passes TYPE_MODEL).
    explicit zt_MatrixAdmin(int32_t type = TYPE_BASE);
    virtual ~zt_MatrixAdmin() = default;

    // ---- queries ----
    // Origin of the object in its parent's frame, w = 1.
    zt_HVector getPosition() const { return position; }
    // Unit forward direction in the parent's frame, w = 0.
    zt_HVector getVec() const { return vec; }
    // Unit up vector in the parent's frame, w = 0; not necessarily perpendicular to getVec().
    zt_HVector getUpvec() const { return upvec; }
    // Head, pitch, bank in radians.
    zt_Angle getAngle() const { return angle; }
    // The uniform scale factor.
    double getScale() const { return scale; }
    // The factor of one axis (zt_Axis); 0 for any other value.
    double getScale(int axis) const;
    // True when any scale value differs from 1.
    bool getScaleMode() const { return scaleMode; }
    // T(position) · R(angle), never scaled.
    zt_OrthoMatrix getBaseMatrix() const { return baseMatrix; }
    // Rigid inverse of getBaseMatrix().
    zt_OrthoMatrix getInvBaseMatrix() const;
    // getBaseMatrix() with the effective scale applied first: local to parent frame.
    zt_GeneralMatrix getMatrix() const;
    // Inverse of getMatrix(): parent to local frame.
    zt_GeneralMatrix getInvMatrix() const;

    // ---- position (parent frame for gl, own turned frame for lo; scale never applies) ----
    bool glMoveTo(const zt_Vector& p);
    bool glMoveTo(double x, double y, double z);
    bool glTranslate(const zt_Vector& v);
    bool glTranslate(double x, double y, double z);
    bool loTranslate(const zt_Vector& v);
    bool loTranslate(double x, double y, double z);

    // ---- orientation ----
    // Sets the angle (radians) and the vectors from it.
    bool setAngle(const zt_Angle& a);
    bool setAngle(double h, double p, double b);
    // Turns by an angle (radians) given in the own frame.
    bool loAngle(const zt_Angle& a);
    bool loAngle(double h, double p, double b);
    // Sets the direction (parent frame, normalised); the up vector is kept.
    bool glVec(const zt_Vector& v);
    bool glVec(double x, double y, double z);
    // Sets the up vector (parent frame, normalised); must not be parallel to the direction.
    bool glUpvec(const zt_Vector& u);
    bool glUpvec(double x, double y, double z);
    // Sets the up vector given in the own frame.
    bool loUpvec(const zt_Vector& u);
    bool loUpvec(double x, double y, double z);
    // Looks at a point of the parent frame; the bank is kept.
    bool glFocus(const zt_Vector& p);
    bool glFocus(double x, double y, double z);
    // Looks along a direction given in the own frame; the bank is kept.
    bool loFocus(const zt_Vector& p);
    bool loFocus(double x, double y, double z);

    // ---- rotation (radians, right-handed) ----
    // Rotations without "WithVec" move only the position; the "WithVec" forms also turn the
    // object. The (o, axis) forms rotate about the axis line through o; the (A, B) forms about
    // the line through A with direction B - A.
    // Parent frame: moves the position only.
    bool glRotate(const zt_Vector& o, int axis, double t);
    bool glRotate(double ox, double oy, double oz, int axis, double t);
    bool glRotate(const zt_Vector& a, const zt_Vector& b, double t);
    bool glRotate(double ax, double ay, double az, double bx, double by, double bz, double t);
    // Own frame in scaled local units: moves the position only.
    bool loRotate(const zt_Vector& o, int axis, double t);
    bool loRotate(double ox, double oy, double oz, int axis, double t);
    bool loRotate(const zt_Vector& a, const zt_Vector& b, double t);
    bool loRotate(double ax, double ay, double az, double bx, double by, double bz, double t);
    // Parent frame: moves the position and turns the vectors.
    bool glRotateWithVec(const zt_Vector& o, int axis, double t);
    bool glRotateWithVec(double ox, double oy, double oz, int axis, double t);
    bool glRotateWithVec(const zt_Vector& a, const zt_Vector& b, double t);
    bool glRotateWithVec(double ax, double ay, double az, double bx, double by, double bz,
                         double t);
    // Own frame in unscaled local units: moves the position and turns the vectors.
    bool loRotateWithVec(const zt_Vector& o, int axis, double t);
    bool loRotateWithVec(double ox, double oy, double oz, int axis, double t);
    bool loRotateWithVec(const zt_Vector& a, const zt_Vector& b, double t);
    bool loRotateWithVec(double ax, double ay, double az, double bx, double by, double bz,
                         double t);

    // ---- scale (effective factor of an axis = scale x axis factor) ----
    bool setScale(double s);
    // Sets one axis factor (zt_Axis); other axis values set nothing and succeed.
    bool setScale(double s, int axis);
    bool setScale(double x, double y, double z);
    // Multiplies the uniform scale by s.
    bool prdScale(double s);
    // Multiplies one axis factor by s; other axis values set nothing and succeed.
    bool prdScale(double s, int axis);
    bool prdScale(double x, double y, double z);

    // Writes head and pitch of angle from the direction v, bank untouched; false (reported)
    // for a zero vector, angle then unchanged.
    static bool VectorToHeadPitch(zt_Angle& angle, const zt_Vector& v);
    // The angle of a direction and up vector pair; head and pitch of fallback are kept when
    // vec is zero (reported).
    static zt_Angle deriveAngle(const zt_Vector& vec, const zt_Vector& upvec,
                                const zt_Angle& fallback = zt_Angle());

protected:
    // Rebuilds the base matrix from position and angle.
    void updateBaseMatrix();
    // Re-derives the angle from vec and upvec, then rebuilds the base matrix.
    void updateFromVectors();

    zt_OrthoMatrix baseMatrix;
    zt_HVector position{0.0, 0.0, 0.0, 1.0};
    zt_HVector vec{0.0, 0.0, -1.0, 0.0};
    zt_HVector upvec{0.0, 1.0, 0.0, 0.0};
    zt_Angle angle;
    double scale = 1.0;
    double xScale = 1.0;
    double yScale = 1.0;
    double zScale = 1.0;
    bool scaleMode = false;

private:
    // Applies q to the position (as a point) and, with withVec, to vec and upvec (as directions).
    void applyRotation(const zt_OrthoMatrix& q, bool withVec);
    // Sets head and pitch from a non-zero direction, then the vectors from the angle.
    void focusAlong(const zt_Vector& d);
    void updateScaleMode();
};
