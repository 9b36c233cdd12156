// A game that takes Escape and the close box itself: the first press pauses it and asks, a
// second one ends it, and Space plays on. While paused the window paces to 30 frames a second,
// which costs the machine less; the clock's seconds keep the spinning block's speed.
#include <zt/app/GameWindow.h>
#include <zt/app/SpriteModel.h>
#include <zt/base/ErrorService.h>
#include <zt/material/Material.h>
#include <zt/text/StrConverter.h>
#include <zt/util/CubicModel.h>

#include <cstdio>

int main() {
    // The toolkit's reports (a file that cannot be read, a value out of range) are dropped
    // unless a mode is picked: standard error shows each at once, with the file it concerns.
    setReportMode(REPORT_STDERR);

    ztut_GameWindow window;
    window.setTitle("Pause and quit");
    // Escape and the close box now only ask; the game ends itself with close().
    window.setCloseControl(true);
    window.setSize(640, 480);
    window.setBackgroundColor(0.2, 0.2, 0.3);
    window.open();

    ztut_BlockModel block;
    block.setSize(30, 30, 30);
    block.setMaterial(MatSkyTone);
    window.addModel(&block);

    ztut_SpriteModel question;
    if (!question.loadFont("C:/WINDOWS/Fonts/Meiryo.ttc")) std::fprintf(stderr, "no font\n");
    window.addOverlayModel(&question);

    bool paused = false;
    while (window.update()) {
        if (window.closeRequested()) {
            if (paused) {
                // The next update() returns false and the loop ends.
                window.close();
                continue;
            }
            paused = true;
            // Slower, but not so slow that a short tap of Space falls within one frame unseen.
            window.setFrameRate(30);
            question.writeText("Paused. Escape again ends the game, Space plays on.", true,
                               TEXT_CODE_UTF8);
        } else if (paused && window.keyStatus(' ') == KEY_PRESSED) {
            paused = false;
            window.setFrameRate(ZTUT_DEFAULT_FRAME_RATE);
            question.writeText("", true, TEXT_CODE_UTF8);
        }
        // A quarter turn a second, in radians, whatever the frame rate.
        if (!paused) block.loAngle(3.14159 / 2 * window.frameDuration(), 0, 0);
    }
    return 0;
}
