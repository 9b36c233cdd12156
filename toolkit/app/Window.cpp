#include "app/Window.h"

#include "scene/Scene.h"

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

void zt_Window::draw() {
    // FLTK resets valid() whenever it made a new context, which then needs its state set up.
    if (!valid()) {
        beforeInitGL();
        afterInitGL();
    }
    beforeFrame();
    const zt_Color background = scene ? scene->getBackgroundColor() : zt_Color(0.0, 0.0, 0.0);
    glClearColor(background.getR(), background.getG(), background.getB(), background.getA());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    afterFrame();
    drawn = true;
}
