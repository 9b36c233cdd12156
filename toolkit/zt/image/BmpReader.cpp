#include "BmpReader_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace zt_image_internal {
namespace {

constexpr uint32_t BMP_RGB = 0;
constexpr uint32_t BMP_RLE8 = 1;
constexpr uint32_t BMP_RLE4 = 2;
constexpr uint32_t BMP_BITFIELDS = 3;
constexpr uint32_t BMP_ALPHABITFIELDS = 6;

constexpr uint32_t BMP_CORE_HEADER = 12;
constexpr uint32_t BMP_OS2_SHORTEST_HEADER = 16;
constexpr uint32_t BMP_OS2_LONGEST_HEADER = 64;
constexpr uint32_t BMP_FILE_HEADER = 14;

// One channel of a bit-field pixel, scaled to 0..255; `fallback` when the mask is empty. The
// classic reader scales down; the full one repeats the bits, as other decoders do.
struct BmpField {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;
    int bits = 0;
    bool replicated = false;

    explicit BmpField(uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        maximum = mask >> shift;
        while (bits < 32 && (maximum >> bits) != 0)
            ++bits;
    }
    int extract(uint32_t pixel, int fallback) const {
        if (mask == 0) return fallback;
        const uint32_t value = (pixel & mask) >> shift;
        if (!replicated) return static_cast<int>(uint64_t(value) * 255u / maximum);
        if (bits >= 8) return static_cast<int>(value >> (bits - 8));
        // The field's bits repeated below themselves, so that 0 and the maximum stay black and
        // full, as GPUs widen such channels.
        uint32_t wide = 0;
        int filled = 0;
        for (; filled < 8; filled += bits)
            wide = wide << bits | value;
        return static_cast<int>(wide >> (filled - 8));
    }
};

enum class Dialect { BASIC, FULL };

// What the headers say, with the masks and palette they carry.
struct BmpHeader {
    uint32_t dataOffset = 0;
    uint32_t infoSize = 0;
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bits = 0;
    uint32_t compression = BMP_RGB;
    uint32_t colorsUsed = 0;
    // The 12-byte header's palette has three bytes an entry; the others four.
    bool coreHeader = false;
    BmpField red{0x00FF0000}, green{0x0000FF00}, blue{0x000000FF}, alpha;
    unsigned char palette[256 * 4] = {}; // B, G, R, unused
    uint32_t paletteSize = 0;
};

bool isWindowsInfoSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool isOs2InfoSize(uint32_t size) {
    return size >= BMP_OS2_SHORTEST_HEADER && size <= BMP_OS2_LONGEST_HEADER;
}

// The file header's magic and data offset, and the info header's size.
bool readFileHeader(std::FILE* file, unsigned char* head, BmpHeader& header) {
    if (std::fread(head, 1, 18, file) != 18) return false;
    if (head[0] != 'B' || head[1] != 'M') return false;
    header.dataOffset = le32(head + 10);
    header.infoSize = le32(head + 14);
    return true;
}

// Width, height, bits and coding of the 12-byte header: unsigned 16-bit sides, bottom-up.
bool takeCoreFields(const unsigned char* info, BmpHeader& header) {
    header.width = le16(info + 4);
    header.height = le16(info + 6);
    header.bits = le16(info + 10);
    header.coreHeader = true;
    return le16(info + 8) == 1 && header.width >= 1 && header.height >= 1;
}

// Every longer header begins with the same fields; OS/2's may stop after 16 bytes, and its
// absent fields read as 0.
bool takeFields(const unsigned char* info, BmpHeader& header) {
    const int32_t w = static_cast<int32_t>(le32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(le32(info + 8));
    header.bits = le16(info + 14);
    header.compression = header.infoSize >= 20 ? le32(info + 16) : BMP_RGB;
    header.colorsUsed = header.infoSize >= 36 ? le32(info + 32) : 0;
    if (le16(info + 12) != 1 || w < 1 || w > ZT_IMAGE_MAX_STORAGE) return false;
    if (rawHeight == 0 || rawHeight < -ZT_IMAGE_MAX_STORAGE || rawHeight > ZT_IMAGE_MAX_STORAGE)
        return false;
    header.width = w;
    header.bottomUp = rawHeight > 0;
    header.height = header.bottomUp ? rawHeight : -rawHeight;
    return true;
}

bool validBits(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// OS/2 2.x gives codings 3 and 4 other meanings: Huffman and 24-bit runs.
bool isOs2Header(const BmpHeader& header) {
    return isOs2InfoSize(header.infoSize) && !isWindowsInfoSize(header.infoSize);
}

bool isBitFields(const BmpHeader& header) {
    return !isOs2Header(header) &&
           (header.compression == BMP_BITFIELDS || header.compression == BMP_ALPHABITFIELDS);
}

bool isRunLength(const BmpHeader& header) {
    return (header.compression == BMP_RLE8 && header.bits == 8) ||
           (header.compression == BMP_RLE4 && header.bits == 4);
}

// Whether the dialect reads this coding; a coding the full reader does not know is reported.
bool codingKnown(const BmpHeader& header, Dialect dialect, const char* reader) {
    if (header.compression == BMP_RGB) return true;
    if (isBitFields(header)) return header.bits == 16 || header.bits == 32;
    if (dialect == Dialect::BASIC) return false;
    if (header.compression == BMP_RLE8 || header.compression == BMP_RLE4)
        return isRunLength(header) && header.bottomUp;
    // Huffman and 24-bit runs (OS/2), an embedded JPEG or PNG, and codings of other systems.
    return report(reader, UNSUPPORTED);
}

// Bit masks follow a 40-byte header; larger headers hold them.
bool readMasks(std::FILE* file, const unsigned char* info, BmpHeader& header) {
    unsigned char masks[16] = {};
    if (header.infoSize == 40) {
        const size_t count = header.compression == BMP_ALPHABITFIELDS ? 16 : 12;
        if (std::fread(masks, 1, count, file) != count) return false;
    } else {
        std::memcpy(masks, info + 40, header.infoSize >= 56 ? 16 : 12);
    }
    header.red = BmpField(le32(masks));
    header.green = BmpField(le32(masks + 4));
    header.blue = BmpField(le32(masks + 8));
    header.alpha = BmpField(le32(masks + 12));
    return true;
}

bool readInfoHeader(std::FILE* file, Dialect dialect, const char* reader, BmpHeader& header) {
    unsigned char head[BMP_FILE_HEADER + 124] = {};
    if (!readFileHeader(file, head, header)) return false;
    const uint32_t size = header.infoSize;
    const bool full = dialect == Dialect::FULL;
    if (!isWindowsInfoSize(size) && !(full && (size == BMP_CORE_HEADER || isOs2InfoSize(size))))
        return false;
    if (std::fread(head + 18, 1, size - 4, file) != size - 4) return false;
    const unsigned char* info = head + BMP_FILE_HEADER;
    const bool fields =
        size == BMP_CORE_HEADER ? takeCoreFields(info, header) : takeFields(info, header);
    if (!fields || !validBits(header.bits) || !codingKnown(header, dialect, reader)) return false;
    if (header.bits == 16)
        header.red = BmpField(0x7C00), header.green = BmpField(0x03E0),
        header.blue = BmpField(0x001F);
    if (isBitFields(header) && !readMasks(file, info, header)) return false;
    for (BmpField* field : {&header.red, &header.green, &header.blue, &header.alpha})
        field->replicated = full;
    return true;
}

// The palette follows the headers. Windows headers give its length, 0 meaning the bit
// depth's; the OS/2 ones may not, and their palettes end where the pixels begin.
bool readPalette(std::FILE* file, BmpHeader& header) {
    if (header.bits > 8) return true;
    const uint32_t most = 1u << header.bits;
    const uint32_t given = header.colorsUsed == 0 ? most : header.colorsUsed;
    if (isWindowsInfoSize(header.infoSize)) {
        header.paletteSize = given;
        if (header.paletteSize > most) return false;
        return std::fread(header.palette, 4, header.paletteSize, file) == header.paletteSize;
    }
    const uint32_t entryBytes = header.coreHeader ? 3 : 4;
    const uint32_t start = BMP_FILE_HEADER + header.infoSize;
    const uint32_t room = header.dataOffset > start ? (header.dataOffset - start) / entryBytes : 0;
    header.paletteSize = std::min({most, given, room});
    for (uint32_t i = 0; i < header.paletteSize; ++i)
        if (std::fread(header.palette + 4 * i, 1, entryBytes, file) != entryBytes) return false;
    return true;
}

// Palette entry `index` into an RGBA pixel; an index past the palette's end shows black
// rather than reading beyond it.
void putIndex(unsigned char* p, uint32_t index, const BmpHeader& header) {
    const bool known = index < header.paletteSize;
    p[RED] = known ? header.palette[4 * index + 2] : 0;
    p[GREEN] = known ? header.palette[4 * index + 1] : 0;
    p[BLUE] = known ? header.palette[4 * index] : 0;
    p[ALPHA] = 255;
}

void convertRow(const unsigned char* in, unsigned char* out, const BmpHeader& header) {
    const int bits = header.bits;
    for (int x = 0; x < header.width; ++x) {
        unsigned char* p = out + 4 * x;
        if (bits <= 8) {
            const int perByte = 8 / bits;
            const int shift = 8 - bits * (x % perByte + 1);
            putIndex(p, (in[x / perByte] >> shift) & ((1u << bits) - 1), header);
        } else if (bits == 24) {
            p[RED] = in[3 * x + 2];
            p[GREEN] = in[3 * x + 1];
            p[BLUE] = in[3 * x];
            p[ALPHA] = 255;
        } else {
            const uint32_t pixel = bits == 16 ? le16(in + 2 * x) : le32(in + 4 * x);
            p[RED] = static_cast<unsigned char>(header.red.extract(pixel, 0));
            p[GREEN] = static_cast<unsigned char>(header.green.extract(pixel, 0));
            p[BLUE] = static_cast<unsigned char>(header.blue.extract(pixel, 0));
            p[ALPHA] = static_cast<unsigned char>(header.alpha.extract(pixel, 255));
        }
    }
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Rows of whole bytes padded to four, bottom row first unless the height was negative; the
// file must hold them all before anything is allocated.
bool readRows(const PictureFile& file, const BmpHeader& header, zt_Image& image) {
    const uint64_t stride = (uint64_t(header.width) * uint64_t(header.bits) + 31) / 32 * 4;
    if (uint64_t(header.dataOffset) + stride * uint64_t(header.height) > uint64_t(file.length))
        return false;
    if (std::fseek(file.file, static_cast<long>(header.dataOffset), SEEK_SET) != 0) return false;
    std::unique_ptr<unsigned char, FreeDeleter> row(
        static_cast<unsigned char*>(std::malloc(stride)));
    if (!row || !image.newImage(header.width, header.height)) return false;
    for (int fileRow = 0; fileRow < header.height; ++fileRow) {
        if (std::fread(row.get(), 1, stride, file.file) != stride) return false;
        const int y = header.bottomUp ? header.height - 1 - fileRow : fileRow;
        convertRow(row.get(), rowPointer(image, y), header);
    }
    return true;
}

// ---- run-length coding --------------------------------------------------------------------

// The coded bytes, read through a small buffer and never more than `left`: no coding of the
// picture needs more than two bytes a pixel and two a row (runs of one pixel each, every row
// ended), so a file that goes on past that is not a coding of it.
class CodedBytes {
public:
    CodedBytes(std::FILE* file, uint64_t limit) : file(file), left(limit) {}
    bool next(int& value) {
        if (at == end) {
            if (left == 0) return false;
            end = std::fread(buffer, 1, size_t(std::min<uint64_t>(sizeof buffer, left)), file);
            at = 0;
            left -= end;
            if (end == 0) return false;
        }
        value = buffer[at++];
        return true;
    }

private:
    std::FILE* file;
    uint64_t left;
    unsigned char buffer[4096];
    size_t at = 0;
    size_t end = 0;
};

// Decodes runs (count, value), and escapes (0, 0) end of row, (0, 1) end of picture,
// (0, 2, dx, dy) a move right and up, (0, n) n literal pixels padded to whole 16-bit words.
// Runs past a row's end are cut there; the picture ends at its top row or its end marker.
bool decodeRuns(CodedBytes& in, const BmpHeader& header, zt_Image& image) {
    const bool four = header.bits == 4;
    int x = 0;
    int row = 0; // from the bottom
    const auto put = [&](int count, const auto& indexAt) {
        const int shown = std::clamp(header.width - x, 0, count);
        unsigned char* out = rowPointer(image, header.height - 1 - row) + 4 * x;
        for (int i = 0; i < shown; ++i)
            putIndex(out + 4 * i, uint32_t(indexAt(i)), header);
        x = std::min(header.width, x + count);
    };
    while (row < header.height) {
        int first = 0, second = 0;
        if (!in.next(first) || !in.next(second)) return false;
        if (first > 0) {
            put(first, [&](int i) { return four ? (i % 2 ? second & 15 : second >> 4) : second; });
        } else if (second == 0) {
            x = 0;
            ++row;
        } else if (second == 1) {
            return true;
        } else if (second == 2) {
            int dx = 0, dy = 0;
            if (!in.next(dx) || !in.next(dy)) return false;
            x = std::min(header.width, x + dx);
            row += dy;
        } else {
            const int bytes = four ? (second + 1) / 2 : second;
            unsigned char literal[256];
            for (int i = 0; i < bytes + bytes % 2; ++i) {
                int value = 0;
                if (!in.next(value)) return false;
                literal[i] = static_cast<unsigned char>(value);
            }
            put(second, [&](int i) {
                return four ? (i % 2 ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i];
            });
        }
    }
    return true;
}

bool readRunLength(const PictureFile& file, const BmpHeader& header, zt_Image& image) {
    if (uint64_t(header.dataOffset) >= uint64_t(file.length)) return false;
    if (std::fseek(file.file, static_cast<long>(header.dataOffset), SEEK_SET) != 0) return false;
    const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
    CodedBytes in(file.file, 2 * pixels + 2 * uint64_t(header.height) + 2);
    // Storage starts zeroed: what no run reaches is transparent black.
    return image.newImage(header.width, header.height) && decodeRuns(in, header, image);
}

bool readBmp(const PictureFile& file, const ReadBudget& budget, Dialect dialect, zt_Image& image) {
    BmpHeader header;
    if (file.length < 0 || !readInfoHeader(file.file, dialect, budget.reader, header)) return false;
    if (!readPalette(file.file, header) || !budget.fits(header.width, header.height)) return false;
    if (isRunLength(header)) return readRunLength(file, header, image);
    return readRows(file, header, image);
}

} // namespace

bool readBasicBmp(const PictureFile& file, const ReadBudget& budget, zt_Image& image) {
    return readBmp(file, budget, Dialect::BASIC, image);
}

bool readFullBmp(const PictureFile& file, const ReadBudget& budget, zt_Image& image) {
    return readBmp(file, budget, Dialect::FULL, image);
}

} // namespace zt_image_internal
