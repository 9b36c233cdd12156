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
// Gives a shown top-level window a drawing area of width x height pixels from outside the
// program, as the player dragging its frame would: through the X server, or under Wine through
// the Windows window that Wine resizes its X window after.
void resizeFromOutside(const Fl_Window& window, int width, int height);
// Whether the window system lets the player resize the shown top-level window: X size hints
// with a smallest size below the largest, or a Windows window with a sizing frame.
bool playerCanResize(const Fl_Window& window);
// Sends the window the message a window manager sends when the player clicks its close box
// (WM_DELETE_WINDOW); under Wine to the X window Wine shows it in, which Wine turns into the
// Windows close command.
void pressCloseBox(const Fl_Window& window);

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
