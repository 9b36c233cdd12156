#pragma once
// Models that carry their own mesh, so that a drawable sphere or box is one object: the cubic
// model owns a face set and shows it smooth-shaded; the sphere and block models fill it, and the
// block also carries the contact box that keeps a moving sphere out of it.

#include <zt/scene/Model.h>
#include <zt/shape/IndexFaceSet.h>
#include <zt/util/ContactBox.h>

class ztut_CubicModel : public zt_Model {
public:
    // An empty face set as the model's shape, faces drawn with vertex normals; draws nothing yet.
    ztut_CubicModel();
    // Lets go of the face set before it is destroyed, ahead of the model part.
    ~ztut_CubicModel() override;

    // The owned mesh, the model's shape for the model's whole life.
    zt_IndexFaceSet& getFaceSet() { return faceSet; }
    const zt_IndexFaceSet& getFaceSet() const { return faceSet; }

protected:
    zt_IndexFaceSet faceSet;
};

// A cubic model whose mesh is a sphere.
class ztut_SphereModel : public ztut_CubicModel {
public:
    ztut_SphereModel() = default;
    ~ztut_SphereModel() override = default;

    // Replaces the mesh with a sphere centred on the model's position (radius in model units);
    // false, mesh unchanged, for a division outside 1 .. ZT_SPHERE_MAX_DIVISION.
    bool setSphere(int division, double radius);
};

// A cubic model whose mesh is a box, with the contact box that keeps a moving sphere out of it.
class ztut_BlockModel : public ztut_CubicModel {
public:
    ztut_BlockModel() = default;
    ~ztut_BlockModel() override = default;

    // Replaces the mesh with a box of these full extents centred on the model's origin; the
    // contact box keeps its own size.
    void setSize(double x, double y, double z);

    // Keeps spheres out of the block; its caller gives it the block's extents and the block as
    // its owner.
    ztut_ContactBox contactBox;
};
