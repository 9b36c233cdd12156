// Pictures of every common format drawn over a scene as sprites, side by side at their pixel
// size: PNG of any colour type and depth with its transparency, BMP also run-length coded or
// with an OS/2 header, JPEG also in CMYK. Escape or the close box ends it.
//
// usage: example_pictures [PICTURE...]
// By default the demo game's two pictures from the build folder.
#include <zt/app/GameWindow.h>
#include <zt/app/SpriteModel.h>
#include <zt/base/ErrorService.h>
#include <zt/image/Image.h>
#include <zt/material/Material.h>
#include <zt/util/CubicModel.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A picture that cannot be read says why on the terminal.
    setReportMode(REPORT_STDERR);
    // Every sprite and texture from here on reads PNGs and BMPs of every variant, as an image's
    // own setReader would for that image alone; loadPicture below takes any format regardless.
    zt_Image::setDefaultReader(IMAGE_READER_FULL);

    std::vector<std::string> paths(argv + 1, argv + argc);
    if (paths.empty()) paths = {"../grp/hit.png", "../grp/pop_font.png"};

    ztut_GameWindow window;
    window.setSize(800, 600);
    window.setBackgroundColor(0.25, 0.3, 0.35);
    window.open();

    ztut_BlockModel block;
    block.setSize(30, 30, 30);
    block.setMaterial(MatSkyTone);
    window.addModel(&block);

    // Left to right from the window's left edge, each at its own size in pixels.
    std::vector<std::unique_ptr<ztut_SpriteModel>> sprites;
    double left = -390;
    for (const std::string& path : paths) {
        auto sprite = std::make_unique<ztut_SpriteModel>();
        // A poster larger than the default 8192 x 8192 would need its own budget:
        // sprite->getTexture().getOwnImage().setMaxPixels(...).
        if (!sprite->loadPicture(path)) {
            std::fprintf(stderr, "no picture %s\n", path.c_str());
            continue;
        }
        window.addOverlayModel(sprite.get());
        sprite->placeTopLeft(left, 290);
        left += sprite->getTexture().getRectWidth() + 10;
        sprites.push_back(std::move(sprite));
    }

    while (window.update())
        block.loAngle(0.01, 0.005, 0);
    return 0;
}
