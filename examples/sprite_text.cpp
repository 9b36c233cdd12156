// A picture and a line of TrueType text in UTF-8 drawn over a 3D scene as sprites, at pixel
// scale from the window's centre; the text is rewritten once a second with the seconds gone by.
//
// usage: example_sprite_text [PICTURE.png [FONT]]
// By default the demo game's picture from the build folder and the system's Japanese font.
#include <zt/app/GameWindow.h>
#include <zt/app/SpriteModel.h>
#include <zt/base/ErrorService.h>
#include <zt/material/Material.h>
#include <zt/text/StrConverter.h>
#include <zt/util/CubicModel.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // The toolkit's reports (a file that cannot be read, a value out of range) are dropped
    // unless a mode is picked: standard error shows each at once, with the file it concerns.
    setReportMode(REPORT_STDERR);

    // Paths are relative to the program's folder, which the window makes current; a Windows
    // font path finds the installed font that serves Japanese text best.
    const std::string picturePath = argc > 1 ? argv[1] : "../grp/hit.png";
    const std::string fontPath = argc > 2 ? argv[2] : "C:/WINDOWS/Fonts/Meiryo.ttc";

    ztut_GameWindow window;
    window.setSize(640, 480);
    window.setBackgroundColor(0.2, 0.2, 0.3);
    window.open();

    ztut_BlockModel block;
    block.setSize(30, 30, 30);
    block.setMaterial(MatSkyTone);
    window.addModel(&block);

    // Sprites are fitted to the window's size and camera when they enter the overlay, so they
    // are added after the last setSize and setCamera.
    ztut_SpriteModel picture;
    if (!picture.loadImage(picturePath))
        std::fprintf(stderr, "no picture %s\n", picturePath.c_str());
    window.addOverlayModel(&picture);
    picture.glMoveTo(-200, 120, 0);

    ztut_SpriteModel text;
    if (!text.loadFont(fontPath)) std::fprintf(stderr, "no font %s\n", fontPath.c_str());
    text.getTextImage().setPointSize(24);
    // This file is UTF-8, and so are its string literals: the text is written as it reads.
    text.writeText("Hello from ZT ~ こんにちは", TEXT_CODE_UTF8);
    window.addOverlayModel(&text);
    text.placeTopLeft(-300, -150);

    int frames = 0;
    while (window.update()) {
        // Head and pitch in radians a frame.
        block.loAngle(0.01, 0.005, 0);
        // Rewriting lays the text out again, so it is done only when the text changes.
        if (++frames % 60 == 0) {
            char line[64];
            std::snprintf(line, sizeof line, "Hello from ZT ~ %d 秒", frames / 60);
            // A text too large for the GL's textures is refused, and the old one stays.
            if (!text.writeText(line, true, TEXT_CODE_UTF8)) std::fprintf(stderr, "text refused\n");
            text.placeTopLeft(-300, -150);
        }
    }
    return 0;
}
