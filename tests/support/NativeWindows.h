#pragma once
// Top-level windows of the system's own that a test makes on Windows, standing for the other
// programs' windows that full-screen switching meets; nothing is declared elsewhere.

#ifdef _WIN32
#include <windows.h>

#include <vector>

namespace zt_test {

// Windows of a class of the tests' own, 160 x 120 pixels, destroyed with the object.
class NativeWindows {
public:
    NativeWindows();
    ~NativeWindows();
    NativeWindows(const NativeWindows&) = delete;
    NativeWindows& operator=(const NativeWindows&) = delete;

    // A top-level window at (x, y), shown without taking the focus unless `visible` is false.
    HWND make(const wchar_t* title, int x, int y, HWND owner = nullptr, bool visible = true);
    // The class the windows are made of, for windows a test makes on another thread.
    static const wchar_t* className();
    // Handles the messages waiting for this thread's windows.
    static void pump();
    // The corner of the window's normal form, as its placement has it.
    static POINT placedAt(HWND window);
    // Moves the window without activating it, as a display-mode change does.
    static void moveTo(HWND window, int x, int y);
    // The first shown top-level window above `window` in the stacking order; null for none.
    static HWND shownWindowAbove(HWND window);
    // Whether this is Wine, not Windows.
    static bool underWine();
    // Brings `window` to the front as the player would; false when the system does not say it is
    // there within two seconds.
    static bool bringToFront(HWND window);

private:
    std::vector<HWND> windows;
};

// Notepad, a program of the system's own, started with its window in front; ended with the
// object.
class OtherProgram {
public:
    OtherProgram();
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Its main window; null when it did not come up within ten seconds.
    HWND window = nullptr;

private:
    PROCESS_INFORMATION process{};
};

} // namespace zt_test
#endif
