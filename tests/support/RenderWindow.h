#pragma once
// A GL widget in a top-level window of its own for render tests: draws one frame on request and
// keeps what the frame left in the back buffer before the swap.

#include "support/DisplayPolicy.h"
#include <zt/app/Window.h>

#include <FL/Fl_Window.H>

#include <functional>
#include <memory>
#include <vector>

struct RenderPixel {
    int r = 0;
    int g = 0;
    int b = 0;
};

class RenderWindow {
public:
    // Pixels; nothing is shown until the first frame.
    RenderWindow(int width, int height);
    ~RenderWindow();

    // True when an X display answers; under CI a missing one also fails the test (see
    // ZT_NEED_DISPLAY, which also ends the test).
    static bool haveDisplay();

    zt_Window& widget();
    zt_GraphicsEngine& engine() { return widget().getEngine(); }
    // Resizes the top-level window and, through resizeWindow, the widget.
    void resize(int width, int height);
    // Shows the window when needed and draws one frame; inFrame runs after the engine's frame
    // with the context current. False when no frame came within the frame budget.
    bool drawFrame(const std::function<void()>& inFrame = {});
    // A pixel of the last frame, x from the left, y from the bottom row.
    RenderPixel pixel(int x, int y) const;
    // The last frame, RGBA rows bottom-up, width() x height() pixels.
    const std::vector<unsigned char>& frame() const { return pixels; }
    int width() const { return frameWidth; }
    int height() const { return frameHeight; }

private:
    class Widget;

    std::unique_ptr<Fl_Window> top;
    Widget* gl = nullptr;
    std::vector<unsigned char> pixels;
    int frameWidth = 0;
    int frameHeight = 0;
};
