#pragma once
// Switches the game window between a normal window and full screen: the top-level window covers
// the screen in black and the GL widget keeps its size, centred. Alt+Enter toggles, and losing
// the keyboard focus to another program ends full screen.

class Fl_Window;
class zt_Window;
struct ztut_KeySource;

class ztut_FullScreenSwitcher {
public:
    // Works on these windows from now on (not owned), in window mode.
    void attach(Fl_Window* topWindow, zt_Window* glWindow);
    bool isFullScreen() const { return fullScreen; }
    // Enters full screen; true when full screen is on afterwards. On failure shows a message box
    // and puts the window back at its size and place.
    bool toFullScreen();
    // Returns to window mode: the top-level window gets the GL widget's size at its old position.
    void toWindow();
    // Mode 0 enters a display mode of at least width x height pixels, mode 1 restores the
    // desktop's mode; 1 on success, 0 on failure; other modes do nothing and give 1.
    int changeDisplayMode(int mode, int width, int height);
    // One frame's keys and focus, after event processing: Alt held or just pressed with Enter
    // just pressed toggles; with the keyboard focus outside the top-level window, full screen ends.
    void followKeys(const ztut_KeySource& keys);

    // Size of the display mode in use while full screen, in pixels; 0 otherwise.
    int modeWidthInUse() const { return modeWidth; }
    int modeHeightInUse() const { return modeHeight; }

private:
    // Whether FLTK's keyboard focus is on the top-level window or a widget inside it.
    bool topWindowHasFocus() const;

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
