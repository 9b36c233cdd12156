#pragma once
// PNG and BMP pictures and RIFF WAVE sounds built from code, for the programs that make files
// rather than read them: the game's asset generator, the test fixtures and picture corpus, the
// fuzz seeds and the benchmarks. The WAV pieces are public so that a test can build a broken
// file on purpose.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zt_fixture {

using Bytes = std::vector<uint8_t>;

// Writes the bytes to `path`, replacing the file; false when it cannot be written whole.
bool writeFile(const std::string& path, const Bytes& bytes);

// ---- PNG ----------------------------------------------------------------------------------

// Colour types as a PNG file stores them (libpng's PNG_COLOR_TYPE_* have the same values).
enum PngColorType : int {
    PNG_TYPE_GREY = 0,
    PNG_TYPE_RGB = 2,
    PNG_TYPE_PALETTE = 3,
    PNG_TYPE_GREY_ALPHA = 4,
    PNG_TYPE_RGBA = 6,
};

struct PngColor {
    uint8_t red, green, blue;
};

// Everything a PNG file says about its picture, with the pixel rows already packed.
struct PngPicture {
    int width = 0;
    int height = 0;
    int colorType = PNG_TYPE_RGBA;
    int bitDepth = 8; // 1, 2, 4, 8 or 16 bits a sample, as the colour type allows
    bool interlaced = false;
    std::vector<PngColor> palette;
    Bytes transparency;         // tRNS: one alpha a palette entry
    bool allowBadIndex = false; // lets palette indices beyond the palette through unchecked
    std::vector<Bytes> rows;    // top row first, packed as PNG packs them, 16-bit big-endian
    int compressionLevel = -1;  // zlib's 0..9; -1 its default
};

using Rgba = std::array<uint8_t, 4>;

// An 8-bit RGBA picture whose pixel at (x, y), y from the top, is pixel(x, y).
PngPicture rgbaPicture(int width, int height, const std::function<Rgba(int x, int y)>& pixel);
// A picture of any colour type and depth; samples(x, y) gives the pixel's channels in PNG's
// order, each within the bit depth (palette index, grey, grey and alpha, RGB or RGBA).
PngPicture samplePicture(int width, int height, int colorType, int bitDepth,
                         const std::function<std::vector<int>(int x, int y)>& samples);

// The PNG file's bytes; empty when libpng refuses the picture.
Bytes encodePng(const PngPicture& picture);
// The same, written to `path`; false when it cannot be encoded or written.
bool writePng(const std::string& path, const PngPicture& picture);

// ---- BMP ----------------------------------------------------------------------------------

// Header sizes: the 12-byte one of OS/2 1.x and Windows 2, the 40-byte Windows one and its
// longer versions (52, 56, 108, 124), and the OS/2 2.x ones of 16 to 64 bytes.
constexpr uint32_t BMP_CORE_HEADER = 12;
constexpr uint32_t BMP_INFO_HEADER = 40;
constexpr uint32_t BMP_OS2_HEADER = 64;

// Codings as the header stores them.
enum BmpCoding : uint32_t {
    BMP_CODING_RGB = 0,
    BMP_CODING_RLE8 = 1,
    BMP_CODING_RLE4 = 2,
    BMP_CODING_BITFIELDS = 3,
};

struct BmpPicture {
    int width = 0;
    int height = 0; // negative: rows top-down
    int bits = 24;
    uint32_t compression = BMP_CODING_RGB;
    uint32_t infoSize = BMP_INFO_HEADER;
    std::vector<uint32_t> masks;   // written after a 40-byte header or inside a larger one
    std::vector<uint32_t> palette; // 0x00RRGGBB; three bytes an entry after a 12-byte header
    std::function<uint32_t(int x, int y)> raw; // y from the top: index, 0xRRGGBB or packed value
};

// Pixels a run-length coding leaves out, with moves, ends of rows and an early end.
using BmpSkip = std::function<bool(int x, int y)>;

// The BMP file's bytes. Run-length codings code equal neighbours as runs and the rest as
// literal stretches, and leave the skipped pixels out.
Bytes encodeBmp(const BmpPicture& picture, const BmpSkip& skip = {});

// ---- WAV ----------------------------------------------------------------------------------

// Little-endian pieces of a RIFF file.
void appendU16(Bytes& out, uint32_t value);
void appendU32(Bytes& out, uint32_t value);
void appendTag(Bytes& out, const char* tag);
// One chunk: tag, size field, body and, for an odd body, the pad byte. `sizeField` < 0 writes
// the body's true size.
void appendChunk(Bytes& out, const char* tag, const Bytes& body, long long sizeField = -1);
// A "fmt " chunk body with the PCM fields and `extraBytes` zero bytes after them.
Bytes formatBody(int formatTag, int channels, int rate, int bits, int extraBytes = 0);
// "RIFF" size "WAVE" followed by the given chunks.
Bytes riffFile(const Bytes& chunks);
// A plain PCM WAV file holding `data` (interleaved samples of `bits` bits).
Bytes pcmWav(int channels, int rate, int bits, const Bytes& data);
// 16-bit samples from values in -1 ... 1, clamped.
Bytes pcm16(const std::vector<float>& samples);

} // namespace zt_fixture
