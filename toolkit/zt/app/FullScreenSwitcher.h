#pragma once
// Switches the game window between a normal window and full screen: the top-level window covers
// the screen in black and the GL widget keeps its size, centred. Alt+Enter toggles, and losing
// the keyboard focus to another program ends full screen.

#include <zt/platform/Platform.h>

class Fl_Window;
class zt_Window;
struct ztut_KeySource;

// What full-screen switching asks of the system: the display modes and the change between
// them, keeping the full-screen window on top, and the placements of the other windows that a
// mode change moves. The default is the platform's; tests script their own.
class ztut_FullScreenSystem {
public:
    virtual ~ztut_FullScreenSystem() = default;
    // The mode the screen is in now; false when there is no display.
    virtual bool currentMode(zt_platform::DisplayMode& mode) = 0;
    // The index-th mode the screen offers, from 0 up; false past the last one.
    virtual bool modeAt(int index, zt_platform::DisplayMode& mode) = 0;
    // Puts the screen into `mode`; false when the system refuses it.
    virtual bool changeMode(const zt_platform::DisplayMode& mode) = 0;
    // Returns the screen to the desktop's own mode after changeMode.
    virtual void restoreMode() = 0;
    // Keeps the program's active window above all others, or ends that.
    virtual void keepOnTop(bool on) = 0;
    // Remembers and restores where the other programs' windows are.
    virtual void recordOtherWindows() = 0;
    virtual void restoreOtherWindows() = 0;

    // The platform's display modes and windows.
    static ztut_FullScreenSystem& system();
};

class ztut_FullScreenSwitcher {
public:
    // `system` must outlive the switcher.
    explicit ztut_FullScreenSwitcher(
        ztut_FullScreenSystem& system = ztut_FullScreenSystem::system())
        : display(system) {}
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
    // Mode 0 enters a display mode of at least width x height pixels and keeps the active window
    // on top, mode 1 restores the desktop's mode and lets the window go; 1 on success, 0 on
    // failure; other modes do nothing and give 1.
    int changeDisplayMode(int mode, int width, int height);
    // One frame's keys and focus, after event processing: Alt held or just pressed with Enter
    // just pressed toggles; with the keyboard focus outside the top-level window, full screen ends.
    void followKeys(const ztut_KeySource& keys);

    // Size of the display mode in use while full screen, in pixels; 0 otherwise.
    int modeWidthInUse() const { return modeWidth; }
    int modeHeightInUse() const { return modeHeight; }

private:
    // Mode 0 of changeDisplayMode.
    bool enterDisplayMode(int width, int height);
    // The first offered mode of the current depth at least width x height large at 60 Hz, or
    // else at the display's own rate; false when there is none.
    bool findDisplayMode(const zt_platform::DisplayMode& current, int width, int height,
                         zt_platform::DisplayMode& found);
    // Whether FLTK's keyboard focus is on the top-level window or a widget inside it.
    bool topWindowHasFocus() const;

    ztut_FullScreenSystem& display;
    Fl_Window* topWindow = nullptr;
    zt_Window* glWindow = nullptr;
    int savedX = 0;
    int savedY = 0;
    int savedWidth = 0;
    int savedHeight = 0;
    int modeWidth = 0;
    int modeHeight = 0;
    bool fullScreen = false;
};
