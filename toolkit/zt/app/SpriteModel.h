#pragma once
// A model that shows a picture or a block of text over the 3D scene at pixel scale: once fitted
// to a view, its position is in pixels from the window's centre (x right, y up) and its
// rectangle is sized in pixels.

#include <zt/image/Texture.h>
#include <zt/material/Material.h>
#include <zt/scene/Model.h>
#include <zt/text/TextImage.h>
#include <zt/text/UniStr.h>

#include <string>

class zt_Scene;
class zt_Window;

// Areas narrower or lower than this many pixels are not shown by setImageArea.
constexpr double ZTUT_SPRITE_MIN_AREA = 8.0;

class ztut_SpriteModel : public zt_Model {
public:
    // No picture and no font yet; an emissive white material, so the texture shows its own
    // colours under lighting.
    ztut_SpriteModel();
    ~ztut_SpriteModel() override;

    // Reads a PNG file (backslashes allowed) and sizes the rectangle to it; false on failure.
    // The picture's pixel budget and reader are those of the texture's own image
    // (getTexture().getOwnImage()), which follow the process-wide ones until set.
    bool loadImage(const std::string& path);
    // As loadImage, for a PNG, BMP or JPEG of any common variant (zt_Image::readPicture).
    bool loadPicture(const std::string& path);
    // Rectangle size in pixels; a negative extent takes the bound image's. False when an extent
    // is negative with no image bound.
    bool setDisplaySize(double width, double height);
    // Shows only this rectangle of the picture (pixels, x from its left edge, y from its top
    // row) at its pixel size; false, nothing changed, without a picture of at least 8 x 8,
    // for an area under 8 pixels on a side or for one that leaves the picture.
    bool setImageArea(double x, double y, double width, double height);
    // Moves the sprite so that its rectangle's top-left corner is at (x, y), in pixels.
    void placeTopLeft(double x, double y);

    // Opens a TrueType font for the text (96 dpi, 18 pt, white on half-transparent black,
    // centred) and shows the text image; false, and text writes ignored, on failure.
    bool loadFont(const std::string& path);
    // Appends bytes in zt_TextCode `code` and shows the whole text. False, with the text and
    // the picture shown unchanged, without a font (ignored, no report) or when the text image
    // cannot lay the text out (its report: too large for the texture limit or for the
    // picture budget, which the text image follows: zt_Image::setDefaultMaxPixels).
    bool writeText(const std::string& bytes, int code);
    // As above; with clearFirst the text written before is dropped first.
    bool writeText(const std::string& bytes, bool clearFirst, int code);

    // Hangs the sprite in front of the scene's camera, one unit a pixel of the widget's current
    // size under the scene's projection. Nothing changes for a null argument or an empty widget.
    void fitToView(const zt_Window* window, const zt_Scene* scene);

    // The rectangle shape, the model carrying the pixel scale, the text as written and the
    // image it is laid out into (its settings apply from the next write).
    zt_RectTexture& getTexture() { return texture; }
    zt_Model& getAnchor() { return anchor; }
    const zt_UniStr& getText() const { return text; }
    zt_TextImage& getTextImage() { return textImage; }
    bool isFontReady() const { return fontReady; }

private:
    zt_RectTexture texture;
    zt_Material material;
    zt_Model anchor;
    zt_UniStr text;
    bool fontReady = false;
    zt_TextImage textImage;
};
