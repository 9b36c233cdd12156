#pragma once
// The toolkit's picture: an RGBA pixel buffer laid out exactly as OpenGL takes a texture image
// (power-of-two storage, rows bottom-up), with the link to the GL texture made from it.

#include <zt/base/BaseObject.h>
#include <zt/material/Color.h>

#include <cstdlib>
#include <memory>
#include <string>

// A rectangle of an image in logical pixels, y counted from the top row.
struct zt_ImageArea {
    int x = -1;
    int y = -1;
    int w = -1;
    int h = -1;
};

// Storage sides never exceed this many pixels.
constexpr int ZT_IMAGE_MAX_STORAGE = 131072;
// The smallest storage side.
constexpr int ZT_IMAGE_MIN_STORAGE = 64;

class zt_Image : public zt_BaseObject {
public:
    // Called with an image whose storage is about to be resized or released (newImage,
    // releaseBuffer, and so every copy, read and the destructor), while its sizes and texName
    // still describe the texture made from it. The texture registry installs it and removes it
    // before it goes: the hook deletes the GL texture, then setUpdate(false), setTexName(0).
    using TextureReleaseHook = void (*)(zt_Image& image);
    // Installs the hook (null removes it) and returns the one installed before.
    static TextureReleaseHook setTextureReleaseHook(TextureReleaseHook hook);

    // An empty image (0 x 0).
    zt_Image();
    // An image of width x height pixels, all bytes 0; empty when either is not positive.
    explicit zt_Image(int width, int height = 0);
    // A copy of the other image's pixels, without its texture.
    zt_Image(const zt_Image& other);
    // As copyImage(other).
    zt_Image& operator=(const zt_Image& other);
    virtual ~zt_Image();

    // ---- size ----------------------------------------------------------------------
    // Releases the texture and the pixels, then sizes the image with every byte 0. Sizes not
    // positive leave it empty (true); a side above ZT_IMAGE_MAX_STORAGE or storage that
    // cannot be allocated leaves it empty and answers false.
    bool newImage(int width, int height);
    // Releases the texture and the pixels: the image becomes 0 x 0.
    void releaseBuffer();
    // Logical size in pixels.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Storage size in pixels: powers of two of at least 64, or 0 for an empty image.
    void getBufferSize(int& storageWidth, int& storageHeight) const;
    int getBufWidth() const { return bufWidth; }
    int getBufHeight() const { return bufHeight; }
    // The first byte of the storage (bufWidth x bufHeight x 4 bytes); null while empty.
    unsigned char* getBufPointer() { return pixels.get(); }
    const unsigned char* getBufPointer() const { return pixels.get(); }

    // ---- pixels (x, y logical, y from the top; false or -1 outside the image) ---------
    // Values are clamped to 0..255.
    bool setRGBA(int x, int y, int r, int g, int b, int a);
    bool setRGB(int x, int y, int r, int g, int b);
    bool setR(int x, int y, int value);
    bool setG(int x, int y, int value);
    bool setB(int x, int y, int value);
    bool setA(int x, int y, int value);
    // Each channel int((component + 1e-8) x 255), clamped, as setRGBA.
    bool setColor(int x, int y, const zt_Color& color);
    // Channel 0..255, or -1 outside.
    int getR(int x, int y) const;
    int getG(int x, int y) const;
    int getB(int x, int y) const;
    int getA(int x, int y) const;
    // Each channel / 255; (0, 0, 0, 1) outside.
    zt_Color getColor(int x, int y) const;
    // Every pixel of the whole storage, beyond the logical image too; nothing when a value
    // lies outside 0..255.
    void fillColor(int r, int g, int b, int a);

    // ---- copies ----------------------------------------------------------------------
    // This image becomes a pixel copy of src (empty when src is); nothing when src is this.
    void copyImage(const zt_Image& src);
    // This image becomes the w x h pixels of src from column x, row y; false (unchanged) when
    // src is null or this image or the rectangle does not lie inside src.
    bool subImage(const zt_Image* src, int x, int y, int w, int h);
    // Puts src's pixels at column x, row y; false (unchanged) when src does not fit there.
    bool replaceSubImage(const zt_Image& src, int x, int y);

    // ---- texture link ----------------------------------------------------------------
    // The GL texture name made from this image; 0 while none.
    unsigned int getTexName() const { return texName; }
    void setTexName(unsigned int name) { texName = name; }
    // True when the pixels changed since the last upload.
    bool getUpdate() const { return updateFlag; }
    // true: the whole image changed; false: nothing changed (area 0, 0, 0, 0).
    void setUpdate(bool flag);
    // Marks only this rectangle as changed (logical pixels, y from the top).
    void setUpdateArea(int x, int y, int w, int h);
    // The changed rectangle; (-1, -1, -1, -1) means the whole image.
    zt_ImageArea getUpdateArea() const { return updateArea; }

    // ---- files (paths may use backslashes; true on success) --------------------------
    // 8-bit RGB, RGBA, grey and palette PNGs and 1-bit grey; 16-bit data is refused with the
    // image unchanged, other formats leave a zeroed image of the PNG's size.
    bool readPNG(const std::string& filename);
    // Uncompressed 1, 4, 8, 16, 24 and 32-bit BMPs (16 and 32 bits also with bit fields);
    // the image is unchanged on failure.
    bool readBMP(const std::string& filename);
    // Baseline and progressive JPEGs decoded to RGB with A = 255; unchanged on failure.
    bool readJPG(const std::string& filename);

private:
    struct FreeDeleter {
        void operator()(unsigned char* p) const { std::free(p); }
    };

    // Byte offset of logical pixel (x, y), or -1 outside the image.
    long pixelOffset(int x, int y) const;
    bool setChannel(int x, int y, int channel, int value);
    int getChannel(int x, int y, int channel) const;
    void markWhole();
    // Releases this image's texture and pixels and takes over decoded's storage.
    void adopt(zt_Image& decoded);

    int width = 0;
    int height = 0;
    int bufWidth = 0;
    int bufHeight = 0;
    std::unique_ptr<unsigned char[], FreeDeleter> pixels;
    unsigned int texName = 0;
    bool updateFlag = true;
    zt_ImageArea updateArea;
};
