#include <zt/app/SpriteModel.h>

#include <zt/app/Window.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>

#include <cmath>

namespace {

constexpr int SPRITE_TEXT_DPI = 96;
constexpr int SPRITE_TEXT_POINTS = 18;

} // namespace

ztut_SpriteModel::ztut_SpriteModel() {
    setParent(&anchor, false);
    texture.setTextureFunction(TEXFUNC_MODULATE);
    texture.setFilterMode(FILTER_LINEAR);
    setShape(&texture);
    material.setAmbientDiffuse(0.0, 0.0, 0.0);
    material.setEmission(1.0, 1.0, 1.0);
    material.setAlpha(1.0);
    setMaterial(material);
}

ztut_SpriteModel::~ztut_SpriteModel() {
    // The anchor goes before the model part; leaving it first keeps its destructor from
    // reaching into a sprite that is half destroyed.
    removeParent(false);
}

bool ztut_SpriteModel::loadImage(const std::string& path) {
    if (!texture.loadPNGFile(path)) return false;
    setDisplaySize(-1.0, -1.0);
    return true;
}

bool ztut_SpriteModel::loadPicture(const std::string& path) {
    if (!texture.loadPictureFile(path)) return false;
    setDisplaySize(-1.0, -1.0);
    return true;
}

// Each negative extent is replaced on its own: (-1, 40) with a 64 x 32 image gives 64 x 40.
bool ztut_SpriteModel::setDisplaySize(double width, double height) {
    const zt_Image* image = texture.getImage();
    if ((width < 0.0 || height < 0.0) && !image) return false;
    if (width < 0.0) width = image->getWidth();
    if (height < 0.0) height = image->getHeight();
    return texture.setRectSize(width, height);
}

bool ztut_SpriteModel::setImageArea(double x, double y, double width, double height) {
    const zt_Image* image = texture.getImage();
    if (!image) return false;
    const double pictureWidth = image->getWidth();
    const double pictureHeight = image->getHeight();
    if (pictureWidth < ZTUT_SPRITE_MIN_AREA || pictureHeight < ZTUT_SPRITE_MIN_AREA) return false;
    // The negated >= also refuses NaN. Only magnitudes are tested, so a negative extent passes and
    // swaps the texture edges.
    if (!(std::fabs(width) >= ZTUT_SPRITE_MIN_AREA && std::fabs(height) >= ZTUT_SPRITE_MIN_AREA))
        return false;
    // Texture t runs up from the bottom row, the area's y down from the top row.
    const zt_TexCoord start{static_cast<float>(x / pictureWidth),
                            static_cast<float>(1.0 - (y + height) / pictureHeight)};
    const zt_TexCoord end{static_cast<float>((x + width) / pictureWidth),
                          static_cast<float>(1.0 - y / pictureHeight)};
    // A refused area leaves the old picture area at its old size.
    if (!texture.setTextureCoord(start, end)) return false;
    // The sign is dropped because setDisplaySize takes a negative extent as the image's full size.
    return setDisplaySize(std::fabs(width), std::fabs(height));
}

// The model's position is the rectangle's centre: a 200 x 100 sprite placed at (-300, 200) moves
// to (-200, 150). The current size is used, so a later resize shifts the corner.
void ztut_SpriteModel::placeTopLeft(double x, double y) {
    glMoveTo(x + texture.getRectWidth() / 2.0, y - texture.getRectHeight() / 2.0, 0.0);
}

bool ztut_SpriteModel::loadFont(const std::string& path) {
    // A failed load also disables a font that worked before, but the text collected so far stays.
    if (!textImage.openFont(path)) {
        fontReady = false;
        return false;
    }
    textImage.setResolution(SPRITE_TEXT_DPI);
    textImage.setPointSize(SPRITE_TEXT_POINTS);
    textImage.setTextColor(1.0, 1.0, 1.0, 1.0);
    textImage.setBackgroundColor(0.0, 0.0, 0.0, 0.5);
    textImage.setAlignment(ALIGN_CENTER);
    texture.setImage(&textImage);
    setDisplaySize(-1.0, -1.0);
    fontReady = true;
    return true;
}

bool ztut_SpriteModel::writeText(const std::string& bytes, int code) {
    return writeText(bytes, false, code);
}

bool ztut_SpriteModel::writeText(const std::string& bytes, bool clearFirst, int code) {
    if (!fontReady) return false;
    zt_UniStr written = clearFirst ? zt_UniStr() : text;
    written.convertFrom(bytes, code);
    // A text the image cannot take is not kept either, so that the sprite's text stays the one
    // it shows and the next write is not refused for it.
    if (!textImage.loadUniStr(&written)) return false;
    text = std::move(written);
    texture.setImage(&textImage);
    setDisplaySize(-1.0, -1.0);
    return true;
}

void ztut_SpriteModel::fitToView(const zt_Window* window, const zt_Scene* scene) {
    if (!window || !scene) return;
    zt_Model* camera = scene->getCamera();
    if (!camera) return;
    const double width = window->recordedWidth();
    const double height = window->recordedHeight();
    // A widget without pixels has no pixel scale.
    if (!(width > 0.0 && height > 0.0)) return;
    anchor.setParent(camera, false);

    const zt_ProjectBase* projection = scene->getProjection();
    switch (projection ? projection->getMode() : PROJ_NONE) {
    case PROJ_PERSPECTIVE: {
        const auto* p = dynamic_cast<const zt_Perspective*>(projection);
        if (!p) break;
        // One unit beyond the near plane, so that it does not clip the sprite. The view's height
        // there over the widget's height is one pixel: near 1, fovy a right angle and 400 pixels
        // give 1 x 2 x 2 / 400 = 0.01.
        const double d = p->getNear() + 1.0;
        const double s = std::tan(p->getFovy() / 2.0) * d * 2.0 / height;
        anchor.glMoveTo(0.0, 0.0, -d);
        anchor.setScale(s, s, 1.0);
        break;
    }
    case PROJ_FRUSTUM: {
        const auto* f = dynamic_cast<const zt_Frustum*>(projection);
        // The frustum's bounds are given at the near plane; a frustum without one has no
        // plane to carry them to.
        if (!f || f->getNear() == 0.0) break;
        const double d = f->getNear() + 1.0;
        const double l = f->getLeft() / f->getNear() * d;
        const double r = f->getRight() / f->getNear() * d;
        const double b = f->getBottom() / f->getNear() * d;
        const double t = f->getTop() / f->getNear() * d;
        // An off-centre frustum has its window centre off the view axis: near 1, left -1 and right
        // 3 give l = -2, r = 6 and x = 2.
        anchor.glMoveTo((l + r) / 2.0, (b + t) / 2.0, -d);
        anchor.setScale((r - l) / width, (t - b) / height, 1.0);
        break;
    }
    case PROJ_ORTHO: {
        const auto* o = dynamic_cast<const zt_Ortho*>(projection);
        if (!o) break;
        anchor.glMoveTo(0.0, 0.0, -(o->getNear() + 1.0));
        anchor.setScale((o->getRight() - o->getLeft()) / width,
                        (o->getTop() - o->getBottom()) / height, 1.0);
        break;
    }
    // With no projection or another mode the anchor keeps its position and scale, though it
    // already hangs under the camera.
    default:
        break;
    }
    anchor.setAngle(0.0, 0.0, 0.0);
}
