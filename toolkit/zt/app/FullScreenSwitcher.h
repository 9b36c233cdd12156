#pragma once
// Switches the game window between a normal window and full screen on the monitor that holds it:
// the top-level window covers that monitor in black and the GL widget keeps its size, centred.
// Alt+Enter toggles, and losing the keyboard focus to another program ends full screen.

#include <zt/platform/Platform.h>

#include <vector>

class Fl_Window;
class zt_Window;
struct ztut_KeySource;

class ztut_FullScreenSwitcher {
public:
    // Display modes and windows come from `display`, which must outlive the switcher; the
    // default is the system's, tests give scripted ones.
    explicit ztut_FullScreenSwitcher(
        zt_platform::DisplaySystem& display = zt_platform::displaySystem())
        : display(display) {}
    ztut_FullScreenSwitcher(const ztut_FullScreenSwitcher&) = delete;
    ztut_FullScreenSwitcher& operator=(const ztut_FullScreenSwitcher&) = delete;

    // Works on these windows from now on (not owned), in window mode.
    void attach(Fl_Window* topWindow, zt_Window* glWindow);
    bool isFullScreen() const { return fullScreen; }
    // Enters full screen; true when full screen is on afterwards. On failure shows a message box
    // and puts the window back at its size and place.
    bool toFullScreen();
    // Returns to window mode: the top-level window gets the GL widget's size at its old position.
    void toWindow();
    // Mode 0 enters a display mode of at least width x height pixels on the monitor holding the
    // window and, when the window has the focus, keeps it on top; mode 1 restores the desktop's
    // mode and lets the window go; 1 on success, 0 on failure; other modes do nothing and give 1.
    int changeDisplayMode(int mode, int width, int height);
    // One frame's keys and focus, after event processing: Alt held or just pressed with Enter
    // just pressed toggles; with the keyboard focus outside the top-level window, full screen ends.
    void followKeys(const ztut_KeySource& keys);

    // Size of the display mode in use while full screen, in pixels; 0 otherwise.
    int modeWidthInUse() const { return modeWidth; }
    int modeHeightInUse() const { return modeHeight; }

private:
    // A window whose placement was taken before the display mode changed.
    struct RecordedWindow {
        zt_platform::WindowHandle handle;
        zt_platform::WindowPlacement placement;
    };

    // Mode 0 of changeDisplayMode.
    bool enterDisplayMode(int width, int height);
    // The first offered mode of the current depth at least width x height large at 60 Hz, or
    // else at the display's own rate; false when there is none.
    bool findDisplayMode(const zt_platform::DisplayMode& current, int width, int height,
                         zt_platform::DisplayMode& found);
    // The placements of the other windows a mode change may move, and putting them back.
    void recordOtherWindows();
    void restoreOtherWindows();
    void showFailureBox();
    // Whether FLTK's keyboard focus is on the top-level window or a widget inside it.
    bool topWindowHasFocus() const;
    // The system's handle of the top-level window; 0 before it is shown.
    zt_platform::WindowHandle windowHandle() const;

    zt_platform::DisplaySystem& display;
    Fl_Window* topWindow = nullptr;
    zt_Window* glWindow = nullptr;
    int savedX = 0;
    int savedY = 0;
    int savedWidth = 0;
    int savedHeight = 0;
    int modeWidth = 0;
    int modeHeight = 0;
    bool fullScreen = false;
    std::vector<RecordedWindow> recorded;
};
