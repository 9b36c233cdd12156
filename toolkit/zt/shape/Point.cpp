/*
 * Keeps three parallel arrays in which the point with identifier id occupies slot id - 1. The
 * identifier allocator decides which slots are live; the setters and getters ask it before
 * indexing. Removing a point leaves its slot in place, so the arrays shrink only in clearAll.
 */
#include <zt/shape/Point.h>

#include <cstddef>

zt_Point::zt_Point() : zt_Shape(TYPE_POINT) {
    setPalette(&palette);
}

zt_Point::~zt_Point() = default;

int zt_Point::addPoint(const zt_Vector& position) {
    const int id = ids.allocate();
    if (id < 1) return 0;
    const auto slot = static_cast<std::size_t>(id - 1);
    // A reused identifier finds its slot already there: after removing point 2 of three, the next
    // add overwrites slot 1 and the arrays stay at length 3.
    if (slot >= positions.size()) {
        positions.resize(slot + 1);
        drawFlags.resize(slot + 1, 0);
        materialIDs.resize(slot + 1, -1);
    }
    positions[slot] = position;
    drawFlags[slot] = 1;
    materialIDs[slot] = -1;
    return id;
}

bool zt_Point::removePoint(int id) {
    if (!ids.release(id)) return false;
    drawFlags[static_cast<std::size_t>(id - 1)] = 0;
    return true;
}

bool zt_Point::setPointPosition(int id, const zt_Vector& position) {
    if (!isInUse(id)) return false;
    positions[static_cast<std::size_t>(id - 1)] = position;
    return true;
}

bool zt_Point::setPointMaterialID(int id, int materialID) {
    if (!isInUse(id)) return false;
    materialIDs[static_cast<std::size_t>(id - 1)] = materialID;
    return true;
}

void zt_Point::clearAll(bool clearMaterials) {
    positions.clear();
    drawFlags.clear();
    materialIDs.clear();
    ids.reset(1);
    if (clearMaterials) clearMaterial();
}

zt_Vector zt_Point::getPointPosition(int id) const {
    if (!isInUse(id)) return zt_Vector();
    return positions[static_cast<std::size_t>(id - 1)];
}

int zt_Point::getPointMaterialID(int id) const {
    if (!isInUse(id)) return -1;
    return materialIDs[static_cast<std::size_t>(id - 1)];
}
