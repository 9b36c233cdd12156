// Draws the game's desktop icon from code: the amber sphere before a green block on the ground,
// under the sky, in a rounded square. Written at the sizes the desktop's icon theme looks for,
// as hicolor/SIZExSIZE/apps/ztgame.png under the folder given.
//
// usage: make_icon FOLDER

#include "FixtureWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Color {
    double r = 0, g = 0, b = 0, a = 0;
};

Color mix(const Color& below, const Color& above) {
    const double a = above.a + below.a * (1 - above.a);
    if (a <= 0) return {};
    const auto channel = [&](double b, double t) {
        return (t * above.a + b * below.a * (1 - above.a)) / a;
    };
    return {channel(below.r, above.r), channel(below.g, above.g), channel(below.b, above.b), a};
}

// The picture at (x, y) in 0..1 from the top left, before anti-aliasing.
Color iconAt(double x, double y) {
    // Rounded square with a corner radius of an eighth.
    const double radius = 0.125;
    const double cx = std::clamp(x, radius, 1 - radius);
    const double cy = std::clamp(y, radius, 1 - radius);
    if (std::hypot(x - cx, y - cy) > radius) return {};

    // Sky from a deep blue at the top to the game's light blue at the horizon, then the ground.
    const double horizon = 0.68;
    Color c;
    if (y < horizon) {
        const double t = y / horizon;
        c = {0.15 + 0.15 * t, 0.35 + 0.25 * t, 0.65 + 0.15 * t, 1};
    } else {
        c = {0.55, 0.45, 0.30, 1};
    }

    // The green block, its top a lighter face.
    if (x > 0.56 && x < 0.86 && y > 0.40 && y < horizon + 0.08)
        c = y < 0.46 ? Color{0.45, 0.80, 0.40, 1} : Color{0.20, 0.62, 0.22, 1};

    // The amber sphere, lit from the top left, with a shadow on the ground.
    const double sx = 0.40, sy = 0.52, sr = 0.22;
    const double shadow = std::hypot((x - sx - 0.04) / 1.0, (y - 0.78) / 0.28);
    if (shadow < sr && y > horizon) c = mix(c, {0, 0, 0, 0.35});
    const double d = std::hypot(x - sx, y - sy);
    if (d < sr) {
        const double nx = (x - sx) / sr, ny = (y - sy) / sr;
        const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        const double light = std::max(0.0, (-0.5 * nx - 0.6 * ny + 0.62 * nz));
        const double shine = std::pow(light, 24);
        c = {std::min(1.0, 0.35 + 0.65 * light + shine), std::min(1.0, 0.20 + 0.45 * light + shine),
             std::min(1.0, 0.02 + 0.05 * light + shine), 1};
    }
    return c;
}

bool writeIcon(const std::filesystem::path& path, int size) {
    // Four by four samples a pixel smooth the edges.
    constexpr int SAMPLES = 4;
    const zt_fixture::PngPicture picture = zt_fixture::rgbaPicture(size, size, [&](int x, int y) {
        double r = 0, g = 0, b = 0, a = 0;
        for (int j = 0; j < SAMPLES; ++j)
            for (int i = 0; i < SAMPLES; ++i) {
                const Color c =
                    iconAt((x + (i + 0.5) / SAMPLES) / size, (y + (j + 0.5) / SAMPLES) / size);
                r += c.r * c.a;
                g += c.g * c.a;
                b += c.b * c.a;
                a += c.a;
            }
        const auto byte = [](double v) {
            return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        if (a <= 0) return zt_fixture::Rgba{0, 0, 0, 0};
        return zt_fixture::Rgba{byte(r / a), byte(g / a), byte(b / a),
                                byte(a / (SAMPLES * SAMPLES))};
    });
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    return zt_fixture::writePng(path.string(), picture);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon FOLDER\n");
        return 2;
    }
    bool ok = true;
    for (int size : {48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        ok = writeIcon(std::filesystem::path(argv[1]) / "hicolor" / (side + "x" + side) / "apps" /
                           "ztgame.png",
                       size) &&
             ok;
    }
    if (!ok) std::fprintf(stderr, "make_icon: could not write the icons into %s\n", argv[1]);
    return ok ? 0 : 1;
}
