/*
 * Owns the pixel storage behind zt_Image and fills it from picture files. Logical coordinates,
 * counted from the top row, become byte offsets into padded, bottom-up storage at a single point,
 * which the pixel accessors and rectangle copies share. Sizing, copying and reading release the
 * old storage first, so the texture hook runs before the sizes are lost. A file read opens the
 * file, builds a budget from the target image and hands both to a decoder. Except for the classic
 * PNG path, decoding goes into a scratch image whose storage is taken over only on success.
 */
#include <zt/image/Image.h>

#include "BmpReader_internal.h"
#include "JpegReader_internal.h"
#include "PictureFiles_internal.h"
#include "PngReader_internal.h"

#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace zt_image_internal;

namespace {

zt_Image::TextureReleaseHook textureReleaseHook = nullptr;
int maxTextureSide = ZT_IMAGE_MAX_STORAGE;
// Process-wide defaults, read when a picture read starts; changing them does not touch images
// already loaded.
long long defaultMaxPixels = ZT_IMAGE_DEFAULT_MAX_PIXELS;
int defaultReader = IMAGE_READER_BASIC;

// The smallest power of two of at least 64 that holds n, or 0 when n is not positive or
// larger than the largest storage side.
int storageSide(int n) {
    // The upper check also bounds the doubling below: 131072 is 64 doubled eleven times, so the
    // loop can land on the ceiling but never pass it. For example, 64 stays 64, 65 gives 128 and
    // 100000 gives 131072.
    if (n <= 0 || n > ZT_IMAGE_MAX_STORAGE) return 0;
    int side = ZT_IMAGE_MIN_STORAGE;
    while (side < n)
        side *= 2;
    return side;
}

// Needed before narrowing to a byte, where 300 would otherwise wrap to 44 instead of becoming 255.
int clampChannel(int value) {
    return std::clamp(value, 0, 255);
}

// The file's length in bytes, the read position left where it was; -1 when unknown.
long fileLength(std::FILE* file) {
    // Taken before the seek to the end, which would otherwise lose the caller's place.
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(file);
    if (std::fseek(file, position, SEEK_SET) != 0) return -1;
    return length;
}

using Decoder = bool (*)(const PictureFile&, const ReadBudget&, zt_Image&);

// The format a file's first bytes name, or null.
Decoder decoderFor(std::FILE* file) {
    unsigned char start[4] = {};
    const size_t got = std::fread(start, 1, sizeof start, file);
    // The decoder parses the file from its first byte again, so the signature bytes must be given
    // back. This also clears the end-of-file state a very short file leaves.
    std::rewind(file);
    if (got >= 4 && start[0] == 0x89 && start[1] == 'P' && start[2] == 'N' && start[3] == 'G')
        return readFullPng;
    if (got >= 2 && start[0] == 'B' && start[1] == 'M') return readFullBmp;
    if (got >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) return readJpeg;
    return nullptr;
}

} // namespace

// ---- what the readers share -----------------------------------------------------------------

namespace zt_image_internal {

// Callers return this result directly as their own failure answer.
bool report(const char* reader, PictureProblem problem) {
    return reportError("zt_Image", reader, problem.code, problem.message);
}

// Judges the padded storage a picture would get, not its logical size. Both limits are checked
// before the decoder sizes the image, so an oversized claim in a header costs no allocation.
bool ReadBudget::fits(long long w, long long h) const {
    // The storage sides without the storage rule's ceiling, so that any claimed size compares.
    const auto side = [](long long n) {
        long long s = ZT_IMAGE_MIN_STORAGE;
        while (s < n)
            s *= 2;
        return s;
    };
    const long long sw = side(w);
    const long long sh = side(h);
    // Dividing keeps the product of two large sides from overflowing. With the default budget of
    // 67108864, a 5000 x 5000 picture needs 8192 x 8192 and just fits, since 67108864 / 8192 is
    // 8192; at 8193 x 5000 the width pads to 16384 and is refused.
    if (sw > maxPixels / sh) return report(reader, TOO_LARGE);
    if (sw > maxSide || sh > maxSide) return report(reader, TEXTURE_TOO_LARGE);
    return true;
}

long long ReadBudget::workingBytes() const {
    // Four bytes for each budgeted pixel, 268435456 at the default. The budget is capped before
    // multiplying, because an image may set one so large that the product would overflow.
    return std::min(maxPixels, LLONG_MAX / 4) * 4;
}

} // namespace zt_image_internal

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

zt_Image::zt_Image() : zt_BaseObject(TYPE_IMAGE) {}

// The answer of newImage is dropped here, so a failed allocation shows only as an image of size 0.
zt_Image::zt_Image(int w, int h) : zt_BaseObject(TYPE_IMAGE) {
    newImage(w, h);
}

zt_Image::zt_Image(const zt_Image& other) : zt_BaseObject(TYPE_IMAGE) {
    copyImage(other);
}

// Only pixels and size are taken over; this image keeps its own pixel budget and reader choice.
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
    // The sizes are set only once storage exists, so after a failure the image is still the
    // consistent 0 x 0 that releaseBuffer left.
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

// After the release this image holds null and zeros, so the swaps leave `decoded` empty and the
// storage with a single owner. Budget, reader choice and texture name are not swapped: they belong
// to the target.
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
    // Rows are flipped and stepped by the storage width. In a 100 x 50 image stored 128 wide, (0,
    // 0) lies at 4 * 49 * 128 = 25088 and (0, 49) at 0. Padding therefore sits to the right of
    // each row and after the top one.
    return 4L * (x + long(height - 1 - y) * bufWidth);
}

// A default-constructed area, all -1, stands for the whole image. Any narrower area set earlier is
// forgotten.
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

// `channel` is the byte's position within the pixel and is not checked; the callers pass RED,
// GREEN, BLUE or ALPHA.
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
    // Components outside 0..1 are not rejected: 1.5 becomes 382 and is then clamped to 255 by
    // setRGBA.
    return setRGBA(x, y, channel(color.getR()), channel(color.getG()), channel(color.getB()),
                   channel(color.getA()));
}

// -1 cannot be confused with a stored value, since a byte reads as 0..255.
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
    // All four values are checked before the first write, so a bad one leaves pixels and update
    // state alone. Unlike the setters, nothing is clamped.
    for (int value : {r, g, b, a})
        if (value < 0 || value > 255) return;
    if (pixels) {
        const size_t rowBytes = size_t(bufWidth) * 4;
        unsigned char* first = pixels.get();
        // One storage row is built pixel by pixel, padding included, and then copied as a block to
        // the others.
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
    // Without this check, releasing the buffer would destroy the very pixels to be copied.
    if (&src == this) return;
    releaseBuffer();
    if (!src.pixels || !newImage(src.width, src.height)) return;
    // Equal logical sizes always give equal storage sides, so the two buffers match byte for byte
    // and can be copied whole.
    std::memcpy(pixels.get(), src.pixels.get(), size_t(bufWidth) * size_t(bufHeight) * 4);
}

bool zt_Image::subImage(const zt_Image* src, int x, int y, int w, int h) {
    // The image itself is refused as a source because newImage would free the pixels before they
    // are read.
    if (!src || src == this || x < 0 || y < 0 || w < 1 || h < 1) return false;
    if (long(x) + w > src->width || long(y) + h > src->height) return false;
    if (!newImage(w, h)) return false;
    // Copied row by row, as the two storages may differ in width and each flips its rows by its
    // own height.
    for (int i = 0; i < h; ++i)
        std::memcpy(pixels.get() + pixelOffset(0, i),
                    src->pixels.get() + src->pixelOffset(x, y + i), size_t(w) * 4);
    return true;
}

bool zt_Image::replaceSubImage(const zt_Image& src, int x, int y) {
    if (x < 0 || y < 0 || long(x) + src.width > width || long(y) + src.height > height)
        return false;
    // src may be this image, which passes the check only at (0, 0); source and target then
    // coincide, which memmove allows and memcpy does not. An empty src copies nothing and still
    // succeeds.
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
    // An area of zeros means nothing changed, as distinct from the -1 values that mean everything
    // did.
    updateArea = zt_ImageArea{0, 0, 0, 0};
    updateFlag = false;
}

void zt_Image::setUpdateArea(int x, int y, int w, int h) {
    // Call this after writing the pixels: each setter ends in markWhole, which would replace the
    // rectangle. The values are stored as given, without a check against the image's size.
    updateArea = zt_ImageArea{x, y, w, h};
    updateFlag = true;
}

// ---- files -----------------------------------------------------------------------------------

void zt_Image::setDefaultMaxPixels(long long storagePixels) {
    defaultMaxPixels = storagePixels < 1 ? ZT_IMAGE_DEFAULT_MAX_PIXELS : storagePixels;
}

long long zt_Image::getDefaultMaxPixels() {
    return defaultMaxPixels;
}

long long zt_Image::getMaxPixels() const {
    // Only a negative value follows the default. A budget of 0 is the image's own and refuses
    // every picture, since storage is at least 64 x 64.
    return maxPixels < 0 ? defaultMaxPixels : maxPixels;
}

void zt_Image::setDefaultReader(int choice) {
    // IMAGE_READER_DEFAULT is never stored here, so getReader resolves an image's choice in one
    // step.
    defaultReader = choice == IMAGE_READER_FULL ? IMAGE_READER_FULL : IMAGE_READER_BASIC;
}

int zt_Image::getDefaultReader() {
    return defaultReader;
}

void zt_Image::setReader(int choice) {
    // The default choice is kept unresolved, so that later changes of the process-wide reader
    // still reach this image.
    if (choice == IMAGE_READER_DEFAULT || choice == IMAGE_READER_FULL)
        reader = choice;
    else
        reader = IMAGE_READER_BASIC;
}

int zt_Image::getReader() const {
    return reader == IMAGE_READER_DEFAULT ? defaultReader : reader;
}

namespace {

// Only a regular file: a named pipe would block the reader, a device never end. A file that
// cannot be opened so is reported by the reader named.
zt_platform::FileHandle openForReading(const std::string& filename, const char* reader,
                                       PictureFile& file) {
    // The handle goes back to the caller and must outlive `file`, which holds just the raw pointer
    // from it.
    zt_platform::FileHandle handle =
        zt_platform::openRegularFile(zt_platform::nativePath(filename));
    if (handle)
        file = PictureFile{handle.get(), fileLength(handle.get())};
    else
        report(reader, OPEN_FAILED);
    return handle;
}

// `image` must be the one the caller reads into, not the scratch image, whose own budget is unset
// and would ignore a setMaxPixels made by the user.
ReadBudget budgetOf(const zt_Image& image, const char* reader) {
    return ReadBudget{reader, image.getMaxPixels(), maxTextureSide};
}

// Decodes the file into `decoded`, an empty image, with the given decoder or, without one, the
// full reader of the format its first bytes name.
bool decodeFile(const std::string& filename, const ReadBudget& budget, Decoder decode,
                zt_Image& decoded) {
    PictureFile file;
    const zt_platform::FileHandle handle = openForReading(filename, budget.reader, file);
    if (!handle) return false;
    if (!decode) decode = decoderFor(file.file);
    // When the first bytes match no known format, this fails without a report of its own.
    return decode && decode(file, budget, decoded);
}

} // namespace

bool zt_Image::readPNG(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    // The full reader goes through a scratch image, so a failure midway cannot disturb this one.
    if (getReader() == IMAGE_READER_FULL) {
        zt_Image decoded;
        if (!decodeFile(filename, budgetOf(*this, "readPNG"), readFullPng, decoded)) return false;
        adopt(decoded);
        return true;
    }
    // The classic reader sizes this image itself once the header is read.
    PictureFile file;
    const zt_platform::FileHandle handle = openForReading(filename, "readPNG", file);
    return handle && readBasicPng(file, budgetOf(*this, "readPNG"), *this);
}

bool zt_Image::readBMP(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    const Decoder decode = getReader() == IMAGE_READER_FULL ? readFullBmp : readBasicBmp;
    // Rows may run out after the image has been sized; the half-filled result then dies with this
    // scratch image.
    zt_Image decoded;
    if (!decodeFile(filename, budgetOf(*this, "readBMP"), decode, decoded)) return false;
    adopt(decoded);
    return true;
}

bool zt_Image::readJPG(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    zt_Image decoded;
    if (!decodeFile(filename, budgetOf(*this, "readJPG"), readJpeg, decoded)) return false;
    adopt(decoded);
    return true;
}

bool zt_Image::readPicture(const std::string& filename) {
    const zt_ReportFileScope reportFile(filename);
    zt_Image decoded;
    // The null decoder makes decodeFile choose by the file's first bytes, so the filename's
    // extension plays no part.
    if (!decodeFile(filename, budgetOf(*this, "readPicture"), nullptr, decoded)) return false;
    adopt(decoded);
    return true;
}

bool zt_Image::readPicture(const unsigned char* data, std::size_t size) {
    // Four bytes are the longest signature compared below, and the upper bound keeps the cast of
    // the length to long exact.
    if (!data || size < 4 || size > std::size_t(LONG_MAX)) return false;
    Decoder decode = nullptr;
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') decode = readFullPng;
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) decode = readJpeg;
    zt_Image decoded;
    // There is no FILE here, only the bytes. The BMP readers work through the FILE alone, which is
    // why data starting with BM finds no decoder.
    const PictureFile bytes{nullptr, static_cast<long>(size), data};
    if (!decode || !decode(bytes, budgetOf(*this, "readPicture"), decoded)) return false;
    adopt(decoded);
    return true;
}
