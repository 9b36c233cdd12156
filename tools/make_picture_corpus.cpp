// Writes the BMP variants that the full picture reader is checked on against an independent
// decoder: the header kinds, bit depths, row orders and codings the reader takes, each picture
// 37 x 23 pixels (odd, so that rows are padded) of runs, gradients and noise.
//   make_picture_corpus FOLDER
#include "FixtureWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using zt_fixture::BmpPicture;

constexpr int WIDTH = 37;
constexpr int HEIGHT = 23;

// Runs of one value across the left third, a gradient beside them, noise on the right.
uint32_t pattern(int x, int y, uint32_t levels) {
    if (x < WIDTH / 3) return uint32_t(y / 4) % levels;
    if (x < 2 * WIDTH / 3) return uint32_t(x + y) % levels;
    return uint32_t(x * 7919 + y * 104729) % 9973 % levels;
}

std::vector<uint32_t> palette(uint32_t entries) {
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < entries; ++i)
        colours.push_back((i * 53 % 256) << 16 | (255 - i * 29 % 256) << 8 | (i * i % 256));
    return colours;
}

uint32_t rgb(int x, int y) {
    return uint32_t(x * 6) << 16 | uint32_t(y * 11) << 8 | uint32_t(pattern(x, y, 256));
}

BmpPicture indexed(int bits, uint32_t coding = zt_fixture::BMP_CODING_RGB,
                   uint32_t infoSize = zt_fixture::BMP_INFO_HEADER, int rows = HEIGHT) {
    const uint32_t levels = 1u << bits;
    return BmpPicture{
        WIDTH, rows, bits, coding, infoSize, {}, palette(levels), [levels](int x, int y) {
            return pattern(x, y, levels);
        }};
}

BmpPicture direct(int bits, uint32_t infoSize = zt_fixture::BMP_INFO_HEADER, int rows = HEIGHT) {
    return BmpPicture{WIDTH, rows, bits, zt_fixture::BMP_CODING_RGB, infoSize, {}, {}, rgb};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture_corpus FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    using namespace zt_fixture;
    // 16 bits: 5-5-5 without masks, 5-6-5 with them; 32 bits with masks and alpha in a v5 header.
    BmpPicture rgb555{WIDTH, HEIGHT, 16, BMP_CODING_RGB, BMP_INFO_HEADER, {}, {}, [](int x, int y) {
                          return uint32_t(x % 32) << 10 | uint32_t(y) << 5 | 7u;
                      }};
    BmpPicture rgb565{WIDTH,
                      HEIGHT,
                      16,
                      BMP_CODING_BITFIELDS,
                      BMP_INFO_HEADER,
                      {0xF800, 0x07E0, 0x001F},
                      {},
                      [](int x, int y) { return uint32_t(x % 32) << 11 | uint32_t(y * 2) << 5; }};
    BmpPicture rgba32{WIDTH, HEIGHT,
                      32,    BMP_CODING_BITFIELDS,
                      124,   {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                      {},    [](int x, int y) { return uint32_t(x * 7) << 24 | rgb(x, y); }};
    const struct {
        const char* name;
        BmpPicture picture;
    } files[] = {
        {"win_1.bmp", indexed(1)},
        {"win_4.bmp", indexed(4)},
        {"win_8.bmp", indexed(8)},
        {"win_8_top_down.bmp", indexed(8, BMP_CODING_RGB, BMP_INFO_HEADER, -HEIGHT)},
        {"win_16_555.bmp", rgb555},
        {"win_16_565.bmp", rgb565},
        {"win_24.bmp", direct(24)},
        {"win_24_top_down.bmp", direct(24, BMP_INFO_HEADER, -HEIGHT)},
        {"win_32_v5_alpha.bmp", rgba32},
        {"win_rle8.bmp", indexed(8, BMP_CODING_RLE8)},
        {"win_rle4.bmp", indexed(4, BMP_CODING_RLE4)},
        {"os2v1_1.bmp", indexed(1, BMP_CODING_RGB, BMP_CORE_HEADER)},
        {"os2v1_4.bmp", indexed(4, BMP_CODING_RGB, BMP_CORE_HEADER)},
        {"os2v1_8.bmp", indexed(8, BMP_CODING_RGB, BMP_CORE_HEADER)},
        {"os2v1_24.bmp", direct(24, BMP_CORE_HEADER)},
        // ImageMagick reads the palette of OS/2 2.x headers with three bytes an entry, where
        // OS/2 gives them four (RGB2); those pictures are checked against their Windows twins.
        {"os2v2_24.bmp", direct(24, BMP_OS2_HEADER)},
    };
    for (const auto& file : files)
        if (!writeFile(folder + "/" + file.name, encodeBmp(file.picture))) {
            std::fprintf(stderr, "make_picture_corpus: cannot write %s/%s\n", folder.c_str(),
                         file.name);
            return 1;
        }
    return 0;
}
