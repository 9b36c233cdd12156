// The game's entry: opens the game window, builds the scene, the sounds and the sprites, and runs
// the frame loop until the window is closed; everything is torn down in reverse order of
// construction.
#include "FrameStep.h"
#include "GameState.h"

#include <zt/app/GameWindow.h>

int main() {
    ztut_GameWindow window;
    window.setSize(800, 600);
    window.setBackgroundColor(0.3, 0.6, 0.8);
    // The x, y and z axes and the grid in the XZ plane.
    window.showGuides(15);
    window.setMouseCameraControl(true);
    window.open();

    GameState game;
    setupScene(game, window);
    setupSounds(game, showGameAlert);
    setupSprites(game, window, showGameAlert);

    if (window.update()) {
        do {
            frameStep(game, window);
        } while (window.update());
    }
    return 0;
}
