/*
 * Builds PNG and WAV files in memory as byte vectors and saves them to disk. For a picture,
 * rgbaPicture or samplePicture packs the rows, encodePng runs them through libpng, whose output
 * callback appends to a vector, and writePng saves the result only when it is not empty. For a
 * sound, pcm16 turns floats into sample bytes and pcmWav wraps them in chunks inside one RIFF
 * container. No state is kept between calls.
 */
#include "FixtureWriter.h"

#include <png.h>

#include <cmath>
#include <cstdio>

namespace zt_fixture {

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and the result of closing counts too, because
    // buffered bytes may reach the disk, or fail to, only then.
    return std::fclose(file) == 0 && written;
}

// ---- PNG ----------------------------------------------------------------------------------

namespace {

// libpng hands over its output piece by piece; the io pointer is the vector that encodePng
// registered with png_set_write_fn.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Packs one sample of `bitDepth` bits at the end of a row, as PNG orders them.
void packSample(Bytes& row, int& bitsUsed, int bitDepth, int value) {
    if (bitDepth == 16) {
        row.push_back(static_cast<uint8_t>(value >> 8));
        row.push_back(static_cast<uint8_t>(value));
    } else if (bitDepth == 8) {
        row.push_back(static_cast<uint8_t>(value));
    } else {
        // Small samples fill a byte from its high bits down, and a new zero byte starts whenever
        // the last is full. At depth 2, the values 3 and 1 shift by 6 and 4, giving 0xc0 and then
        // 0xd0. This works because 1, 2 and 4 divide 8, so no sample straddles two bytes.
        if (bitsUsed % 8 == 0) row.push_back(0);
        row.back() |= static_cast<uint8_t>(value << (8 - bitDepth - bitsUsed % 8));
        bitsUsed += bitDepth;
    }
}

} // namespace

PngPicture rgbaPicture(int width, int height, const std::function<Rgba(int x, int y)>& pixel) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = PNG_TYPE_RGBA;
    picture.bitDepth = 8;
    // A negative height would become a huge size_t here, so it reserves nothing; the loop then
    // adds no rows.
    picture.rows.reserve(static_cast<std::size_t>(height > 0 ? height : 0));
    for (int y = 0; y < height; ++y) {
        Bytes row;
        row.reserve(static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            row.insert(row.end(), p.begin(), p.end());
        }
        picture.rows.push_back(std::move(row));
    }
    return picture;
}

PngPicture samplePicture(int width, int height, int colorType, int bitDepth,
                         const std::function<std::vector<int>(int x, int y)>& samples) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = colorType;
    picture.bitDepth = bitDepth;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        // The bit count restarts with each row, since PNG rows begin on a byte boundary; unused
        // low bits of the last byte stay zero.
        int bitsUsed = 0;
        for (int x = 0; x < width; ++x)
            for (int value : samples(x, y))
                packSample(row, bitsUsed, bitDepth, value);
        picture.rows.push_back(std::move(row));
    }
    return picture;
}

Bytes encodePng(const PngPicture& picture) {
    Bytes out;
    // png_write_image reads one row pointer for each line of the height, so a row count that
    // differs from it is refused before libpng starts.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rows.size() != static_cast<std::size_t>(picture.height))
        return out;
    std::vector<png_bytep> rows;
    // These pointers borrow the picture's own rows; the cast is there because libpng's row type is
    // not const.
    for (const Bytes& row : picture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    std::vector<png_color> palette;
    for (const PngColor& c : picture.palette)
        palette.push_back(png_color{c.red, c.green, c.blue});

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back to this setjmp and takes the cleanup branch, which returns a fresh
    // empty vector and drops any partial output. The row and palette vectors are built earlier so
    // that the jump skips none of their destructors.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    if (picture.allowBadIndex) png_set_check_for_invalid_index(png, 0);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height),
                 picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette is set before the transparency that refers to its entries, and both before
    // png_write_info, which writes them out.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()),
                     nullptr);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writePng(const std::string& path, const PngPicture& picture) {
    const Bytes bytes = encodePng(picture);
    return !bytes.empty() && writeFile(path, bytes);
}

// ---- WAV ----------------------------------------------------------------------------------

void appendU16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xff));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

void appendU32(Bytes& out, uint32_t value) {
    // Low half first keeps the whole value little-endian: 0x01020304 becomes 04 03 02 01.
    appendU16(out, value & 0xffff);
    appendU16(out, value >> 16);
}

void appendTag(Bytes& out, const char* tag) {
    // Copies exactly four characters without a terminator, so a shorter tag needs padding, as in
    // "fmt " with its space.
    out.insert(out.end(), tag, tag + 4);
}

void appendChunk(Bytes& out, const char* tag, const Bytes& body, long long sizeField) {
    appendTag(out, tag);
    appendU32(out, static_cast<uint32_t>(sizeField < 0 ? static_cast<long long>(body.size())
                                                       : sizeField));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte keeps the next chunk on an even offset and is not counted in the size field: a
    // 3-byte body stores 3 but takes 12 bytes with its tag and size.
    if (body.size() % 2 == 1) out.push_back(0);
}

Bytes formatBody(int formatTag, int channels, int rate, int bits, int extraBytes) {
    Bytes body;
    // Bytes in one frame across all channels: 2 channels of 16 bits give 4.
    const int align = channels * bits / 8;
    appendU16(body, static_cast<uint32_t>(formatTag));
    appendU16(body, static_cast<uint32_t>(channels));
    appendU32(body, static_cast<uint32_t>(rate));
    // Byte rates wrap as the 32-bit field does, for the hostile rates tests write on purpose.
    appendU32(body, static_cast<uint32_t>(rate) * static_cast<uint32_t>(align));
    appendU16(body, static_cast<uint32_t>(align));
    appendU16(body, static_cast<uint32_t>(bits));
    body.insert(body.end(), static_cast<std::size_t>(extraBytes), 0);
    return body;
}

Bytes riffFile(const Bytes& chunks) {
    Bytes out;
    appendTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, so it is the 4 bytes of "WAVE" plus the
    // chunks.
    appendU32(out, static_cast<uint32_t>(4 + chunks.size()));
    appendTag(out, "WAVE");
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

Bytes pcmWav(int channels, int rate, int bits, const Bytes& data) {
    Bytes chunks;
    appendChunk(chunks, "fmt ", formatBody(1, channels, rate, bits));
    appendChunk(chunks, "data", data);
    return riffFile(chunks);
}

Bytes pcm16(const std::vector<float>& samples) {
    Bytes out;
    out.reserve(samples.size() * 2);
    for (float s : samples) {
        // Scaling by 32767 keeps both ends inside 16 bits: 1 gives 32767, and -1 gives -32767,
        // which is 0x8001 and is stored as 01 80.
        const long v = std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f);
        appendU16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
    return out;
}

} // namespace zt_fixture
