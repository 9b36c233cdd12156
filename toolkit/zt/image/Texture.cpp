/*
 * Implements picture-bearing shapes that hold a non-owning pointer to one bound image, either the
 * caller's or the texture's own. The file loaders switch that pointer to the own image, while
 * pixel, size and GL name queries go through it and fall back to null, 0 or false when nothing is
 * bound. The rectangle and face-set variants add geometry state on top and replace the type code
 * set by the base constructor.
 */
#include <zt/image/Texture.h>

#include <zt/base/ErrorService.h>

namespace {

constexpr double COORD_LOW = -1e-8;
// A float 1.0 passes, but the next float above it, about 1.00000012, is refused.
constexpr double COORD_HIGH = 1.00000001;
constexpr double SIZE_LOW = -1e-8;

// NaN fails both comparisons and so counts as out of range.
bool coordInRange(double value) {
    return value >= COORD_LOW && value <= COORD_HIGH;
}

// Truncates rather than rounds: 0.5 gives 127.5 and so 127, and 1.0 gives 255. The small offset
// keeps a product that lands just under a whole number from losing a step.
int colorByte(float component) {
    return static_cast<int>((component + 1e-8) * 255);
}

} // namespace

// ---- zt_Texture ---------------------------------------------------------------------------

zt_Texture::zt_Texture(zt_Image* image) : zt_Shape(TYPE_TEXTURE) {
    setPalette(&ownPalette);
    zt_Texture::resetTexture();
    // Must follow the reset, which sets the pointer to null.
    boundImage = image;
}

zt_Texture::~zt_Texture() {
    zt_Texture::resetTexture();
}

// Only the binding is dropped; pixels held by ownImage are not touched here, nor are a rectangle's
// size, repeat settings and coordinates.
void zt_Texture::resetTexture() {
    boundImage = nullptr;
    clearMaterial();
    clearAttributes();
    textureFunction = TEXFUNC_MODULATE;
    setMaterialMode(SHAPE_MATERIAL_PER_ELEMENT);
    filterMode = FILTER_NEAREST;
}

bool zt_Texture::loadBMPFile(const std::string& path) {
    // Binding comes before reading, so a failed load still leaves the own image bound in place of
    // the caller's.
    boundImage = &ownImage;
    return ownImage.readBMP(path);
}

bool zt_Texture::loadPNGFile(const std::string& path) {
    boundImage = &ownImage;
    return ownImage.readPNG(path);
}

bool zt_Texture::loadJPEGFile(const std::string& path) {
    boundImage = &ownImage;
    return ownImage.readJPG(path);
}

bool zt_Texture::loadPictureFile(const std::string& path) {
    boundImage = &ownImage;
    return ownImage.readPicture(path);
}

unsigned char* zt_Texture::getBufPointer() const {
    return boundImage ? boundImage->getBufPointer() : nullptr;
}

int zt_Texture::getImageWidth() const {
    return boundImage ? boundImage->getWidth() : 0;
}

int zt_Texture::getImageHeight() const {
    return boundImage ? boundImage->getHeight() : 0;
}

int zt_Texture::getBufWidth() const {
    return boundImage ? boundImage->getBufWidth() : 0;
}

int zt_Texture::getBufHeight() const {
    return boundImage ? boundImage->getBufHeight() : 0;
}

unsigned int zt_Texture::getTexName() const {
    return boundImage ? boundImage->getTexName() : 0;
}

void zt_Texture::setTexName(unsigned int name) {
    if (boundImage) boundImage->setTexName(name);
}

bool zt_Texture::getUpdate() const {
    return boundImage && boundImage->getUpdate();
}

void zt_Texture::setUpdate(bool flag) {
    if (boundImage) boundImage->setUpdate(flag);
}

void zt_Texture::fillColor(const zt_Color& color) {
    fillColor(colorByte(color.getR()), colorByte(color.getG()), colorByte(color.getB()),
              colorByte(color.getA()));
}

void zt_Texture::fillColor(int r, int g, int b, int a) {
    if (boundImage) boundImage->fillColor(r, g, b, a);
}

// ---- zt_RectTexture -----------------------------------------------------------------------

zt_RectTexture::zt_RectTexture(zt_Image* image) : zt_Texture(image) {
    setObjectType(TYPE_RECTTEXTURE);
}

bool zt_RectTexture::setRectSize(double w, double h) {
    if (!(w >= SIZE_LOW) || !(h >= SIZE_LOW)) return false; // NaN too
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

void zt_RectTexture::getRectSize(float& w, float& h) const {
    w = width;
    h = height;
}

// Stored without a range check and whether or not repeat mode is on.
void zt_RectTexture::setRepeatCount(double u, double v) {
    repeatU = static_cast<float>(u);
    repeatV = static_cast<float>(v);
}

void zt_RectTexture::getRepeatCount(float& u, float& v) const {
    u = repeatU;
    v = repeatV;
}

bool zt_RectTexture::setTextureCoord(double startS, double startT, double endS, double endT) {
    // All four values are tested before either corner is stored, so a refusal keeps the old pair
    // intact. Start may exceed end: (1, 0) to (0, 1) mirrors the picture horizontally.
    if (!coordInRange(startS) || !coordInRange(startT) || !coordInRange(endS) ||
        !coordInRange(endT))
        return reportError("zt_RectTexture", "setTextureCoord", 1, "Texture Coord Error.");
    start = zt_TexCoord{static_cast<float>(startS), static_cast<float>(startT)};
    end = zt_TexCoord{static_cast<float>(endS), static_cast<float>(endT)};
    return true;
}

bool zt_RectTexture::setTextureCoord(const zt_TexCoord& startCoord, const zt_TexCoord& endCoord) {
    if (!coordInRange(startCoord.s) || !coordInRange(startCoord.t) || !coordInRange(endCoord.s) ||
        !coordInRange(endCoord.t))
        return reportError("zt_RectTexture", "setTextureCoord", 2, "Texture Coord Error.");
    start = startCoord;
    end = endCoord;
    return true;
}

zt_TexCoord zt_RectTexture::getTextureCoord(int index) const {
    if (index == 0) return start;
    if (index == 1) return end;
    reportError("zt_RectTexture", "getTextureCoord", 1, "ID Error");
    return zt_TexCoord{};
}

// ---- zt_IFSTexture ------------------------------------------------------------------------

zt_IFSTexture::zt_IFSTexture(zt_IndexFaceSet* mesh, zt_Image* image)
    : zt_Texture(image), mesh(mesh) {
    setObjectType(TYPE_IFSTEXTURE);
}
