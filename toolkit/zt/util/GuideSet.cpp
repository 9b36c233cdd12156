/*
 * Draws the guides from unit-sized line shapes and sizes them through model scale, so a new
 * spacing rebuilds no geometry. The grid models share one line shape, so rebuilding it changes the
 * three planes together. Spacing and division count meet in the axes, whose length is half the
 * count times the spacing; each setter therefore reads the value the other has stored.
 */
#include <zt/util/GuideSet.h>

#include <cmath>

namespace {

constexpr double GUIDE_PI = 3.14159265358979323846;
constexpr double GUIDE_AXIS_WIDTH = 4.0;
constexpr double GUIDE_GRID_WIDTH = 1.0;
constexpr double GUIDE_INITIAL_SCALE = 5.0;
constexpr int GUIDE_INITIAL_GRID_COUNT = 20;

} // namespace

ztut_GuideSet::ztut_GuideSet() {
    axisLines[0].addSegment(zt_Vector(0.0, 0.0, 0.0), zt_Vector(1.0, 0.0, 0.0));
    axisLines[1].addSegment(zt_Vector(0.0, 0.0, 0.0), zt_Vector(0.0, 1.0, 0.0));
    axisLines[2].addSegment(zt_Vector(0.0, 0.0, 0.0), zt_Vector(0.0, 0.0, 1.0));
    axisModels[0].setLineColor(1.0, 0.0, 0.0);
    axisModels[1].setLineColor(0.0, 1.0, 0.0);
    axisModels[2].setLineColor(0.0, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        axisModels[i].setShape(&axisLines[i]);
        gridModels[i].setShape(&gridLine);
    }
    // The grid is built in the XZ plane; turning it about x and z lays it in the other two.
    gridModels[GUIDE_GRID_XY].setAngle(0.0, GUIDE_PI / 2.0, 0.0);
    gridModels[GUIDE_GRID_YZ].setAngle(0.0, 0.0, GUIDE_PI / 2.0);
    for (int i = 0; i < 3; ++i) {
        axisModels[i].setLineWidth(GUIDE_AXIS_WIDTH);
        gridModels[i].setLineWidth(GUIDE_GRID_WIDTH);
    }
    setScale(GUIDE_INITIAL_SCALE);
    setGridCount(GUIDE_INITIAL_GRID_COUNT);
}

ztut_GuideSet::~ztut_GuideSet() = default;

void ztut_GuideSet::setScale(double s) {
    // Written as a negated >= so that NaN, which fails the comparison, is refused too; isfinite
    // then stops infinity.
    if (!(s >= ZTUT_GUIDE_MIN_SCALE) || !std::isfinite(s)) return;
    scale = s;
    for (zt_Model& grid : gridModels)
        grid.setScale(s);
    for (zt_Model& axis : axisModels)
        axis.setScale((gridCount / 2) * s);
}

void ztut_GuideSet::setGridCount(int n) {
    if (n <= 0 || n > ZTUT_GUIDE_MAX_GRID_COUNT) return;
    gridCount = n;
    gridLine.clearAll(true);
    // With n = 4, h is 2 and the lines stand at -2 .. 2 both ways, counted in divisions; the
    // models' scale turns that into world units.
    const int h = n / 2;
    for (int i = 0; i <= n; ++i) {
        gridLine.addSegment(zt_Vector(i - h, 0.0, h), zt_Vector(i - h, 0.0, -h));
        gridLine.addSegment(zt_Vector(-h, 0.0, h - i), zt_Vector(h, 0.0, h - i));
    }
    // One division has no half: a zero length is no scale, so the axes keep theirs.
    if (h == 0) return;
    for (zt_Model& axis : axisModels)
        axis.setScale(h * scale);
}

void ztut_GuideSet::enterGuides(zt_DisplayLink& scene, int flags) {
    // The order must match the bits of ztut_GuideFlag: bit 3, value 8, picks gridModels[0], the XZ
    // grid. Bits above the sixth are ignored.
    zt_Model* const byBit[] = {&axisModels[0], &axisModels[1], &axisModels[2],
                               &gridModels[0], &gridModels[1], &gridModels[2]};
    for (int bit = 0; bit < 6; ++bit)
        if (flags & (1 << bit)) scene.addModel(byBit[bit]);
}
