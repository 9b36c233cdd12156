#pragma once
// Shapes that show a picture: the texture base binds an image (the caller's or its own) and
// carries the GL texture function and filter; the rectangle texture is a flat quad showing a
// sub-rectangle of the picture, or the picture repeated; the face-set texture is a mesh whose
// vertices each show a point of the picture.

#include <zt/image/Image.h>
#include <zt/material/Color.h>
#include <zt/shape/Shape.h>
#include <zt/shape/TexCoord.h>

#include <string>

class zt_IndexFaceSet;

// How the drawer combines texture and fragment colour; other values draw as modulate.
enum zt_TextureFunction : int {
    TEXFUNC_MODULATE = 0,
    TEXFUNC_REPLACE = 1,
    TEXFUNC_DECAL = 2,
};

// Magnification and minification filter of the GL texture.
enum zt_TextureFilter : int {
    FILTER_NEAREST = 0,
    FILTER_LINEAR = 1,
};

class zt_Texture : public zt_Shape {
public:
    // Binds image (may be null; never owned) after resetting the texture state.
    explicit zt_Texture(zt_Image* image = nullptr);
    zt_Texture(const zt_Texture&) = delete;
    zt_Texture& operator=(const zt_Texture&) = delete;
    virtual ~zt_Texture();

    // Unbinds the image, empties palette and attributes; modulate, nearest, material mode 2.
    virtual void resetTexture();

    // Binds image without copying it; null unbinds.
    void setImage(zt_Image* image) { boundImage = image; }
    zt_Image* getImage() const { return boundImage; }

    // TEXFUNC_* value.
    void setTextureFunction(int mode) { textureFunction = mode; }
    int getTextureFunction() const { return textureFunction; }
    // FILTER_* value.
    void setFilterMode(int mode) { filterMode = mode; }
    int getFilterMode() const { return filterMode; }

    // Bind the texture's own image and read the file into it; the reader's result. Paths may
    // use backslashes.
    bool loadBMPFile(const std::string& path);
    bool loadPNGFile(const std::string& path);
    bool loadJPEGFile(const std::string& path);
    // A PNG, BMP or JPEG of any common variant, by zt_Image::readPicture.
    bool loadPictureFile(const std::string& path);
    // The image the file readers load into: its pixel budget and reader choice are this
    // texture's (zt_Image::setMaxPixels, setReader).
    zt_Image& getOwnImage() { return ownImage; }
    const zt_Image& getOwnImage() const { return ownImage; }

    // ---- the bound image (null, 0 or nothing while none is bound) -----------------------
    unsigned char* getBufPointer() const;
    // Picture size in pixels.
    int getImageWidth() const;
    int getImageHeight() const;
    // Storage size in pixels.
    int getBufWidth() const;
    int getBufHeight() const;
    // GL texture name made from the image.
    unsigned int getTexName() const;
    void setTexName(unsigned int name);
    // True while the pixels changed since the last upload.
    bool getUpdate() const;
    void setUpdate(bool flag);
    // Fills with the 8-bit channels (int)((c + 1e-8) * 255) of the colour.
    void fillColor(const zt_Color& color);
    // Channels 0..255; nothing when one lies outside.
    void fillColor(int r, int g, int b, int a);

private:
    zt_Image* boundImage = nullptr;
    zt_Image ownImage;
    int textureFunction = TEXFUNC_MODULATE;
    int filterMode = FILTER_NEAREST;
    zt_Palette ownPalette;
};

// A width x height rectangle centred on the model's origin in its z = 0 plane, facing +z; its
// bottom-left corner shows the start coordinate and its top-right corner the end coordinate.
class zt_RectTexture : public zt_Texture {
public:
    // 2 x 2 model units, no repeat, the whole picture (0, 0)..(1, 1).
    explicit zt_RectTexture(zt_Image* image = nullptr);

    // Extents in model units; false and unchanged when either is below -1e-8 (0 is accepted).
    bool setRectSize(double width, double height);
    void getRectSize(float& width, float& height) const;
    float getRectWidth() const { return width; }
    float getRectHeight() const { return height; }

    // On: the picture is repeated from (0, 0) to the repeat count with GL_REPEAT wrapping, and
    // the start and end coordinates are ignored.
    void setRepeatMode(bool on) { repeatMode = on; }
    bool getRepeatMode() const { return repeatMode; }
    void setRepeatCount(double u, double v);
    void getRepeatCount(float& u, float& v) const;

    // Every component within -1e-8 .. 1.00000001, else reported and nothing stored.
    bool setTextureCoord(double startS, double startT, double endS, double endT);
    bool setTextureCoord(const zt_TexCoord& start, const zt_TexCoord& end);
    // 0: the start coordinate, 1: the end; any other index is reported and gives (0, 0).
    zt_TexCoord getTextureCoord(int index) const;

private:
    float width = 2.0f;
    float height = 2.0f;
    bool repeatMode = false;
    float repeatU = 1.0f;
    float repeatV = 1.0f;
    zt_TexCoord start{0.0f, 0.0f};
    zt_TexCoord end{1.0f, 1.0f};
};

// An indexed face set covered with a picture: the mesh's faces, lit with the model's material
// as a mesh is (smooth or flat as the model says), each vertex showing the point of the picture
// its texture coordinate names. DRAW_BACK_FACES or DRAW_BOTH_FACES in the model's draw mode
// choose the sides, as they do for a mesh. A mesh without texture coordinates draws nothing.
class zt_IFSTexture : public zt_Texture {
public:
    // Neither the mesh nor the image is owned.
    explicit zt_IFSTexture(zt_IndexFaceSet* mesh = nullptr, zt_Image* image = nullptr);

    void setMesh(zt_IndexFaceSet* mesh) { this->mesh = mesh; }
    zt_IndexFaceSet* getMesh() const { return mesh; }

private:
    zt_IndexFaceSet* mesh = nullptr;
};
