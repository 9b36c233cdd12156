/*
 * Runs a paint function as the whole frame of an FLTK GL widget and copies the resulting pixels
 * for comparison. drawFrames drives the event loop, the widget's draw fills the owner's pixel
 * buffer, and countDifferingPixels compares two such buffers.
 */
#include "BareGLWindow.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <chrono>

class BareGLWindow::Widget : public Fl_Gl_Window {
public:
    Widget(int width, int height, std::function<void()> paint, BareGLWindow& owner)
        : Fl_Gl_Window(0, 0, width, height, "bare GL"), paint(std::move(paint)), owner(owner) {}
    int frames = 0;

protected:
    void draw() override {
        paint();
        owner.pixels.assign(std::size_t(w()) * h() * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Read inside draw, before FLTK swaps the buffers, while the back buffer still holds this
        // frame.
        glReadPixels(0, 0, w(), h(), GL_RGBA, GL_UNSIGNED_BYTE, owner.pixels.data());
        ++frames;
    }

private:
    std::function<void()> paint;
    BareGLWindow& owner;
};

BareGLWindow::BareGLWindow(int width, int height, std::function<void()> paint)
    : top(std::make_unique<Fl_Window>(width, height, "bare GL")) {
    // Created while top is the current FLTK group, so it becomes a child of top, which owns it.
    // The raw pointer is just for access.
    gl = new Widget(width, height, std::move(paint), *this);
    top->end();
}

BareGLWindow::~BareGLWindow() {
    // The top-level window deletes its child widget.
    top->hide();
    top.reset();
}

bool BareGLWindow::drawFrames() {
    top->show();
    gl->show();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Redraws are requested repeatedly until two frames are drawn or the time is up.
    while (gl->frames < 2 && std::chrono::steady_clock::now() < end) {
        gl->redraw();
        Fl::wait(0.01);
    }
    top->hide();
    Fl::check();
    return gl->frames >= 2;
}

int countDifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size()) return int(std::max(a.size(), b.size()) / 4);
    int differing = 0;
    // Steps by whole RGBA pixels and ignores alpha.
    for (std::size_t i = 0; i + 2 < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
    return differing;
}
