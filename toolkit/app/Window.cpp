#include "app/Window.h"

zt_Window::zt_Window(int x, int y, int width, int height, const char* label)
    : Fl_Gl_Window(x, y, width, height, label), zt_BaseObject(TYPE_WINDOW), rectX(x), rectY(y),
      rectWidth(width), rectHeight(height) {
    engine.init(width, height);
}

zt_Window::~zt_Window() {
    // glDeleteTextures needs a current context; a hidden widget has none of its own left.
    if (shown() && context()) make_current();
    engine.releaseTextures();
}

void zt_Window::resizeWindow(int x, int y, int width, int height) {
    rectX = x;
    rectY = y;
    rectWidth = width;
    rectHeight = height;
    engine.resize(width, height);
    resize(x, y, width, height);
}

bool zt_Window::requestDraw(bool paced) {
    if (!parent()) return false;
    if (paced) redraw();
    return true;
}

void zt_Window::draw() {
    // FLTK resets valid() whenever it made a new context, which then needs its state set up.
    if (!valid()) {
        beforeInitGL();
        engine.initGL();
        afterInitGL();
    }
    beforeFrame();
    engine.draw();
    afterFrame();
    drawn = true;
}
