#include <zt/image/Image.h>

#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace {

zt_Image::TextureReleaseHook textureReleaseHook = nullptr;
int maxTextureSide = ZT_IMAGE_MAX_STORAGE;

// Deflate cannot expand data by more than about 1032 to 1; a PNG whose pixel rows would need
// more than this many times its size cannot be a whole file, so nothing is allocated for it.
constexpr double ZT_PNG_MAX_EXPANSION = 1100.0;
// A JPEG needs at least one bit for every 8 x 8 block of each component it codes, and a
// component may be sampled down by 4 in both directions: at most 8 * 64 * 16 pixels per byte.
constexpr double ZT_JPEG_MAX_PIXELS_PER_BYTE = 8192.0;

constexpr int RED = 0;
constexpr int GREEN = 1;
constexpr int BLUE = 2;
constexpr int ALPHA = 3;

// The smallest power of two of at least 64 that holds n, or 0 when n is not positive or
// larger than the largest storage side.
int storageSide(int n) {
    if (n <= 0 || n > ZT_IMAGE_MAX_STORAGE) return 0;
    int side = ZT_IMAGE_MIN_STORAGE;
    while (side < n)
        side *= 2;
    return side;
}

int clampChannel(int value) {
    return std::clamp(value, 0, 255);
}

using zt_platform::FileHandle;

// Only a regular file: a named pipe would block the reader, a device never end. A file that
// cannot be opened so is reported by the reader named.
FileHandle openForReading(const std::string& filename, const char* reader) {
    FileHandle file = zt_platform::openRegularFile(zt_platform::nativePath(filename));
    if (!file) reportError("zt_Image", reader, 4, "File Open Error.");
    return file;
}

// The file's length in bytes, the read position left where it was; -1 when unknown.
long fileLength(std::FILE* file) {
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(file);
    if (std::fseek(file, position, SEEK_SET) != 0) return -1;
    return length;
}

struct MallocDeleter {
    void operator()(void* p) const { std::free(p); }
};

// ---- PNG -------------------------------------------------------------------------------
// libpng leaves its functions by longjmp on any error. Every call that may do so sits in one
// of the small functions below, whose locals need no destruction, so the jump skips nothing.
// Once one of them has returned, no libpng call that can fail is made before the next one.

void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    int bitDepth = 0;
    size_t rowBytes = 0;
};

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool readPngHeader(PngReader& reader, std::FILE* file, PngHeader& header) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_init_io(reader.png, file);
    png_set_sig_bytes(reader.png, 4);
    png_set_user_limits(reader.png, ZT_IMAGE_MAX_STORAGE, ZT_IMAGE_MAX_STORAGE);
    png_read_info(reader.png, reader.info);
    header.width = png_get_image_width(reader.png, reader.info);
    header.height = png_get_image_height(reader.png, reader.info);
    header.colorType = png_get_color_type(reader.png, reader.info);
    header.bitDepth = png_get_bit_depth(reader.png, reader.info);
    // Interlaced files arrive as seven passes; libpng merges them into whole rows on request.
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    header.rowBytes = png_get_rowbytes(reader.png, reader.info);
    return true;
}

bool readPngRows(PngReader& reader, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_read_image(reader.png, rows);
    png_read_end(reader.png, nullptr);
    return true;
}

// ---- JPEG ------------------------------------------------------------------------------
// libjpeg's default error handler ends the process; this one jumps back to the reader.
// As with PNG, only the two functions below make calls that can fail.

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // The file ended before its end marker; libjpeg goes on as if it had found one.
    bool endOfFile = false;
    bool tooManyScans = false;
};

void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A file that ends before its last line would otherwise decode "successfully" with grey filler
// rows: once the file has ended, a decoder that runs short of data ends the read. An end alone
// is only a missing end marker, which costs no pixel.
void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (info->err->msg_code == JWRN_JPEG_EOF) error->endOfFile = true;
    if (info->err->msg_code == JWRN_HIT_MARKER && error->endOfFile) jpegErrorExit(info);
}

void jpegSilent(j_common_ptr) {}

// libjpeg calls this before each row of blocks it takes in, so a file with more scans than
// allowed stops at the first block row past the limit.
void jpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= ZT_IMAGE_MAX_JPEG_SCANS)
        return;
    reinterpret_cast<JpegError*>(info->err)->tooManyScans = true;
    jpegErrorExit(info);
}

struct JpegReader {
    jpeg_decompress_struct info{};
    JpegError error{};
    jpeg_progress_mgr progress{};
    bool created = false;
    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool readJpegHeader(JpegReader& reader, std::FILE* file, long memoryLimit) {
    if (setjmp(reader.error.jump)) return false;
    jpeg_create_decompress(&reader.info);
    reader.created = true;
    // Beyond this the whole-image coefficient buffer of a progressive file would need backing
    // store, which this libjpeg lacks: the read fails instead of growing.
    reader.info.mem->max_memory_to_use = memoryLimit;
    reader.progress.progress_monitor = jpegProgress;
    reader.info.progress = &reader.progress;
    jpeg_stdio_src(&reader.info, file);
    jpeg_read_header(&reader.info, TRUE);
    reader.info.out_color_space = JCS_RGB;
    return true;
}

// Whether a progressive file sent every bit of every coefficient; one cut between two scans
// decodes without running short, but lacks the later ones.
bool progressionComplete(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode || !info.coef_bits) return true;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0) return false;
    return true;
}

// Decodes into storage laid out as zt_Image keeps it (rows bottom-up, bufWidth pixels apart).
bool readJpegPixels(JpegReader& reader, unsigned char* storage, int bufWidth) {
    if (setjmp(reader.error.jump)) return false;
    jpeg_start_decompress(&reader.info);
    const int width = static_cast<int>(reader.info.output_width);
    const int height = static_cast<int>(reader.info.output_height);
    if (reader.info.output_components != 3) return false;
    JSAMPARRAY row = (*reader.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&reader.info),
                                                      JPOOL_IMAGE, width * 3, 1);
    while (reader.info.output_scanline < reader.info.output_height) {
        const int y = static_cast<int>(reader.info.output_scanline);
        if (jpeg_read_scanlines(&reader.info, row, 1) != 1) return false;
        unsigned char* out = storage + 4L * (height - 1 - y) * bufWidth;
        for (int x = 0; x < width; ++x) {
            out[4 * x + RED] = row[0][3 * x];
            out[4 * x + GREEN] = row[0][3 * x + 1];
            out[4 * x + BLUE] = row[0][3 * x + 2];
            out[4 * x + ALPHA] = 255;
        }
    }
    // The coefficient record goes with the image's memory at the finish.
    if (reader.error.endOfFile && !progressionComplete(reader.info)) return false;
    jpeg_finish_decompress(&reader.info);
    return true;
}

// ---- BMP -------------------------------------------------------------------------------

constexpr uint32_t BMP_RGB = 0;
constexpr uint32_t BMP_BITFIELDS = 3;
constexpr uint32_t BMP_ALPHABITFIELDS = 6;

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One channel of a bit-field pixel, scaled to 0..255; `fallback` when the mask is empty.
struct BmpField {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    explicit BmpField(uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        maximum = mask >> shift;
    }
    int extract(uint32_t pixel, int fallback) const {
        if (mask == 0) return fallback;
        return static_cast<int>(uint64_t((pixel & mask) >> shift) * 255u / maximum);
    }
};

} // namespace

// ---- construction and size ------------------------------------------------------------

zt_Image::TextureReleaseHook zt_Image::setTextureReleaseHook(TextureReleaseHook hook) {
    return std::exchange(textureReleaseHook, hook);
}

void zt_Image::setMaxTextureSide(int side) {
    maxTextureSide = std::clamp(side, ZT_IMAGE_MIN_STORAGE, ZT_IMAGE_MAX_STORAGE);
}

int zt_Image::getMaxTextureSide() {
    return maxTextureSide;
}

bool zt_Image::fitsBudget(long long w, long long h, const char* reader) const {
    // The storage sides without the storage rule's ceiling, so that any claimed size compares.
    const auto side = [](long long n) {
        long long s = ZT_IMAGE_MIN_STORAGE;
        while (s < n)
            s *= 2;
        return s;
    };
    const long long sw = side(w);
    const long long sh = side(h);
    if (sw > maxPixels / sh) return reportError("zt_Image", reader, 1, "Image Too Large Error.");
    if (sw > maxTextureSide || sh > maxTextureSide)
        return reportError("zt_Image", reader, 2, "Texture Too Large Error.");
    return true;
}

zt_Image::zt_Image() : zt_BaseObject(TYPE_IMAGE) {}

zt_Image::zt_Image(int w, int h) : zt_BaseObject(TYPE_IMAGE) {
    newImage(w, h);
}

zt_Image::zt_Image(const zt_Image& other) : zt_BaseObject(TYPE_IMAGE) {
    copyImage(other);
}

zt_Image& zt_Image::operator=(const zt_Image& other) {
    copyImage(other);
    return *this;
}

zt_Image::~zt_Image() {
    releaseBuffer();
}

bool zt_Image::newImage(int w, int h) {
    releaseBuffer();
    if (w <= 0 || h <= 0) return true;
    const int sw = storageSide(w);
    const int sh = storageSide(h);
    if (sw == 0 || sh == 0) return false;
    // calloc hands out zeroed pages lazily, and answers null instead of throwing.
    pixels.reset(static_cast<unsigned char*>(std::calloc(size_t(sw) * size_t(sh), 4)));
    if (!pixels) return false;
    width = w;
    height = h;
    bufWidth = sw;
    bufHeight = sh;
    markWhole();
    return true;
}

void zt_Image::releaseBuffer() {
    // First, while the sizes still tell the registry how much texture memory goes with it.
    if (textureReleaseHook) textureReleaseHook(*this);
    width = height = bufWidth = bufHeight = 0;
    pixels.reset();
    markWhole();
}

void zt_Image::adopt(zt_Image& decoded) {
    releaseBuffer();
    std::swap(pixels, decoded.pixels);
    std::swap(width, decoded.width);
    std::swap(height, decoded.height);
    std::swap(bufWidth, decoded.bufWidth);
    std::swap(bufHeight, decoded.bufHeight);
    markWhole();
}

void zt_Image::getBufferSize(int& storageWidth, int& storageHeight) const {
    storageWidth = bufWidth;
    storageHeight = bufHeight;
}

// ---- pixels -----------------------------------------------------------------------------

long zt_Image::pixelOffset(int x, int y) const {
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height) return -1;
    return 4L * (x + long(height - 1 - y) * bufWidth);
}

void zt_Image::markWhole() {
    updateArea = zt_ImageArea{};
    updateFlag = true;
}

bool zt_Image::setRGBA(int x, int y, int r, int g, int b, int a) {
    const long offset = pixelOffset(x, y);
    if (offset < 0) return false;
    unsigned char* p = pixels.get() + offset;
    p[RED] = static_cast<unsigned char>(clampChannel(r));
    p[GREEN] = static_cast<unsigned char>(clampChannel(g));
    p[BLUE] = static_cast<unsigned char>(clampChannel(b));
    p[ALPHA] = static_cast<unsigned char>(clampChannel(a));
    markWhole();
    return true;
}

bool zt_Image::setRGB(int x, int y, int r, int g, int b) {
    return setRGBA(x, y, r, g, b, 255);
}

bool zt_Image::setChannel(int x, int y, int channel, int value) {
    const long offset = pixelOffset(x, y);
    if (offset < 0) return false;
    pixels[offset + channel] = static_cast<unsigned char>(clampChannel(value));
    markWhole();
    return true;
}

bool zt_Image::setR(int x, int y, int value) {
    return setChannel(x, y, RED, value);
}
bool zt_Image::setG(int x, int y, int value) {
    return setChannel(x, y, GREEN, value);
}
bool zt_Image::setB(int x, int y, int value) {
    return setChannel(x, y, BLUE, value);
}
bool zt_Image::setA(int x, int y, int value) {
    return setChannel(x, y, ALPHA, value);
}

bool zt_Image::setColor(int x, int y, const zt_Color& color) {
    // Truncation with a tiny upward bias; a colour read back with getColor converts to the
    // same channel values again.
    const auto channel = [](float c) { return static_cast<int>((c + 1e-8) * 255); };
    return setRGBA(x, y, channel(color.getR()), channel(color.getG()), channel(color.getB()),
                   channel(color.getA()));
}

int zt_Image::getChannel(int x, int y, int channel) const {
    const long offset = pixelOffset(x, y);
    return offset < 0 ? -1 : pixels[offset + channel];
}

int zt_Image::getR(int x, int y) const {
    return getChannel(x, y, RED);
}
int zt_Image::getG(int x, int y) const {
    return getChannel(x, y, GREEN);
}
int zt_Image::getB(int x, int y) const {
    return getChannel(x, y, BLUE);
}
int zt_Image::getA(int x, int y) const {
    return getChannel(x, y, ALPHA);
}

zt_Color zt_Image::getColor(int x, int y) const {
    zt_Color color;
    const long offset = pixelOffset(x, y);
    if (offset < 0) {
        color.init();
        return color;
    }
    const unsigned char* p = pixels.get() + offset;
    color.init(p[RED] / 255.0, p[GREEN] / 255.0, p[BLUE] / 255.0, p[ALPHA] / 255.0);
    return color;
}

void zt_Image::fillColor(int r, int g, int b, int a) {
    for (int value : {r, g, b, a})
        if (value < 0 || value > 255) return;
    if (pixels) {
        const size_t rowBytes = size_t(bufWidth) * 4;
        unsigned char* first = pixels.get();
        for (int x = 0; x < bufWidth; ++x) {
            first[4 * x + RED] = static_cast<unsigned char>(r);
            first[4 * x + GREEN] = static_cast<unsigned char>(g);
            first[4 * x + BLUE] = static_cast<unsigned char>(b);
            first[4 * x + ALPHA] = static_cast<unsigned char>(a);
        }
        for (int row = 1; row < bufHeight; ++row)
            std::memcpy(first + row * rowBytes, first, rowBytes);
    }
    markWhole();
}

// ---- copies -----------------------------------------------------------------------------

void zt_Image::copyImage(const zt_Image& src) {
    if (&src == this) return;
    releaseBuffer();
    if (!src.pixels || !newImage(src.width, src.height)) return;
    std::memcpy(pixels.get(), src.pixels.get(), size_t(bufWidth) * size_t(bufHeight) * 4);
}

bool zt_Image::subImage(const zt_Image* src, int x, int y, int w, int h) {
    if (!src || src == this || x < 0 || y < 0 || w < 1 || h < 1) return false;
    if (long(x) + w > src->width || long(y) + h > src->height) return false;
    if (!newImage(w, h)) return false;
    for (int i = 0; i < h; ++i)
        std::memcpy(pixels.get() + pixelOffset(0, i),
                    src->pixels.get() + src->pixelOffset(x, y + i), size_t(w) * 4);
    return true;
}

bool zt_Image::replaceSubImage(const zt_Image& src, int x, int y) {
    if (x < 0 || y < 0 || long(x) + src.width > width || long(y) + src.height > height)
        return false;
    for (int i = 0; i < src.height; ++i)
        std::memmove(pixels.get() + pixelOffset(x, y + i), src.pixels.get() + src.pixelOffset(0, i),
                     size_t(src.width) * 4);
    markWhole();
    return true;
}

// ---- texture link -------------------------------------------------------------------------

void zt_Image::setUpdate(bool flag) {
    if (flag) {
        markWhole();
        return;
    }
    updateArea = zt_ImageArea{0, 0, 0, 0};
    updateFlag = false;
}

void zt_Image::setUpdateArea(int x, int y, int w, int h) {
    updateArea = zt_ImageArea{x, y, w, h};
    updateFlag = true;
}

// ---- PNG files ------------------------------------------------------------------------------

bool zt_Image::readPNG(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    FileHandle file = openForReading(filename, "readPNG");
    if (!file) return false;
    png_byte signature[4];
    if (std::fread(signature, 1, 4, file.get()) != 4 || png_sig_cmp(signature, 0, 4) != 0)
        return false;
    const long length = fileLength(file.get());
    if (length < 0) return false;

    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!reader.png) return false;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return false;
    PngHeader header;
    if (!readPngHeader(reader, file.get(), header)) return false;
    if (header.bitDepth == 16) return false;
    if (!fitsBudget(header.width, header.height, "readPNG")) return false;
    if (double(header.height) * double(header.rowBytes) > double(length) * ZT_PNG_MAX_EXPANSION)
        return false;

    const int w = static_cast<int>(header.width);
    const int h = static_cast<int>(header.height);
    if (!newImage(w, h)) return false;

    enum class Layout { RGB, RGBA, GREY, GREY1, PALETTE };
    Layout layout;
    if (header.colorType == PNG_COLOR_TYPE_RGB && header.bitDepth == 8)
        layout = Layout::RGB;
    else if (header.colorType == PNG_COLOR_TYPE_RGB_ALPHA && header.bitDepth == 8)
        layout = Layout::RGBA;
    else if (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth == 8)
        layout = Layout::GREY;
    else if (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth == 1)
        layout = Layout::GREY1;
    else if (header.colorType == PNG_COLOR_TYPE_PALETTE && header.bitDepth == 8)
        layout = Layout::PALETTE;
    else
        return false;

    std::unique_ptr<png_byte, MallocDeleter> rowData(
        static_cast<png_byte*>(std::malloc(header.rowBytes * header.height)));
    std::unique_ptr<png_bytep, MallocDeleter> rows(
        static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * header.height)));
    if (!rowData || !rows) return false;
    for (int y = 0; y < h; ++y)
        rows.get()[y] = rowData.get() + size_t(y) * header.rowBytes;
    if (!readPngRows(reader, rows.get())) return false;
    file.reset();

    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (layout == Layout::PALETTE) png_get_PLTE(reader.png, reader.info, &palette, &paletteSize);

    for (int y = 0; y < h; ++y) {
        const png_byte* in = rows.get()[y];
        unsigned char* out = pixels.get() + pixelOffset(0, y);
        switch (layout) {
        case Layout::RGBA:
            std::memcpy(out, in, size_t(w) * 4);
            break;
        case Layout::RGB:
            for (int x = 0; x < w; ++x) {
                out[4 * x + RED] = in[3 * x];
                out[4 * x + GREEN] = in[3 * x + 1];
                out[4 * x + BLUE] = in[3 * x + 2];
                out[4 * x + ALPHA] = 255;
            }
            break;
        case Layout::GREY:
            for (int x = 0; x < w; ++x) {
                out[4 * x + RED] = out[4 * x + GREEN] = out[4 * x + BLUE] = in[x];
                out[4 * x + ALPHA] = 255;
            }
            break;
        case Layout::GREY1:
            for (int x = 0; x < w; ++x) {
                const bool set = (in[x / 8] >> (7 - x % 8)) & 1;
                out[4 * x + RED] = out[4 * x + GREEN] = out[4 * x + BLUE] = set ? 255 : 0;
                out[4 * x + ALPHA] = 255;
            }
            break;
        case Layout::PALETTE:
            // An index past the palette's end shows black rather than reading beyond it.
            for (int x = 0; x < w; ++x) {
                const int index = in[x];
                const bool known = palette && index < paletteSize;
                out[4 * x + RED] = known ? palette[index].red : 0;
                out[4 * x + GREEN] = known ? palette[index].green : 0;
                out[4 * x + BLUE] = known ? palette[index].blue : 0;
                out[4 * x + ALPHA] = 255;
            }
            break;
        }
    }
    markWhole();
    return true;
}

// ---- BMP files ------------------------------------------------------------------------------

bool zt_Image::readBMP(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    FileHandle file = openForReading(filename, "readBMP");
    if (!file) return false;
    const long length = fileLength(file.get());
    unsigned char head[14 + 124] = {};
    if (length < 0 || std::fread(head, 1, 18, file.get()) != 18) return false;
    if (head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t dataOffset = le32(head + 10);
    const uint32_t infoSize = le32(head + 14);
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false;
    if (std::fread(head + 18, 1, infoSize - 4, file.get()) != infoSize - 4) return false;
    const unsigned char* info = head + 14;
    const int32_t w = static_cast<int32_t>(le32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(le32(info + 8));
    const int planes = le16(info + 12);
    const int bits = le16(info + 14);
    const uint32_t compression = le32(info + 16);
    const uint32_t colorsUsed = le32(info + 32);

    if (planes != 1 || w < 1 || w > ZT_IMAGE_MAX_STORAGE) return false;
    if (rawHeight == 0 || rawHeight < -ZT_IMAGE_MAX_STORAGE || rawHeight > ZT_IMAGE_MAX_STORAGE)
        return false;
    const bool bottomUp = rawHeight > 0;
    const int h = bottomUp ? rawHeight : -rawHeight;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const bool bitFields = compression == BMP_BITFIELDS || compression == BMP_ALPHABITFIELDS;
    if (compression != BMP_RGB && !(bitFields && (bits == 16 || bits == 32))) return false;

    // Bit masks follow a 40-byte header; larger headers hold them.
    BmpField red(0x00FF0000), green(0x0000FF00), blue(0x000000FF), alpha;
    if (bits == 16) red = BmpField(0x7C00), green = BmpField(0x03E0), blue = BmpField(0x001F);
    if (bitFields) {
        unsigned char masks[16] = {};
        if (infoSize == 40) {
            const size_t count = compression == BMP_ALPHABITFIELDS ? 16 : 12;
            if (std::fread(masks, 1, count, file.get()) != count) return false;
        } else {
            std::memcpy(masks, info + 40, infoSize >= 56 ? 16 : 12);
        }
        red = BmpField(le32(masks));
        green = BmpField(le32(masks + 4));
        blue = BmpField(le32(masks + 8));
        alpha = BmpField(le32(masks + 12));
    }

    unsigned char palette[256 * 4] = {};
    uint32_t paletteSize = 0;
    if (bits <= 8) {
        paletteSize = colorsUsed == 0 ? 1u << bits : colorsUsed;
        if (paletteSize > (1u << bits)) return false;
        if (std::fread(palette, 4, paletteSize, file.get()) != paletteSize) return false;
    }

    if (!fitsBudget(w, h, "readBMP")) return false;
    const uint64_t stride = (uint64_t(w) * uint64_t(bits) + 31) / 32 * 4;
    if (uint64_t(dataOffset) + stride * uint64_t(h) > uint64_t(length)) return false;
    if (std::fseek(file.get(), static_cast<long>(dataOffset), SEEK_SET) != 0) return false;

    std::unique_ptr<unsigned char, MallocDeleter> row(
        static_cast<unsigned char*>(std::malloc(stride)));
    zt_Image decoded;
    if (!row || !decoded.newImage(w, h)) return false;
    const unsigned char* in = row.get();
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        if (std::fread(row.get(), 1, stride, file.get()) != stride) return false;
        const int y = bottomUp ? h - 1 - fileRow : fileRow;
        unsigned char* out = decoded.pixels.get() + decoded.pixelOffset(0, y);
        for (int x = 0; x < w; ++x) {
            unsigned char* p = out + 4 * x;
            if (bits <= 8) {
                const int perByte = 8 / bits;
                const int shift = 8 - bits * (x % perByte + 1);
                const uint32_t index = (in[x / perByte] >> shift) & ((1u << bits) - 1);
                // An index past the palette's end shows black rather than reading beyond it.
                const bool known = index < paletteSize;
                p[RED] = known ? palette[4 * index + 2] : 0;
                p[GREEN] = known ? palette[4 * index + 1] : 0;
                p[BLUE] = known ? palette[4 * index] : 0;
                p[ALPHA] = 255;
            } else if (bits == 24) {
                p[RED] = in[3 * x + 2];
                p[GREEN] = in[3 * x + 1];
                p[BLUE] = in[3 * x];
                p[ALPHA] = 255;
            } else {
                const uint32_t pixel = bits == 16 ? le16(in + 2 * x) : le32(in + 4 * x);
                p[RED] = static_cast<unsigned char>(red.extract(pixel, 0));
                p[GREEN] = static_cast<unsigned char>(green.extract(pixel, 0));
                p[BLUE] = static_cast<unsigned char>(blue.extract(pixel, 0));
                p[ALPHA] = static_cast<unsigned char>(alpha.extract(pixel, 255));
            }
        }
    }
    adopt(decoded);
    return true;
}

// ---- JPEG files -----------------------------------------------------------------------------

bool zt_Image::readJPG(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    FileHandle file = openForReading(filename, "readJPG");
    if (!file) return false;
    const long length = fileLength(file.get());
    if (length < 0) return false;

    JpegReader reader;
    reader.info.err = jpeg_std_error(&reader.error.manager);
    reader.error.manager.error_exit = jpegErrorExit;
    reader.error.manager.emit_message = jpegMessage;
    reader.error.manager.output_message = jpegSilent;
    // The decoder may use as much memory beside the picture as the picture's storage budget.
    const long long memoryLimit = std::min<long long>(maxPixels, LONG_MAX / 4) * 4;
    if (!readJpegHeader(reader, file.get(), static_cast<long>(std::max(1LL, memoryLimit))))
        return false;

    const double w = reader.info.image_width;
    const double h = reader.info.image_height;
    if (!fitsBudget(reader.info.image_width, reader.info.image_height, "readJPG")) return false;
    // Arithmetic coding has no minimum size per block, so no file size can vouch for its pixels.
    if (reader.info.arith_code || w * h > double(length) * ZT_JPEG_MAX_PIXELS_PER_BYTE)
        return false;

    zt_Image decoded;
    if (!decoded.newImage(static_cast<int>(w), static_cast<int>(h))) return false;
    if (!readJpegPixels(reader, decoded.pixels.get(), decoded.bufWidth)) {
        if (reader.error.tooManyScans)
            return reportError("zt_Image", "readJPG", 3, "Too Many Scans Error.");
        if (reader.error.manager.msg_code == JERR_NO_BACKING_STORE)
            return reportError("zt_Image", "readJPG", 1, "Image Too Large Error.");
        return false;
    }
    adopt(decoded);
    return true;
}
