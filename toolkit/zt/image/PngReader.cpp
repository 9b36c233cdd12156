#include "PngReader_internal.h"

#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace zt_image_internal {
namespace {

// Deflate cannot expand data by more than about 1032 to 1; a PNG whose pixel rows would need
// more than this many times its size cannot be a whole file, so nothing is allocated for it.
constexpr double PNG_MAX_EXPANSION = 1100.0;
// libpng refuses a chunk that claims more bytes than this at its header, before reading or
// allocating any of it. The readers keep only the palette and tRNS, of at most 768 bytes, and
// skip every other ancillary chunk unread; the largest of those a legitimate picture carries
// are colour profiles and XMP metadata of a few MiB.
constexpr png_alloc_size_t PNG_MAX_CHUNK_BYTES = 16 * 1024 * 1024;

// libpng leaves its functions by longjmp on any error. Every call that may do so sits in one
// of the small functions below, whose locals need no destruction, so the jump skips nothing.
// Once one of them has returned, no libpng call that can fail is made before the next one.

void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// A picture held in memory, and how far libpng has read it.
struct PngMemory {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

// libpng's read and info structures, destroyed together.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMemory memory;

    bool create() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
        info = png ? png_create_info_struct(png) : nullptr;
        return info != nullptr;
    }
    ~PngSession() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    int bitDepth = 0;
    bool transparency = false;
    // One row of the file's own samples, before any transformation.
    size_t fileRowBytes = 0;
};

// The PNG signature's first four bytes, as the classic reader tests them.
bool hasSignature(const PictureFile& file) {
    if (!file.file) return file.length >= 4 && png_sig_cmp(file.bytes, 0, 4) == 0;
    png_byte signature[4];
    return std::fread(signature, 1, 4, file.file) == 4 && png_sig_cmp(signature, 0, 4) == 0;
}

// Hands libpng the bytes of a picture held in memory; reading past them is a read error.
void readMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (length > memory->size - memory->at) png_error(png, "read past the end");
    std::memcpy(out, memory->bytes + memory->at, length);
    memory->at += length;
}

// Reads past the signature, from the file or from memory.
bool readHeader(PngSession& session, const PictureFile& file, PngHeader& header) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    if (file.file) {
        png_init_io(session.png, file.file);
    } else {
        session.memory = PngMemory{file.bytes, std::size_t(file.length), 4};
        png_set_read_fn(session.png, &session.memory, readMemory);
    }
    png_set_sig_bytes(session.png, 4);
    png_set_user_limits(session.png, ZT_IMAGE_MAX_STORAGE, ZT_IMAGE_MAX_STORAGE);
    png_set_chunk_malloc_max(session.png, PNG_MAX_CHUNK_BYTES);
    // Every ancillary chunk but tRNS is skipped without being read into memory: text, profiles,
    // calibration and suggested palettes are where a few bytes can claim a gigabyte.
    png_set_keep_unknown_chunks(session.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(session.png, session.info);
    header.width = png_get_image_width(session.png, session.info);
    header.height = png_get_image_height(session.png, session.info);
    header.colorType = png_get_color_type(session.png, session.info);
    header.bitDepth = png_get_bit_depth(session.png, session.info);
    header.transparency = png_get_valid(session.png, session.info, PNG_INFO_tRNS) != 0;
    header.fileRowBytes = png_get_rowbytes(session.png, session.info);
    return true;
}

// The header fits the budget, and the file is long enough to hold the pixels it claims.
bool fitsBudget(const PngHeader& header, const PictureFile& file, const ReadBudget& budget) {
    if (!budget.fits(header.width, header.height)) return false;
    return double(header.height) * double(header.fileRowBytes) <=
           double(file.length) * PNG_MAX_EXPANSION;
}

// Asks libpng for 8-bit RGBA rows of any colour type and depth.
void requestRgba(png_structp png, const PngHeader& header) {
    if (header.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (header.transparency) png_set_tRNS_to_alpha(png);
    // Rounded, as a 16-bit picture saved at 8 bits would be, rather than cut.
    if (header.bitDepth == 16) png_set_scale_16(png);
    if (!(header.colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(header.colorType & PNG_COLOR_MASK_ALPHA) && !header.transparency)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// Interlaced files arrive as seven passes; libpng merges them into whole rows on request.
bool prepareRows(PngSession& session, const PngHeader& header, bool rgba, size_t& rowBytes) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    if (rgba) requestRgba(session.png, header);
    png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);
    rowBytes = png_get_rowbytes(session.png, session.info);
    return true;
}

bool readRows(PngSession& session, png_bytepp rows) {
    if (setjmp(png_jmpbuf(session.png))) return false;
    png_read_image(session.png, rows);
    png_read_end(session.png, nullptr);
    return true;
}

// Decodes every row straight into the image's storage, row y of the PNG at logical row y. A
// row of the file's samples is never longer than the RGBA row it becomes.
bool readRowsIntoStorage(PngSession& session, zt_Image& image) {
    std::vector<png_bytep> rows(size_t(image.getHeight()));
    for (int y = 0; y < image.getHeight(); ++y)
        rows[size_t(y)] = rowPointer(image, y);
    return readRows(session, rows.data());
}

// ---- the classic reader's layouts -------------------------------------------------------

enum class Layout { RGB, RGBA, GREY, GREY1, PALETTE, OTHER };

Layout layoutOf(const PngHeader& header) {
    if (header.bitDepth == 8) {
        if (header.colorType == PNG_COLOR_TYPE_RGB) return Layout::RGB;
        if (header.colorType == PNG_COLOR_TYPE_RGB_ALPHA) return Layout::RGBA;
        if (header.colorType == PNG_COLOR_TYPE_GRAY) return Layout::GREY;
        if (header.colorType == PNG_COLOR_TYPE_PALETTE) return Layout::PALETTE;
    }
    if (header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth == 1) return Layout::GREY1;
    return Layout::OTHER;
}

struct Palette {
    png_colorp colors = nullptr;
    int size = 0;
};

void putPixel(unsigned char* p, int r, int g, int b) {
    p[RED] = static_cast<unsigned char>(r);
    p[GREEN] = static_cast<unsigned char>(g);
    p[BLUE] = static_cast<unsigned char>(b);
    p[ALPHA] = 255;
}

// Widens one row of the file's samples, which libpng left at the start of its RGBA row, in
// place: from the last pixel back, so that each pixel's samples are read before any RGBA
// pixel is written over them.
void widenRow(unsigned char* row, int width, Layout layout, const Palette& palette) {
    for (int x = width - 1; x >= 0; --x) {
        unsigned char* out = row + 4 * x;
        switch (layout) {
        case Layout::RGB: {
            const int r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
            putPixel(out, r, g, b);
            break;
        }
        case Layout::GREY: {
            const int v = row[x];
            putPixel(out, v, v, v);
            break;
        }
        case Layout::GREY1: {
            const int v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            putPixel(out, v, v, v);
            break;
        }
        case Layout::PALETTE: {
            // An index past the palette's end shows black rather than reading beyond it.
            const int index = row[x];
            if (palette.colors && index < palette.size)
                putPixel(out, palette.colors[index].red, palette.colors[index].green,
                         palette.colors[index].blue);
            else
                putPixel(out, 0, 0, 0);
            break;
        }
        case Layout::RGBA:
        case Layout::OTHER:
            return;
        }
    }
}

void widenRows(PngSession& session, zt_Image& image, Layout layout) {
    Palette palette;
    if (layout == Layout::PALETTE)
        png_get_PLTE(session.png, session.info, &palette.colors, &palette.size);
    for (int y = 0; y < image.getHeight(); ++y)
        widenRow(rowPointer(image, y), image.getWidth(), layout, palette);
}

void zeroStorage(zt_Image& image) {
    std::memset(image.getBufPointer(), 0,
                size_t(image.getBufWidth()) * size_t(image.getBufHeight()) * 4);
}

} // namespace

bool readBasicPng(const PictureFile& file, const ReadBudget& budget, zt_Image& image) {
    if (file.length < 0 || !hasSignature(file)) return false;
    PngSession session;
    PngHeader header;
    if (!session.create() || !readHeader(session, file, header)) return false;
    size_t rowBytes = 0;
    if (!prepareRows(session, header, false, rowBytes) || header.bitDepth == 16) return false;
    if (!fitsBudget(header, file, budget)) return false;
    if (!image.newImage(int(header.width), int(header.height))) return false;
    const Layout layout = layoutOf(header);
    if (layout == Layout::OTHER || rowBytes > size_t(header.width) * 4) return false;
    if (!readRowsIntoStorage(session, image)) {
        zeroStorage(image);
        return false;
    }
    widenRows(session, image, layout);
    return true;
}

bool readFullPng(const PictureFile& file, const ReadBudget& budget, zt_Image& image) {
    if (file.length < 0 || !hasSignature(file)) return false;
    PngSession session;
    PngHeader header;
    if (!session.create() || !readHeader(session, file, header)) return false;
    if (!fitsBudget(header, file, budget)) return false;
    size_t rowBytes = 0;
    if (!prepareRows(session, header, true, rowBytes)) return false;
    if (rowBytes != size_t(header.width) * 4) return false;
    return image.newImage(int(header.width), int(header.height)) &&
           readRowsIntoStorage(session, image);
}

} // namespace zt_image_internal
