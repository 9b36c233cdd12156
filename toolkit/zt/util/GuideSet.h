#pragma once
// Bearings for a 3D view: red, green and blue axis lines from the origin and a square grid in
// each coordinate plane, all line shapes, entered into a scene by flag bits.

#include <zt/scene/DisplayLink.h>
#include <zt/scene/Model.h>
#include <zt/shape/Line.h>

#include <array>

// Bits of enterGuides' flags, one per guide model.
enum ztut_GuideFlag : int {
    GUIDE_X_AXIS = 1,
    GUIDE_Y_AXIS = 2,
    GUIDE_Z_AXIS = 4,
    GUIDE_XZ_GRID = 8,
    GUIDE_XY_GRID = 16,
    GUIDE_YZ_GRID = 32,
};

// Indices of the grid models.
enum ztut_GuideGrid : int {
    GUIDE_GRID_XZ = 0,
    GUIDE_GRID_XY = 1,
    GUIDE_GRID_YZ = 2,
};

// Scales below this are ignored.
constexpr double ZTUT_GUIDE_MIN_SCALE = 1e-8;
// Division counts above this are ignored, so that a bad count cannot build a huge grid.
constexpr int ZTUT_GUIDE_MAX_GRID_COUNT = 10000;

class ztut_GuideSet {
public:
    // Axes 50 units long, grids from -50 to 50 with a line every 5 units.
    ztut_GuideSet();
    ~ztut_GuideSet();
    // Models point at the set's own line shapes.
    ztut_GuideSet(const ztut_GuideSet&) = delete;
    ztut_GuideSet& operator=(const ztut_GuideSet&) = delete;

    // World units per grid division; the axes become (gridCount / 2) divisions long. Ignored
    // below ZTUT_GUIDE_MIN_SCALE or when not finite.
    void setScale(double s);
    // Rebuilds the grid with n divisions per side (n + 1 lines each way, centred at n / 2
    // rounded toward zero); ignored outside 1 .. ZTUT_GUIDE_MAX_GRID_COUNT.
    void setGridCount(int n);
    // Adds the models of the set bits (ztut_GuideFlag), in flag order, to the scene.
    void enterGuides(zt_DisplayLink& scene, int flags);

    int getGridCount() const { return gridCount; }
    double getScale() const { return scale; }
    // Axis 0 x, 1 y, 2 z; grid by ztut_GuideGrid. Indices are not checked.
    zt_Model& getAxisModel(int axis) { return axisModels[axis]; }
    zt_Model& getGridModel(int grid) { return gridModels[grid]; }
    const zt_Line& getAxisLine(int axis) const { return axisLines[axis]; }
    const zt_Line& getGridLine() const { return gridLine; }

private:
    zt_Line gridLine;
    std::array<zt_Model, 3> gridModels;
    std::array<zt_Line, 3> axisLines;
    std::array<zt_Model, 3> axisModels;
    // Read by the first setScale, before the first grid is built.
    int gridCount = 20;
    double scale = 5.0;
};
