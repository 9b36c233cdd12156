// Draws the demo game's icon, the amber sphere standing on a green block under the sky: into a
// Windows icon file holding it at the sizes Explorer and the taskbar ask for, or as the PNG files
// of a desktop icon theme (hicolor/SIZExSIZE/apps/ztgame.png) for the installed game. Made from
// code here, deterministically, as the game's other pictures are.
//
// usage: make_icon FILE.ico
//        make_icon --theme FOLDER

#include "FixtureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zt_fixture::Bytes;
using zt_fixture::Rgba;

// Small sizes for lists and the title bar, 48 for Explorer's icons, 256 for its large ones.
const int ICON_SIZES[] = {16, 24, 32, 48, 256};
// The sizes desktops look for in an icon theme.
const int THEME_SIZES[] = {48, 64, 128, 256};
// Samples a pixel side, for smooth edges at every size.
const int SUPERSAMPLING = 4;

struct Colour {
    double red, green, blue, alpha;
};

// The colour at (x, y) of a picture one unit wide, y from the top.
Colour scene(double x, double y) {
    // The sphere, lit from the upper left.
    const double cx = 0.5, cy = 0.42, radius = 0.3;
    const double dx = (x - cx) / radius, dy = (y - cy) / radius;
    if (dx * dx + dy * dy <= 1.0) {
        const double nz = std::sqrt(1.0 - dx * dx - dy * dy);
        const double light = std::max(0.0, (-0.45 * dx - 0.55 * dy + 0.7 * nz)) * 0.85 + 0.15;
        const double shine = std::pow(std::max(0.0, -0.3 * dx - 0.4 * dy + 0.87 * nz), 24.0);
        return {std::min(1.0, 0.98 * light + shine), std::min(1.0, 0.62 * light + shine),
                std::min(1.0, 0.08 * light + shine), 1.0};
    }
    // The block, its top face lighter than its front.
    if (y >= 0.72 && y <= 0.96 && x >= 0.1 && x <= 0.9)
        return y < 0.78 ? Colour{0.35, 0.8, 0.35, 1.0} : Colour{0.18, 0.58, 0.2, 1.0};
    // The sky, in a rounded square.
    const double corner = 0.16;
    const double qx = std::max(std::abs(x - 0.5) - (0.5 - corner), 0.0);
    const double qy = std::max(std::abs(y - 0.5) - (0.5 - corner), 0.0);
    if (qx * qx + qy * qy > corner * corner) return {0, 0, 0, 0};
    return {0.3, 0.6, 0.8, 1.0};
}

uint8_t channel(double value) {
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The picture at `size` pixels, each the mean of its samples (colours weighted by coverage).
Bytes iconPng(int size) {
    return zt_fixture::encodePng(zt_fixture::rgbaPicture(size, size, [&](int x, int y) {
        Colour sum{0, 0, 0, 0};
        for (int sy = 0; sy < SUPERSAMPLING; ++sy)
            for (int sx = 0; sx < SUPERSAMPLING; ++sx) {
                const Colour c = scene((x + (sx + 0.5) / SUPERSAMPLING) / size,
                                       (y + (sy + 0.5) / SUPERSAMPLING) / size);
                sum = {sum.red + c.red * c.alpha, sum.green + c.green * c.alpha,
                       sum.blue + c.blue * c.alpha, sum.alpha + c.alpha};
            }
        if (sum.alpha == 0) return Rgba{0, 0, 0, 0};
        return Rgba{channel(sum.red / sum.alpha), channel(sum.green / sum.alpha),
                    channel(sum.blue / sum.alpha),
                    channel(sum.alpha / (SUPERSAMPLING * SUPERSAMPLING))};
    }));
}

// The theme's PNG files under `folder`; false when one cannot be written.
bool writeTheme(const std::filesystem::path& folder) {
    for (const int size : THEME_SIZES) {
        const std::string side = std::to_string(size);
        const std::filesystem::path path =
            folder / "hicolor" / (side + "x" + side) / "apps" / "ztgame.png";
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        const Bytes picture = iconPng(size);
        if (picture.empty() || !zt_fixture::writeFile(path.string(), picture)) {
            std::fprintf(stderr, "make_icon: could not write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--theme") return writeTheme(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon FILE.ico | make_icon --theme FOLDER\n");
        return 2;
    }
    // An icon directory, one entry a size, then the pictures as PNG (Windows Vista and later).
    std::vector<Bytes> pictures;
    for (const int size : ICON_SIZES)
        pictures.push_back(iconPng(size));
    Bytes file;
    zt_fixture::appendU16(file, 0);
    zt_fixture::appendU16(file, 1);
    zt_fixture::appendU16(file, uint32_t(pictures.size()));
    uint32_t offset = uint32_t(6 + 16 * pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].empty()) {
            std::fprintf(stderr, "make_icon: could not encode the %d-pixel picture\n",
                         ICON_SIZES[i]);
            return 1;
        }
        // 256 is written as 0.
        file.push_back(uint8_t(ICON_SIZES[i] % 256));
        file.push_back(uint8_t(ICON_SIZES[i] % 256));
        file.push_back(0);
        file.push_back(0);
        zt_fixture::appendU16(file, 1);
        zt_fixture::appendU16(file, 32);
        zt_fixture::appendU32(file, uint32_t(pictures[i].size()));
        zt_fixture::appendU32(file, offset);
        offset += uint32_t(pictures[i].size());
    }
    for (const Bytes& picture : pictures)
        file.insert(file.end(), picture.begin(), picture.end());
    if (!zt_fixture::writeFile(argv[1], file)) {
        std::fprintf(stderr, "make_icon: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
