#pragma once
// A set of points: float positions in slots indexed by identifier - 1, with per-point draw flags
// and palette material identifiers, for the point drawer.

#include <zt/base/IDAdmin.h>
#include <zt/math/Vector.h>
#include <zt/shape/Shape.h>

#include <cstdint>
#include <vector>

class zt_Point : public zt_Shape {
public:
    // No point; identifiers start at 1.
    zt_Point();
    ~zt_Point() override;
    // Not copyable: models point at the shape and the shape at its own palette.
    zt_Point(const zt_Point&) = delete;
    zt_Point& operator=(const zt_Point&) = delete;

    // A new point with the next identifier (a released one first), material -1; 0 when the
    // identifiers are exhausted.
    int addPoint(const zt_Vector& position);
    // Releases the identifier and stops drawing its slot; false when it is not in use.
    bool removePoint(int id);
    // False when id is not in use.
    bool setPointPosition(int id, const zt_Vector& position);
    bool setPointMaterialID(int id, int materialID);
    // Forgets every point, restarts the identifiers at 1 and, with clearMaterials, empties the
    // palette. The material mode is kept.
    void clearAll(bool clearMaterials);

    bool isInUse(int id) const { return ids.isInUse(id); }
    // Number of points in use.
    int getPointCount() const { return ids.countInUse(); }
    // Number of slots, in use or not: the highest identifier ever given since the last clear.
    int getSlotCount() const { return static_cast<int>(positions.size()); }
    // True when every slot holds a point, so that all positions can go to GL in one array call.
    bool isContiguous() const { return getPointCount() == getSlotCount(); }
    // The position of point id, or the zero vector when it is not in use.
    zt_Vector getPointPosition(int id) const;
    // The palette material of point id; -1 when none or not in use.
    int getPointMaterialID(int id) const;

    // Slot arrays (slot = identifier - 1): positions for glVertexPointer, a draw flag (1: in
    // use) and a palette material identifier per slot.
    const std::vector<zt_FVector>& getPositions() const { return positions; }
    const std::vector<uint8_t>& getDrawFlags() const { return drawFlags; }
    const std::vector<int32_t>& getMaterialIDs() const { return materialIDs; }

private:
    zt_Palette palette;
    std::vector<zt_FVector> positions;
    std::vector<uint8_t> drawFlags;
    std::vector<int32_t> materialIDs;
    zt_IDAdmin ids{1};
};
