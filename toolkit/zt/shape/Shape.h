#pragma once
// Base of every piece of geometry a model can carry: the object type the engine and the drawers
// switch on, the attribute holder, and the palette through which a shape may supply its own
// materials instead of the model's.

#include <zt/base/BaseObject.h>
#include <zt/material/Material.h>
#include <zt/shape/Attribute.h>

#include <cstdint>
#include <vector>

// Palette indices at or beyond this are refused rather than padded up to.
constexpr int ZT_PALETTE_MAX_SIZE = 65536;

// Shape material modes: none chosen, one chosen palette material, a palette material per element.
enum zt_ShapeMaterialMode : int {
    SHAPE_MATERIAL_NONE = 0,
    SHAPE_MATERIAL_CHOSEN = 1,
    SHAPE_MATERIAL_PER_ELEMENT = 2,
};

// An ordered list of materials and the identifier of the chosen one (-1: none).
class zt_Palette : public zt_BaseObject {
public:
    zt_Palette() : zt_BaseObject(TYPE_PALETTE) {}

    // Empties the list and chooses none.
    void clear();
    void setMaterialID(int id) { materialID = id; }
    int getMaterialID() const { return materialID; }
    void push(const zt_Material& material) { materials.push_back(material); }
    // Stores a copy at id, padding with default materials up to it; false for a negative id or
    // one at or beyond ZT_PALETTE_MAX_SIZE.
    bool set(const zt_Material& material, int id);
    int size() const { return static_cast<int>(materials.size()); }
    // The material at id, or null outside the list.
    const zt_Material* get(int id) const;
    const std::vector<zt_Material>& getMaterials() const { return materials; }

private:
    std::vector<zt_Material> materials;
    int32_t materialID = -1;
};

class zt_Shape : public zt_Attribute, public zt_BaseObject {
public:
    // No palette yet: the concrete shape points it at its own palette member.
    explicit zt_Shape(int32_t type);
    virtual ~zt_Shape();

    void setPalette(zt_Palette* palette) { this->palette = palette; }
    zt_Palette* getPalette() const { return palette; }

    // Empties the palette and chooses none; the material mode is kept.
    void clearMaterial();
    // Chooses palette material id (any value) and sets the material mode to 1.
    void setMaterialID(int id);
    // The chosen identifier; -1 without a palette.
    int getMaterialID() const;
    // Appends a copy to the palette; material mode 2.
    void pushPaletteMaterial(const zt_Material& material);
    // Stores a copy at id, padding with default materials; a negative or too large id stores
    // nothing (false). The material mode becomes 2 in every case.
    bool setPaletteMaterial(const zt_Material& material, int id);
    void setMaterialMode(int mode) { materialMode = static_cast<uint8_t>(mode); }
    int getMaterialMode() const { return materialMode; }
    int getPaletteSize() const;
    // The palette material at id, or MatDefault for any id outside the palette. Never null.
    const zt_Material* getPaletteMaterial(int id) const;
    // The palette's list itself (empty without a palette).
    const std::vector<zt_Material>& getPaletteMaterials() const;

protected:
    // A copy takes the attributes, object type and material mode but no palette pointer: the
    // copying shape points it at its own palette, never at the original's.
    zt_Shape(const zt_Shape& other);
    // Keeps this shape's own palette pointer.
    zt_Shape& operator=(const zt_Shape& other);

private:
    zt_Palette* palette = nullptr;
    uint8_t materialMode = SHAPE_MATERIAL_NONE;
};
