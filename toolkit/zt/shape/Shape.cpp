/*
 * Gives shapes a material list reached through a pointer that starts null, so the forwarding
 * functions check it and fall back to -1, zero, an empty list or MatDefault. Choosing or storing a
 * material also sets the material mode, even without a palette.
 */
#include <zt/shape/Shape.h>

void zt_Palette::clear() {
    materials.clear();
    materialID = -1;
}

bool zt_Palette::set(const zt_Material& material, int id) {
    if (id < 0 || id >= ZT_PALETTE_MAX_SIZE) return false;
    if (id < size())
        materials[static_cast<std::size_t>(id)] = material;
    else {
        // With 2 materials and id 5, this adds defaults at 2, 3 and 4 and the push lands at 5;
        // with id equal to the size it adds nothing.
        materials.resize(static_cast<std::size_t>(id));
        materials.push_back(material);
    }
    return true;
}

const zt_Material* zt_Palette::get(int id) const {
    if (id < 0 || id >= size()) return nullptr;
    // The pointer leads into the vector, so it holds only until the palette grows or is cleared.
    return &materials[static_cast<std::size_t>(id)];
}

zt_Shape::zt_Shape(int32_t type) : zt_BaseObject(type) {}

zt_Shape::~zt_Shape() = default;

zt_Shape::zt_Shape(const zt_Shape& other)
    : zt_Attribute(other), zt_BaseObject(other), materialMode(other.materialMode) {}

zt_Shape& zt_Shape::operator=(const zt_Shape& other) {
    zt_Attribute::operator=(other);
    zt_BaseObject::operator=(other);
    materialMode = other.materialMode;
    return *this;
}

void zt_Shape::clearMaterial() {
    if (palette) palette->clear();
}

void zt_Shape::setMaterialID(int id) {
    if (palette) palette->setMaterialID(id);
    materialMode = SHAPE_MATERIAL_CHOSEN;
}

int zt_Shape::getMaterialID() const {
    return palette ? palette->getMaterialID() : -1;
}

void zt_Shape::pushPaletteMaterial(const zt_Material& material) {
    if (palette) palette->push(material);
    materialMode = SHAPE_MATERIAL_PER_ELEMENT;
}

bool zt_Shape::setPaletteMaterial(const zt_Material& material, int id) {
    materialMode = SHAPE_MATERIAL_PER_ELEMENT;
    return palette && palette->set(material, id);
}

int zt_Shape::getPaletteSize() const {
    return palette ? palette->size() : 0;
}

const zt_Material* zt_Shape::getPaletteMaterial(int id) const {
    const zt_Material* material = palette ? palette->get(id) : nullptr;
    return material ? material : &MatDefault;
}

const std::vector<zt_Material>& zt_Shape::getPaletteMaterials() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<zt_Material> none;
    return palette ? palette->getMaterials() : none;
}
