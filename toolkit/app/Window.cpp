#include "app/Window.h"

#include <FL/gl.h>

zt_Window::zt_Window(int x, int y, int width, int height, const char* label)
    : Fl_Gl_Window(x, y, width, height, label), zt_BaseObject(TYPE_WINDOW), rectX(x), rectY(y),
      rectWidth(width), rectHeight(height) {}

zt_Window::~zt_Window() = default;

void zt_Window::resizeWindow(int x, int y, int width, int height) {
    rectX = x;
    rectY = y;
    rectWidth = width;
    rectHeight = height;
    resize(x, y, width, height);
}

bool zt_Window::requestDraw(bool paced) {
    if (!parent()) return false;
    if (paced) redraw();
    return true;
}

void zt_Window::setClearColor(float red, float green, float blue) {
    clearColor[0] = red;
    clearColor[1] = green;
    clearColor[2] = blue;
}

void zt_Window::draw() {
    // FLTK resets valid() whenever it made a new context, which then needs its state set up.
    if (!valid()) {
        beforeInitGL();
        afterInitGL();
    }
    beforeFrame();
    glClearColor(clearColor[0], clearColor[1], clearColor[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    afterFrame();
    drawn = true;
}
