#pragma once
// A plain GL program's window for render tests that compare the engine with GL used directly:
// a GL widget with its context's default state that runs a paint function as its whole frame
// and keeps the pixels it left in the back buffer.

#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <memory>
#include <vector>

class BareGLWindow {
public:
    // Pixels; nothing is shown until drawFrames.
    BareGLWindow(int width, int height, std::function<void()> paint);
    ~BareGLWindow();

    // Shows the window until it has drawn two frames, then hides it; false after twenty seconds
    // without.
    bool drawFrames();
    // The last frame, RGBA rows bottom-up.
    const std::vector<unsigned char>& frame() const { return pixels; }

private:
    class Widget;

    std::unique_ptr<Fl_Window> top;
    Widget* gl = nullptr;
    std::vector<unsigned char> pixels;
};

// Pixels whose red, green or blue differ between two frames of the same size (all of them when
// the sizes differ).
int countDifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
