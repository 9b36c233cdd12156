#include <zt/app/Window.h>

#include "InputState_internal.h"
#include <zt/app/KeyState.h>
#include <zt/app/ReportSinks.h>
#include <zt/platform/Platform.h>
#include <zt/render/TextureDraw.h>

#include <FL/Fl.H>
#include <FL/gl.h>

zt_Window::zt_Window(int x, int y, int width, int height, const char* label)
    : Fl_Gl_Window(x, y, width, height, label), zt_BaseObject(TYPE_WINDOW), rectX(x), rectY(y),
      rectWidth(width), rectHeight(height) {
    zt_app_internal::InputState::install();
    // Once per process, so that sinks a program installs after its first window stay; those it
    // installed before are kept too.
    static const bool sinksInstalled = (installWindowReportSinks(), true);
    (void)sinksInstalled;
    engine.init(width, height);
}

zt_Window::~zt_Window() {
    // glDeleteTextures needs a current context; a hidden widget has none of its own left.
    if (shown() && context()) make_current();
    engine.releaseTextures();
}

void zt_Window::show() {
    Fl_Gl_Window::show();
    // The context is made now rather than at the first draw, so that pictures read once the
    // window is open are refused as they are read when its GL could not hold them.
    if (!shown()) return;
    make_current();
    if (context()) zt_TextureDraw::adoptTextureLimit();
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

bool zt_Window::makeContext() {
    if (!shown()) return false;
    make_current();
    return context() != nullptr && glGetString(GL_VERSION) != nullptr;
}

bool zt_Window::keyDown(int key, bool insideOnly) const {
    if (key < 0 || key >= ZT_CHARACTER_KEY_COUNT) return false;
    if (insideOnly && !mouseInside()) return false;
    return zt_app_internal::InputState::keyDown(key);
}

bool zt_Window::namedKeyDown(int code, bool insideOnly) const {
    const int value = zt_namedKeyValue(code);
    if (value == 0) return false;
    if (insideOnly && !mouseInside()) return false;
    return zt_app_internal::InputState::keyDown(value);
}

bool zt_Window::mouseButtonDown(int button, bool insideOnly) const {
    static const int bits[3] = {FL_BUTTON1, FL_BUTTON2, FL_BUTTON3};
    if (button < 0 || button > 2) return false;
    if (insideOnly && !mouseInside()) return false;
    return (Fl::event_state() & bits[button]) != 0;
}

void zt_Window::mousePosition(int& x, int& y, bool insideOnly) const {
    x = -1;
    y = -1;
    int screenX = 0, screenY = 0;
    if (insideOnly && !mouseInside()) return;
    if (!zt_app_internal::InputState::lastMousePosition(screenX, screenY)) return;
    const Fl_Window* top = top_window();
    x = screenX - top->x_root() - rectX;
    y = screenY - top->y_root() - rectY;
}

int zt_Window::takeWheelDelta() {
    return zt_app_internal::InputState::takeWheelDelta();
}

bool zt_Window::mouseInside() const {
    int cursorX = 0, cursorY = 0;
    if (!zt_platform::cursorPosition(cursorX, cursorY)) return false;
    const Fl_Window* top = top_window();
    const int cx = cursorX - top->x_root();
    const int cy = cursorY - top->y_root();
    return rectX <= cx && cx < rectX + rectWidth && rectY <= cy && cy < rectY + rectHeight;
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
    ++framesDrawn;
}
