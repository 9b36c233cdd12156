// The game's entry: opens the game window, builds the scene, the sounds and the sprites, and runs
// the frame loop until the window is closed; everything is torn down in reverse order of
// construction.
#include "FrameStep.h"
#include "GameState.h"

#include <zt/app/GameWindow.h>
#include <zt/platform/Platform.h>

#include <string>

namespace {

// Without GL there is no game to show: the reason goes to standard error (or the debugger,
// for a windowed program started without one) and, as the display still takes windows, into an
// alert; the program ends with failure.
int refuseToStart(const std::string& reason) {
    zt_platform::printDiagnostic("ztgame: " + reason);
    showGameAlert(reason.c_str());
    return 1;
}

} // namespace

int main() {
    ztut_GameWindow window;
    window.setSize(800, 600);
    window.setBackgroundColor(0.3, 0.6, 0.8);
    window.showGuides(GUIDE_X_AXIS | GUIDE_Y_AXIS | GUIDE_Z_AXIS | GUIDE_XZ_GRID);
    window.setMouseCameraControl(true);
    if (!window.open()) return refuseToStart(window.openFailure());

    GameState game;
    setupScene(game, window);
    setupSounds(game, showGameAlert);
    setupSprites(game, window, showGameAlert);

    runFrameLoop(game, window);
    return 0;
}
