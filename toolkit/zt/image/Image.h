#pragma once
// The toolkit's picture: an RGBA pixel buffer laid out exactly as OpenGL takes a texture image
// (power-of-two storage, rows bottom-up), with the link to the GL texture made from it.

#include <zt/base/BaseObject.h>
#include <zt/material/Color.h>

#include <cstddef>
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
// Every picture budget follows one rule: a limit refuses only what the largest legitimate file
// of its kind would not need, and a hostile file may cost as much time and memory as that
// largest legitimate file, no more. The largest legitimate picture is taken as 8192 x 8192
// pixels (a 45-megapixel camera's photo fits; GL of today holds textures of 16384 and more):
// the storage pixels (bufWidth x bufHeight) an image lets its file readers size it to, until
// zt_Image::setDefaultMaxPixels or the image's own setMaxPixels says otherwise. Its storage
// takes 256 MiB; a reader's own working memory is held to as much again (the PNG and BMP
// readers decode into the storage and need almost none, a progressive JPEG keeps its
// coefficients), and the picture reads in about a second (bench_ImageBench).
constexpr long long ZT_IMAGE_DEFAULT_MAX_PIXELS = 8192LL * 8192;
// A progressive JPEG coded in more scans than this is refused: each scan walks every block of
// its components again, so a few bytes a scan can cost seconds. At the default pixel budget a
// scan of the luminance of a 4096 x 4096 picture takes about 16 ms (bench_ImageBench), so that
// a file of 32 scans at the budget is read or refused within about two seconds, as long as the
// largest plain progressive file takes; libjpeg's own progression uses 10 scans, and optimising
// encoders stay below 32.
constexpr int ZT_IMAGE_MAX_JPEG_SCANS = 32;

// Which variants readPNG and readBMP take; readJPG and readPicture read the same either way.
enum zt_ImageReader : int {
    // An image that has not chosen follows the process-wide choice (zt_Image::setDefaultReader).
    IMAGE_READER_DEFAULT = -1,
    // The classic readers: readPNG takes 8-bit RGB, RGBA, grey and palette PNGs and 1-bit
    // grey, readBMP uncompressed Windows bitmaps. The process starts with these.
    IMAGE_READER_BASIC = 0,
    // Every common variant: PNG of each colour type and depth with its transparency as alpha,
    // BMP also run-length coded and with the OS/2 headers; the image is unchanged on failure.
    IMAGE_READER_FULL = 1,
};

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
    // pipe, a device) fails at once with code 5, "File Open Error.". A picture whose
    // storage would exceed this image's pixel budget (code 1, "Image Too Large Error.") or the
    // texture side limit (code 2, "Texture Too Large Error.") is refused before anything is
    // allocated. Each is reported with class "zt_Image" and the reader's name, naming the file
    // (zt_Report::file), and leaves the image unchanged.

    // The pixel budget of images that have not set their own (ZT_IMAGE_DEFAULT_MAX_PIXELS to
    // begin with), process-wide: the one setting that reaches the images that textures and
    // sprites read into on a user's behalf. A value below 1 restores the default.
    static void setDefaultMaxPixels(long long storagePixels);
    static long long getDefaultMaxPixels();
    // Storage pixels (bufWidth x bufHeight) the readers may size this image to; a negative value
    // follows the process-wide budget again, which an image does until it sets its own.
    // newImage itself takes any size the storage rule allows.
    void setMaxPixels(long long storagePixels) {
        maxPixels = storagePixels < 0 ? -1 : storagePixels;
    }
    long long getMaxPixels() const;

    // The reader (zt_ImageReader) of images that have not chosen their own, process-wide;
    // IMAGE_READER_BASIC to begin with. Any value but IMAGE_READER_FULL restores the basic one.
    static void setDefaultReader(int reader);
    static int getDefaultReader();
    // This image's reader; IMAGE_READER_DEFAULT follows the process-wide one again, which an
    // image does until it chooses. getReader answers the reader in force.
    void setReader(int reader);
    int getReader() const;

    // 8-bit RGB, RGBA, grey and palette PNGs and 1-bit grey; 16-bit data is refused with the
    // image unchanged, other formats leave a zeroed image of the PNG's size. With
    // IMAGE_READER_FULL as readPicture reads a PNG.
    bool readPNG(const std::string& filename);
    // Uncompressed 1, 4, 8, 16, 24 and 32-bit BMPs (16 and 32 bits also with bit fields);
    // the image is unchanged on failure. With IMAGE_READER_FULL as readPicture reads a BMP.
    bool readBMP(const std::string& filename);
    // Baseline and progressive JPEGs decoded to RGB with A = 255, CMYK and YCCK ones converted
    // (inverted, as Adobe writes them, when the file has Adobe's marker); unchanged on failure.
    // A file that ends early is refused, one that lacks only its end marker is read. More than
    // ZT_IMAGE_MAX_JPEG_SCANS scans are refused (code 3, "Too Many Scans Error."); arithmetic
    // coding, a precision other than 8 bits and colour spaces libjpeg cannot convert are
    // refused with code 4, "Unsupported Format Error.".
    bool readJPG(const std::string& filename);
    // A PNG, BMP or JPEG file, told apart by its first bytes, with every common variant: PNG of
    // each colour type and depth (16-bit samples rounded to 8 bits, grey made RGB, a tRNS
    // chunk's transparency as alpha), BMP with Windows and OS/2 headers, uncompressed, with
    // bit fields or run-length coded (pixels the runs skip stay transparent black), JPEG as
    // readJPG. The image is unchanged on failure; a BMP coding this reader does not know
    // (Huffman, 24-bit runs, embedded JPEG or PNG) is reported with code 4, "Unsupported
    // Format Error.".
    bool readPicture(const std::string& filename);
    // A PNG or JPEG held in memory, as mesh files embed their pictures, read as readPicture
    // reads such a file, with the same budget and reports; other bytes are refused.
    bool readPicture(const unsigned char* data, std::size_t size);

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
    long long maxPixels = -1;
    int reader = IMAGE_READER_DEFAULT;
};
