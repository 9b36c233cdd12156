// The game's entry: opens the game window and runs the frame loop until the window is closed.
#include "app/GameWindow.h"

int main() {
    ztut_GameWindow window;
    window.setSize(800, 600);
    window.setBackgroundColor(0.3, 0.6, 0.8);
    window.open();

    if (window.update()) {
        do {
            // The frame step runs here, once per update, between event processing passes.
        } while (window.update());
    }
    return 0;
}
