#pragma once
// An oriented box that follows a model and keeps a moving sphere out of it: it tells how much
// of a motion to take back so that the sphere ends just outside. Its extents are its own; its
// place and orientation are the owner model's global ones, read at every query (scale aside).

#include <zt/math/Vector.h>

class zt_Model;

// Spacing of the samples taken along a motion.
constexpr double ZTUT_CONTACT_STEP_LENGTH = 1.0;
// Most samples taken along one motion before it jumps to the motion's end.
constexpr int ZTUT_CONTACT_MAX_SAMPLES = 100000;
// Clearance left between a pushed-out sphere and the box; also the thinnest bounded extent.
constexpr double ZTUT_CONTACT_CLEARANCE = 1e-8;

class ztut_ContactBox {
public:
    // No extents and no owner.
    ztut_ContactBox() = default;

    // Full extents along the box's own x, y, z axes; an extent below 1e-8 leaves that axis
    // unbounded.
    void setSize(double x, double y, double z);
    // The model whose global placement the box takes; not owned, null allowed.
    void setModel(zt_Model* owner) { model = owner; }
    zt_Model* getModel() const { return model; }

    // Re-reads centre and axes from the owner; false without an owner.
    bool update();
    // The vector from point (world frame) to the nearest point of the box; zero inside or
    // without an owner.
    zt_Vector getNearestOffset(const zt_Vector& point);
    // Whether a sphere at centre (world frame) touches the box. push then points from the
    // sphere towards the box, long enough that subtracting it clears the box by 1e-8; zero
    // when the centre is inside. Otherwise push is zero.
    bool testSphere(const zt_Vector& centre, double radius, zt_Vector& push);
    // Samples a sphere's motion (world frame) every step length, the start excluded, and
    // answers the first contact; push is then what to subtract from motion so that the sphere
    // ends at the touching sample, clear of the box. No contact: false with push zero.
    // Without an owner: false with push untouched. A non-finite motion: false, push zero.
    bool testMovingSphere(const zt_Vector& position, double radius, const zt_Vector& motion,
                          zt_Vector& push);

    // The state of the last refresh: world-frame centre and axes (0 x, 1 y, 2 z; zero outside).
    const zt_Vector& getCenter() const { return center; }
    zt_Vector getAxis(int i) const;
    // Half the extent along axis i; 0 outside 0..2.
    double getHalfSize(int i) const;
    double getStepLength() const { return ZTUT_CONTACT_STEP_LENGTH; }

private:
    zt_Vector center;
    zt_Vector axes[3];
    double halfSize[3] = {0.0, 0.0, 0.0};
    zt_Model* model = nullptr;
};
