// The smallest game on the toolkit: a window the player may resize, with a lit sphere, a block
// that the arrow keys steer and the frame rate in its top-left corner. Escape or the close box
// ends it.
#include <zt/app/GameWindow.h>
#include <zt/app/SpriteModel.h>
#include <zt/base/ErrorService.h>
#include <zt/material/Material.h>
#include <zt/text/StrConverter.h>
#include <zt/util/CubicModel.h>

#include <cstdio>

namespace {

// Pressed this frame or held since an earlier one.
bool isDown(zt_KeyStatus status) {
    return status == KEY_PRESSED || status == KEY_HELD;
}

} // namespace

int main() {
    // The toolkit's reports (a file that cannot be read, a value out of range) are dropped
    // unless a mode is picked: standard error shows each at once, with the file it concerns.
    setReportMode(REPORT_STDERR);

    // The window brings a scene, a default camera at (0, 0, 100) looking at the origin and a
    // parallel light; it also makes the program's folder the current one.
    ztut_GameWindow window;
    window.setTitle("Smallest game");
    // Before open(): the view, its projection and the sprites follow the window's size.
    window.setResizable(true);
    window.setSize(640, 480);
    window.setBackgroundColor(0.3, 0.6, 0.8);
    window.open();

    ztut_SphereModel sphere;
    sphere.setSphere(4, 10.0);
    sphere.setMaterial(MatAmber);
    sphere.glMoveTo(-20, 0, 0);
    window.addModel(&sphere);

    ztut_BlockModel block;
    block.setSize(12, 12, 12);
    block.setMaterial(MatGreen);
    block.glMoveTo(20, 0, 0);
    window.addModel(&block);

    // A line of text over the scene; a Windows font path finds the installed font that serves
    // it best.
    ztut_SpriteModel rateLine;
    if (!rateLine.loadFont("C:/WINDOWS/Fonts/Meiryo.ttc")) std::fprintf(stderr, "no font\n");
    window.addOverlayModel(&rateLine);
    int shownRate = -1;

    // update() paces to 60 frames a second, draws, reads the keys and returns false once the
    // window is closed.
    while (window.update()) {
        // Units a second times the frame's seconds: the same speed at any frame rate.
        const double step = 30.0 * window.frameDuration();
        double x = 0, y = 0;
        if (isDown(window.specialKeyStatus(NAMED_KEY_LEFT))) x -= step;
        if (isDown(window.specialKeyStatus(NAMED_KEY_RIGHT))) x += step;
        if (isDown(window.specialKeyStatus(NAMED_KEY_UP))) y += step;
        if (isDown(window.specialKeyStatus(NAMED_KEY_DOWN))) y -= step;
        block.glTranslate(x, y, 0);

        // Laying text out takes time, so the line is written only when its number changes; a
        // new size moves the view's top-left corner, in pixels from its centre.
        if (window.measuredFrameRate() != shownRate || window.sizeChanged()) {
            shownRate = window.measuredFrameRate();
            char line[32];
            std::snprintf(line, sizeof line, "%d frames a second", shownRate);
            rateLine.writeText(line, true, TEXT_CODE_UTF8);
            rateLine.placeTopLeft(-window.viewWidth() / 2.0, window.viewHeight() / 2.0);
        }
    }
    return 0;
}
