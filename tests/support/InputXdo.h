#pragma once
// Helpers for tests that drive a game window with real X input through xdotool: commands with a
// time limit, the window's X id, bounded event pumping, and a window of another X client.

#include "support/GameProcess.h"
#include <zt/app/GameWindow.h>

#include <functional>
#include <string>

namespace zt_input_test {

using zt_game_test::run;
// The X id of an FLTK window, in decimal (under Wine, of the X window that Wine shows it in);
// "0" when it has no native window.
std::string xid(const Fl_Window& window);
// The xdotool command that moves the pointer to pixel (x, y) of the window's drawing area, in
// screen coordinates, which a frame drawn round the drawing area does not shift.
std::string pointerTo(const Fl_Window& window, int x, int y);
// Runs game.update() until `done` holds, for at most `seconds`; whether it came to hold.
bool updateUntil(ztut_GameWindow& game, const std::function<bool()>& done, double seconds = 3);
// Asks for the keyboard focus for a top-level window of this process, as the window system of
// the platform takes such a request.
// Whether the window system shows the window: FLTK names an X window before Xlib has sent its
// creation and mapping, and xdotool may focus only a window that the server shows.
bool shownBySystem(const Fl_Window& window);
void requestFocus(const Fl_Window& window);
// Gives the game window's top-level window the X keyboard focus and waits until FLTK knows it.
bool focusGameWindow(ztut_GameWindow& game);

// An xmessage window of a separate X client, started and ended by the test.
class OtherClient {
public:
    OtherClient();
    ~OtherClient();
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;
    // The client's window id for xdotool; empty when it did not appear.
    const std::string& window() const { return id; }

private:
    std::string process;
    std::string id;
};

} // namespace zt_input_test
