#pragma once
// Where the drawers take a model's colours from: the model, the shape's palette entry 0, the
// palette per element, or nowhere (nothing is drawn).

class zt_Color;
class zt_Model;
class zt_Shape;

namespace zt_render_internal {

enum ColorSource : int {
    COLOR_SOURCE_NONE = 0,
    COLOR_SOURCE_MODEL = 1,
    COLOR_SOURCE_PALETTE_FIRST = 2,
    COLOR_SOURCE_PER_ELEMENT = 3,
};

// Compares the model's material mode with the shape's.
ColorSource chooseColorSource(const zt_Model& model, const zt_Shape& shape);
// Index into the shape's palette, or -1 when id lies outside it.
int paletteIndex(const zt_Shape& shape, int id);
// The colour of what the model draws in one colour: own (its inherited line or point colour)
// when present, else the ambient colour of the material the source names.
const zt_Color& singleColor(const zt_Model& model, const zt_Shape& shape, ColorSource source,
                            const zt_Color* own);

} // namespace zt_render_internal
