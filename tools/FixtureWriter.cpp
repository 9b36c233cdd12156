/*
 * Builds PNG, BMP and WAV files in memory as byte vectors and can write them to disk. A PNG goes
 * from a per-pixel callback to packed rows and then through libpng; BMP and WAV are laid out by
 * hand with the little-endian append helpers near the end. Bodies are made before the headers that
 * state their sizes. Several fields are written as given, without a check that they agree, so a
 * picture or chunk can contradict itself.
 */
#include "FixtureWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zt_fixture {

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts because buffered bytes may not reach the disk until then.
    return std::fclose(file) == 0 && written;
}

// ---- PNG ----------------------------------------------------------------------------------

namespace {

// libpng's write callback: the io pointer is the Bytes that encodePng registered with
// png_set_write_fn.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back to one
// that treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// Packs one sample of `bitDepth` bits at the end of a row, as PNG orders them.
void packSample(Bytes& row, int& bitsUsed, int bitDepth, int value) {
    if (bitDepth == 16) {
        // PNG stores 16-bit samples high byte first, the reverse of appendU16.
        row.push_back(static_cast<uint8_t>(value >> 8));
        row.push_back(static_cast<uint8_t>(value));
    } else if (bitDepth == 8) {
        row.push_back(static_cast<uint8_t>(value));
    } else {
        if (bitsUsed % 8 == 0) row.push_back(0);
        // Fills a byte from its high bits down: at depth 2 the third sample has 4 bits before it,
        // so 3 is shifted by 2 and adds 0x0C. The value is not masked and must fit its depth, or
        // it spills into its neighbours.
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
    // A negative height would turn into a huge size in the cast, so it reserves nothing; the
    // picture then has no rows and encodePng refuses it.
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

// The callback returns the samples of one pixel in channel order, as many as colorType has
// channels; the count is not checked. bitsUsed starts again for each row because PNG rows begin on
// a whole byte.
PngPicture samplePicture(int width, int height, int colorType, int bitDepth,
                         const std::function<std::vector<int>(int x, int y)>& samples) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = colorType;
    picture.bitDepth = bitDepth;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        int bitsUsed = 0;
        for (int x = 0; x < width; ++x)
            for (int value : samples(x, y))
                packSample(row, bitsUsed, bitDepth, value);
        picture.rows.push_back(std::move(row));
    }
    return picture;
}

// Returns no bytes when the size and row count disagree or libpng fails. Each row must already
// hold the full packed width for its colour type and depth, since libpng reads that many bytes
// from it.
Bytes encodePng(const PngPicture& picture) {
    Bytes out;
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rows.size() != static_cast<std::size_t>(picture.height))
        return out;
    // These vectors are built before setjmp: a libpng error jumps back there without running
    // destructors, so nothing that owns memory may be created between the two. The row pointers
    // borrow from picture.
    std::vector<png_bytep> rows;
    for (const Bytes& row : picture.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    std::vector<png_color> palette;
    for (const PngColor& c : picture.palette)
        palette.push_back(png_color{c.red, c.green, c.blue});

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in the calls below resumes here with a nonzero setjmp result. What had
    // reached `out` by then is dropped and an empty result returned.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    if (picture.compressionLevel >= 0) png_set_compression_level(png, picture.compressionLevel);
    // Turns off libpng's check for indices beyond the palette, so that such a picture can be
    // written on purpose.
    if (picture.allowBadIndex) png_set_check_for_invalid_index(png, 0);
    // The header goes in before palette and transparency, because libpng checks those against the
    // colour type.
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height),
                 picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()),
                     nullptr);
    png_write_info(png, info);
    // Runs the Adam7 passes itself when interlacing is set, so the rows are full-width in both
    // cases.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writePng(const std::string& path, const PngPicture& picture) {
    const Bytes bytes = encodePng(picture);
    // A failed encoding stops before writeFile, so an existing file at path is not truncated.
    return !bytes.empty() && writeFile(path, bytes);
}

// ---- BMP ----------------------------------------------------------------------------------

namespace {

// A coded row of run-length pairs and escapes, bottom row first, for 8 or 4 bits an index.
class RunCoder {
public:
    // Holds references only: picture, skip and out must outlive the coder. The output may grow
    // between rows, as runLengthData adds its row ends to the same vector.
    RunCoder(const BmpPicture& picture, const BmpSkip& skip, Bytes& out)
        : p(picture), skip(skip), out(out) {}

    void codeRow(int y) {
        int x = 0;
        while (x < p.width) {
            if (skipped(x, y)) {
                int to = x;
                while (to < p.width && skipped(to, y))
                    ++to;
                // Skipped pixels up to the row's end need no code, as the end-of-line or
                // end-of-bitmap marker covers them.
                if (to == p.width) break;
                const int dx = std::min(to - x, 255);
                // The delta escape moves right by dx and up by 0. One byte holds the distance, so
                // a gap of 300 becomes 255 and then 45.
                out.insert(out.end(), {0, 2, uint8_t(dx), 0});
                x += dx;
                continue;
            }
            const int run = runLength(x, y);
            // A literal needs at least three pixels because counts 0, 1 and 2 after a zero byte
            // mean end of line, end of bitmap and delta. Indices 5 5 7 7 7 give a literal length
            // of 2, so they are coded as the runs 02 05 and 03 07.
            const int literal = run >= 3 ? 0 : literalLength(x, y);
            if (literal >= 3)
                codeLiteral(x, y, literal);
            else
                codeRun(x, y, run);
            x += literal >= 3 ? literal : run;
        }
    }

private:
    bool skipped(int x, int y) const { return skip && skip(x, y); }
    uint32_t index(int x, int y) const { return p.raw(x, y) & (p.bits == 4 ? 15u : 255u); }

    // Equal pixels from x on, up to 255.
    int runLength(int x, int y) const {
        // Starts at 1, the pixel at x itself, which the callers have found not to be skipped;
        // codeRow thus moves on at every turn.
        int n = 1;
        while (x + n < p.width && n < 255 && !skipped(x + n, y) && index(x + n, y) == index(x, y))
            ++n;
        return n;
    }
    // Pixels from x on that do not start a run of three, up to 255.
    int literalLength(int x, int y) const {
        int n = 0;
        while (x + n < p.width && n < 255 && !skipped(x + n, y) && runLength(x + n, y) < 3)
            ++n;
        return n;
    }
    void codeRun(int x, int y, int n) {
        const uint32_t v = index(x, y);
        out.push_back(uint8_t(n));
        // A 4-bit run alternates between the two halves of its byte, so the index goes into both:
        // 5 becomes 0x55.
        out.push_back(uint8_t(p.bits == 4 ? v << 4 | v : v));
    }
    void codeLiteral(int x, int y, int n) {
        out.push_back(0);
        // The count is in pixels, not bytes. Five 4-bit indices 1 .. 5 pack as 12 34 50, and the
        // fourth byte added below brings the data to the 16-bit boundary the format asks for.
        out.push_back(uint8_t(n));
        Bytes data;
        for (int i = 0; i < n; ++i) {
            const uint32_t v = index(x + i, y);
            if (p.bits == 8)
                data.push_back(uint8_t(v));
            else if (i % 2 == 0)
                data.push_back(uint8_t(v << 4));
            else
                data.back() |= uint8_t(v);
        }
        if (data.size() % 2) data.push_back(0);
        out.insert(out.end(), data.begin(), data.end());
    }

    const BmpPicture& p;
    const BmpSkip& skip;
    Bytes& out;
};

Bytes runLengthData(const BmpPicture& p, const BmpSkip& skip) {
    Bytes data;
    RunCoder coder(p, skip, data);
    // The rows above the last one with a pixel to show are left to the end marker.
    int rows = p.height;
    // y counts from the top and the file from the bottom, so wholly skipped top rows come last and
    // can be dropped. If nothing is shown, only the end marker remains.
    while (rows > 0 && skip) {
        bool empty = true;
        for (int x = 0; x < p.width && empty; ++x)
            empty = skip(x, p.height - rows);
        if (!empty) break;
        --rows;
    }
    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        coder.codeRow(p.height - 1 - fileRow);
        if (fileRow + 1 < rows) data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return data;
}

Bytes uncompressedData(const BmpPicture& p) {
    const int rows = p.height < 0 ? -p.height : p.height;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, and (120 + 31) / 32 * 4 gives
    // 16.
    const uint32_t stride = (uint32_t(p.width) * uint32_t(p.bits) + 31) / 32 * 4;
    Bytes data;
    for (int fileRow = 0; fileRow < rows; ++fileRow) {
        // A positive height stores the bottom row first, a negative one the top row first; raw
        // gets y counted from the top either way.
        const int y = p.height > 0 ? rows - 1 - fileRow : fileRow;
        Bytes row(stride, 0);
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.raw(x, y);
            if (p.bits < 8) {
                const int bit = x * p.bits;
                // The leftmost pixel takes the highest bits. Unlike in RunCoder::index, the value
                // is not masked and must fit p.bits.
                row[size_t(bit / 8)] |= static_cast<uint8_t>(v << (8 - p.bits - bit % 8));
            } else {
                for (int i = 0; i < p.bits / 8; ++i)
                    row[size_t(x * (p.bits / 8) + i)] = static_cast<uint8_t>(v >> (8 * i));
            }
        }
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

// The info header after its size field.
Bytes infoHeader(const BmpPicture& p, uint32_t dataSize) {
    Bytes b;
    if (p.infoSize == BMP_CORE_HEADER) {
        appendU16(b, uint32_t(p.width));
        appendU16(b, uint32_t(p.height));
        appendU16(b, 1);
        appendU16(b, uint32_t(p.bits));
        return b;
    }
    appendU32(b, uint32_t(p.width));
    appendU32(b, uint32_t(p.height));
    appendU16(b, 1);
    appendU16(b, uint32_t(p.bits));
    appendU32(b, p.compression);
    appendU32(b, dataSize);
    appendU32(b, 2835);
    appendU32(b, 2835);
    appendU32(b, uint32_t(p.palette.size()));
    appendU32(b, 0);
    const bool windows = p.infoSize == 40 || p.infoSize == 52 || p.infoSize == 56 ||
                         p.infoSize == 108 || p.infoSize == 124;
    if (windows && p.infoSize > BMP_INFO_HEADER) {
        std::vector<uint32_t> masks = p.masks;
        // These larger headers hold the masks inside: 52 bytes leave room for three, 56 for four.
        // In still longer ones the zeros also fill the fields after the masks.
        masks.resize((p.infoSize - BMP_INFO_HEADER) / 4, 0);
        for (uint32_t m : masks)
            appendU32(b, m);
    }
    // Fits the fields to the stated size, less its own 4 bytes: a shorter header is cut off, a
    // longer one filled with zeros.
    b.resize(p.infoSize - 4, 0);
    return b;
}

} // namespace

Bytes encodeBmp(const BmpPicture& p, const BmpSkip& skip) {
    const bool runs = p.compression == BMP_CODING_RLE8 || p.compression == BMP_CODING_RLE4;
    const Bytes data = runs ? runLengthData(p, skip) : uncompressedData(p);
    const bool core = p.infoSize == BMP_CORE_HEADER;
    // Only the plain info header has its masks behind it, where they move the pixel data; larger
    // ones count them in infoSize.
    const uint32_t extraMasks = p.infoSize == BMP_INFO_HEADER ? uint32_t(p.masks.size()) * 4 : 0;
    const uint32_t paletteBytes = uint32_t(p.palette.size()) * (core ? 3 : 4);
    // The file header takes 14 bytes, so a 40-byte info header with 256 four-byte colours puts the
    // pixels at 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + p.infoSize + extraMasks + paletteBytes;
    Bytes b = {'B', 'M'};
    appendU32(b, offset + uint32_t(data.size()));
    appendU32(b, 0);
    appendU32(b, offset);
    appendU32(b, p.infoSize);
    const Bytes info = infoHeader(p, uint32_t(data.size()));
    b.insert(b.end(), info.begin(), info.end());
    if (p.infoSize == BMP_INFO_HEADER)
        for (uint32_t m : p.masks)
            appendU32(b, m);
    for (uint32_t c : p.palette) {
        // Colours are 0xRRGGBB and stored blue first; the core header's entries lack the fourth
        // byte.
        b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        if (!core) b.push_back(0);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// ---- WAV ----------------------------------------------------------------------------------

void appendU16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xff));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

void appendU32(Bytes& out, uint32_t value) {
    // Low half first, so 0x11223344 comes out as 44 33 22 11.
    appendU16(out, value & 0xffff);
    appendU16(out, value >> 16);
}

void appendTag(Bytes& out, const char* tag) {
    // Copies exactly four characters without a terminator, which is why "fmt " needs its trailing
    // space.
    out.insert(out.end(), tag, tag + 4);
}

void appendChunk(Bytes& out, const char* tag, const Bytes& body, long long sizeField) {
    appendTag(out, tag);
    // A negative sizeField stands for the real body size; another value is written as it is, even
    // if it contradicts the body.
    appendU32(out, static_cast<uint32_t>(sizeField < 0 ? static_cast<long long>(body.size())
                                                       : sizeField));
    out.insert(out.end(), body.begin(), body.end());
    // The pad byte keeps the next chunk on an even offset and is not counted in the size: a 3-byte
    // body says 3 and takes 4.
    if (body.size() % 2 == 1) out.push_back(0);
}

Bytes formatBody(int formatTag, int channels, int rate, int bits, int extraBytes) {
    Bytes body;
    // Bytes per sample frame, rounded down: 2 channels of 16 bits give 4, so 44100 frames make a
    // byte rate of 176400.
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
    // Counts the "WAVE" tag and the chunks, but not the 8 bytes of "RIFF" and this field.
    appendU32(out, static_cast<uint32_t>(4 + chunks.size()));
    appendTag(out, "WAVE");
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

Bytes pcmWav(int channels, int rate, int bits, const Bytes& data) {
    Bytes chunks;
    // Format tag 1 is integer PCM. The format chunk goes before the data, which is copied as it
    // stands and must already be little-endian.
    appendChunk(chunks, "fmt ", formatBody(1, channels, rate, bits));
    appendChunk(chunks, "data", data);
    return riffFile(chunks);
}

Bytes pcm16(const std::vector<float>& samples) {
    Bytes out;
    out.reserve(samples.size() * 2);
    for (float s : samples) {
        // Clamps before scaling, so the result fits 16 bits: 0.5 gives 16383.5, rounded to 16384,
        // and -1 gives -32767. A NaN becomes 32767, because fmin returns its other operand.
        const long v = std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f);
        appendU16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
    return out;
}

} // namespace zt_fixture
