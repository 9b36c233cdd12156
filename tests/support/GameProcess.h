#pragma once
// Helpers for tests that start the built game as a player would and watch it from outside: the
// game process with its own environment, its X windows found by name, screenshots of its window
// read back as pixels, and keys held for a while through xdotool.

#include "support/HostShell.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zt_game_test {

using zt_test::run;

// The game (or another program) started from `executable` with these variables added to the
// environment and these arguments; its output goes to `logPath`. Killed if the test leaves it
// running.
class GameProcess {
public:
    GameProcess(const std::string& executable,
                const std::vector<std::pair<std::string, std::string>>& environment,
                const std::string& logPath, const std::vector<std::string>& arguments = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return process != 0; }
    // The process id on POSIX, the process handle on Windows.
    std::intptr_t id() const { return process; }
    bool running();
    // Waits up to `limit` for the game to end; its exit code, or -1 if it did not exit normally
    // in time.
    int waitForExit(std::chrono::milliseconds limit);

private:
    // The process id on POSIX, the process handle on Windows; 0 when nothing was started.
    std::intptr_t process = 0;
    bool exited = false;
};

// Waits for an alert box over the game (a shown top-level window not named `gameWindow`),
// closes it with Return and waits until it is gone; its caption, empty when none came within
// `seconds` or the game ended first.
std::string closeNextAlert(GameProcess& game, const std::string& gameWindow, double seconds);

// A top-level X window: its id for xdotool and its name as the window system shows it (UTF-8).
struct XWindow {
    std::string id;
    std::string name;
};

// The shown top-level windows, in stacking order from the bottom.
std::vector<XWindow> topLevelWindows();
// The id of the shown top-level window named `name`; empty when none appears within `seconds`.
std::string waitForWindow(const std::string& name, double seconds);
// Whether the window with this id is still shown.
bool windowShown(const std::string& id);

// Pixels of a screenshot, rows from the top, 8-bit RGB.
struct Rgb {
    int r = -1, g = -1, b = -1;
};
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    const Rgb& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
};

// A rectangle of the screen in pixels; empty when its width is 0.
struct Area {
    int left = 0, top = 0, width = 0, height = 0;
};
// The X window's own rectangle, as xwininfo tells it.
Area xWindowArea(const std::string& id);
// The rectangle of the window's drawing area, without a frame that the system draws round it
// inside the X window (Wine does so for its windows when no window manager is asked to).
Area drawingArea(const std::string& id);

// Whether screenshots show what a GL widget inside a window draws. Under Wine on Xvfb they do
// only while the Windows suite's mirror runs: Wine renders a GL child window off the screen, and
// its own copy onto the window never shows there.
bool screenShowsGlWidgets();

// Grabs the window's drawing area from the screen into `path` (PNG) and reads it back; empty on
// failure.
Screenshot grabWindow(const std::string& id, const std::string& path);

// Gives the window the keyboard focus.
void focus(const std::string& id);
// Holds an X key (an xdotool key name) down for `seconds`, then lets it go; long enough that a
// frame sees it down.
void holdKey(const std::string& key, double seconds = 0.15);

} // namespace zt_game_test
