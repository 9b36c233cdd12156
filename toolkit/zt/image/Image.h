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
// The pixel budget a new image gives its file readers: storage of at most 4096 x 4096 pixels,
// 64 MiB. A reader's own working memory (PNG rows, JPEG coefficients) is held to as much
// again, so a picture at the budget takes about 128 MiB while it loads, and reads in a few
// hundred milliseconds; 4096 x 4096 is also a texture that GL hardware of the OpenGL 1.x
// years already held.
constexpr long long ZT_IMAGE_DEFAULT_MAX_PIXELS = 4096LL * 4096;
// A progressive JPEG coded in more scans than this is refused: each scan walks every block of
// its components again, so a few bytes a scan can cost seconds. At the default pixel budget a
// scan of the luminance takes about 16 ms (bench_ImageBench), so that a file of 32 scans is
// read or refused within a second; libjpeg's own progression uses 10 scans, and optimising
// encoders stay below 32.
constexpr int ZT_IMAGE_MAX_JPEG_SCANS = 32;

class zt_Image : public zt_BaseObject {
public:
    // Called with an image whose storage is about to be resized or released (newImage,
    // releaseBuffer, and so every copy, read and the destructor), while its sizes and texName
    // still describe the texture made from it. The texture registry installs it and removes it
    // before it goes: the hook deletes the GL texture, then setUpdate(false), setTexName(0).
    using TextureReleaseHook = void (*)(zt_Image& image);
    // Installs the hook (null removes it) and returns the one installed before.
    static TextureReleaseHook setTextureReleaseHook(TextureReleaseHook hook);

    // The largest storage side a texture of the GL in use holds, process-wide: the readers
    // refuse pictures whose storage would be wider or higher. ZT_IMAGE_MAX_STORAGE until a GL
    // window tells its own limit (zt_TextureDraw::adoptTextureLimit); values below 64 or above
    // ZT_IMAGE_MAX_STORAGE are taken as those bounds.
    static void setMaxTextureSide(int side);
    static int getMaxTextureSide();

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
    // Only regular files are read: a file that cannot be opened so (missing, a folder, a named
    // pipe, a device) fails at once with code 4, "File Open Error.". A picture whose
    // storage would exceed this image's pixel budget (code 1, "Image Too Large Error.") or the
    // texture side limit (code 2, "Texture Too Large Error.") is refused before anything is
    // allocated. Each is reported with class "zt_Image" and the reader's name, naming the file
    // (zt_Report::file), and leaves the image unchanged.

    // Storage pixels (bufWidth x bufHeight) the readers may size this image to,
    // ZT_IMAGE_DEFAULT_MAX_PIXELS to begin with; newImage itself takes any size the storage
    // rule allows.
    void setMaxPixels(long long storagePixels) { maxPixels = storagePixels; }
    long long getMaxPixels() const { return maxPixels; }
    // 8-bit RGB, RGBA, grey and palette PNGs and 1-bit grey; 16-bit data is refused with the
    // image unchanged, other formats leave a zeroed image of the PNG's size.
    bool readPNG(const std::string& filename);
    // Uncompressed 1, 4, 8, 16, 24 and 32-bit BMPs (16 and 32 bits also with bit fields);
    // the image is unchanged on failure.
    bool readBMP(const std::string& filename);
    // Baseline and progressive JPEGs decoded to RGB with A = 255; unchanged on failure. A file
    // that ends early is refused, one that lacks only its end marker is read. More than
    // ZT_IMAGE_MAX_JPEG_SCANS scans are refused (code 3, "Too Many Scans Error.").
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
    // Whether a reader may size this image to width x height; reports by the reader's name
    // when not.
    bool fitsBudget(long long width, long long height, const char* reader) const;

    int width = 0;
    int height = 0;
    int bufWidth = 0;
    int bufHeight = 0;
    std::unique_ptr<unsigned char[], FreeDeleter> pixels;
    unsigned int texName = 0;
    bool updateFlag = true;
    zt_ImageArea updateArea;
    long long maxPixels = ZT_IMAGE_DEFAULT_MAX_PIXELS;
};
