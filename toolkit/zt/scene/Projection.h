#pragma once
// Projection records: how the camera's view maps to the window. A perspective with a vertical
// field of view, a general frustum, or an orthographic box; the graphics engine loads them.

#include <zt/base/BaseObject.h>

enum zt_ProjectionMode : int {
    PROJ_NONE = 0,
    PROJ_PERSPECTIVE = 1,
    PROJ_FRUSTUM = 2,
    PROJ_ORTHO = 3,
};

// Holds the projection kind; setting a known kind also sets the matching object type.
class zt_ProjectBase : public zt_BaseObject {
public:
    zt_ProjectBase() : zt_BaseObject(TYPE_PROJECTION) {}
    virtual ~zt_ProjectBase();

    // A kind outside 0..3 is stored but leaves the object type as it is.
    void setMode(int mode);
    int getMode() const { return mode; }

private:
    int mode = PROJ_NONE;
};

// Symmetric perspective: vertical field of view (radians) and near and far plane distances.
class zt_Perspective : public zt_ProjectBase {
public:
    // 40 degrees, near 1, far 6000.
    zt_Perspective();
    // Starts from the defaults and applies setFovy, setNear and setFar in this order.
    zt_Perspective(double fovy, double nearDistance, double farDistance);
    zt_Perspective(const zt_Perspective& other);
    zt_Perspective& operator=(const zt_Perspective& other);
    virtual ~zt_Perspective();

    // Accepts 0 < fovy <= pi; otherwise reports "Fovy Angle Error." and keeps the old angle.
    bool setFovy(double fovy);
    // Accepts a finite distance > 0; otherwise reports "Near Plane Distance Error.".
    bool setNear(double nearDistance);
    // Accepts a finite distance > 0; otherwise reports "Far Plane Distance Error.".
    bool setFar(double farDistance);
    // The three setters in this order; false when any refused its value.
    bool setAll(double fovy, double nearDistance, double farDistance);

    double getFovy() const { return fovy; }
    double getNear() const { return nearDistance; }
    double getFar() const { return farDistance; }

private:
    double fovy;
    double nearDistance;
    double farDistance;
};

// The six bounds shared by frustum and ortho records, stored without any test.
class zt_ProjectBox : public zt_ProjectBase {
public:
    virtual ~zt_ProjectBox();

    void setLeft(double value) { left = value; }
    void setRight(double value) { right = value; }
    void setBottom(double value) { bottom = value; }
    void setTop(double value) { top = value; }
    void setNear(double value) { nearDistance = value; }
    void setFar(double value) { farDistance = value; }
    void setAll(double l, double r, double b, double t, double n, double f);

    double getLeft() const { return left; }
    double getRight() const { return right; }
    double getBottom() const { return bottom; }
    double getTop() const { return top; }
    double getNear() const { return nearDistance; }
    double getFar() const { return farDistance; }

protected:
    zt_ProjectBox(int mode, double l, double r, double b, double t, double n, double f);
    zt_ProjectBox(const zt_ProjectBox& other) = default;
    zt_ProjectBox& operator=(const zt_ProjectBox& other) = default;

private:
    double left, right, bottom, top, nearDistance, farDistance;
};

// General perspective frustum (glFrustum's six values); default (-10, 10, -10, 10, 1, 6000).
class zt_Frustum : public zt_ProjectBox {
public:
    zt_Frustum();
    zt_Frustum(double l, double r, double b, double t, double n, double f);
    zt_Frustum(const zt_Frustum& other) = default;
    zt_Frustum& operator=(const zt_Frustum& other) = default;
    virtual ~zt_Frustum();
};

// Orthographic box (glOrtho's six values); default (-500, 500, -500, 500, 0, 10000).
class zt_Ortho : public zt_ProjectBox {
public:
    zt_Ortho();
    zt_Ortho(double l, double r, double b, double t, double n, double f);
    zt_Ortho(const zt_Ortho& other) = default;
    zt_Ortho& operator=(const zt_Ortho& other) = default;
    virtual ~zt_Ortho();
};
