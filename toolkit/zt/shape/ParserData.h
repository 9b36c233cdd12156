#pragma once
// Base of the shapes that file readers and builders fill: the mesh-building hook through which
// a reader hands over positions and faces.

#include <zt/math/Vector.h>
#include <zt/shape/Shape.h>

#include <cstdint>
#include <vector>

class zt_ParserData : public zt_Shape {
public:
    // Object type TYPE_SHAPE until the derived shape sets its own.
    zt_ParserData() : zt_Shape(TYPE_SHAPE) {}
    ~zt_ParserData() override;

    // Replaces the shape's content with positions and faces of 1-based vertex indices;
    // materialIDs (one per face) and flag are optional. This base takes no meshes: false.
    virtual bool buildMesh(const std::vector<zt_Vector>* positions,
                           const std::vector<std::vector<int32_t>>* faces,
                           const std::vector<int32_t>* materialIDs = nullptr, int32_t flag = 0);
};
