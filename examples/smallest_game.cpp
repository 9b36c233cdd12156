// The smallest game on the toolkit: a window with a lit sphere and a block that the arrow keys
// steer. Escape or the close box ends it.
#include <zt/app/GameWindow.h>
#include <zt/base/ErrorService.h>
#include <zt/material/Material.h>
#include <zt/util/CubicModel.h>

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

    // update() paces to 60 frames a second, draws, reads the keys and returns false once the
    // window is closed.
    while (window.update()) {
        double x = 0, y = 0;
        if (isDown(window.specialKeyStatus(NAMED_KEY_LEFT))) x -= 0.5;
        if (isDown(window.specialKeyStatus(NAMED_KEY_RIGHT))) x += 0.5;
        if (isDown(window.specialKeyStatus(NAMED_KEY_UP))) y += 0.5;
        if (isDown(window.specialKeyStatus(NAMED_KEY_DOWN))) y -= 0.5;
        block.glTranslate(x, y, 0);
    }
    return 0;
}
