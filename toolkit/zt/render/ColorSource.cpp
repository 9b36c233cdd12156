/*
 * Picks the source of a draw's colours and resolves it to an actual colour or palette index. The
 * model's material mode is tested first; the shape's mode counts only when the model defers to it,
 * and an unknown mode on either side ends in no drawing.
 */
#include "ColorSource_internal.h"

#include <zt/scene/Model.h>
#include <zt/shape/Shape.h>

namespace zt_render_internal {

ColorSource chooseColorSource(const zt_Model& model, const zt_Shape& shape) {
    const int modelMode = model.getMaterialMode();
    if (modelMode == MODEL_MATERIAL_MODEL) return COLOR_SOURCE_MODEL;
    if (modelMode != MODEL_MATERIAL_SHAPE) return COLOR_SOURCE_NONE;
    switch (shape.getMaterialMode()) {
    case SHAPE_MATERIAL_PER_ELEMENT:
        return COLOR_SOURCE_PER_ELEMENT;
    case SHAPE_MATERIAL_CHOSEN:
        return COLOR_SOURCE_PALETTE_FIRST;
    default:
        return COLOR_SOURCE_NONE;
    }
}

int paletteIndex(const zt_Shape& shape, int id) {
    // With a palette of 3, ids 0 to 2 pass unchanged, while -1 and 3 both give -1.
    return id >= 0 && id < shape.getPaletteSize() ? id : -1;
}

const zt_Color& singleColor(const zt_Model& model, const zt_Shape& shape, ColorSource source,
                            const zt_Color* own) {
    if (own) return *own;
    if (source == COLOR_SOURCE_PALETTE_FIRST) return *shape.getPaletteMaterial(0)->getAmbient();
    return *model.getInheritedMaterial()->getAmbient();
}

} // namespace zt_render_internal
