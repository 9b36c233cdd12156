#include "RenderWindow.h"
#include "HostShell.h"

#include "FrameWait.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <cstdlib>

class RenderWindow::Widget : public zt_Window {
public:
    Widget(int width, int height, RenderWindow& owner)
        : zt_Window(0, 0, width, height, "render test"), owner(owner) {}

    std::function<void()> inFrame;
    int frames = 0;

protected:
    void afterFrame() override {
        owner.frameWidth = w();
        owner.frameHeight = h();
        owner.pixels.assign(static_cast<std::size_t>(w()) * h() * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w(), h(), GL_RGBA, GL_UNSIGNED_BYTE, owner.pixels.data());
        if (inFrame) inFrame();
        ++frames;
    }

private:
    RenderWindow& owner;
};

namespace {

// Away from the top-left corner where other tests open their windows: a window closing over
// theirs would expose them and draw frames those tests do not expect.
constexpr int SCREEN_X = 600;
constexpr int SCREEN_Y = 200;

} // namespace

RenderWindow::RenderWindow(int width, int height)
    : top(std::make_unique<Fl_Window>(SCREEN_X, SCREEN_Y, width, height, "render test")) {
    // Many test processes draw at once; one rasteriser thread each keeps them from starving.
    // (Under Wine, Mesa reads the Unix environment, which the scripts set.)
    if (!std::getenv("LP_NUM_THREADS")) zt_test::setEnvironment("LP_NUM_THREADS", "1");
    gl = new Widget(width, height, *this);
    top->end();
}

RenderWindow::~RenderWindow() {
    // The top-level window deletes its child widget.
    top->hide();
    top.reset();
}

bool RenderWindow::haveDisplay() {
    return zt_test::haveDisplay();
}

zt_Window& RenderWindow::widget() {
    return *gl;
}

void RenderWindow::resize(int width, int height) {
    top->resize(top->x(), top->y(), width, height);
    gl->resizeWindow(0, 0, width, height);
}

namespace {

// Processes events until frames has passed before, for at most the frame budget.
bool pumpPast(const int& frames, int before) {
    return zt_test::waitForFrame([&] { return frames > before; }, zt_test::pumpEvents);
}

} // namespace

bool RenderWindow::drawFrame(const std::function<void()>& inFrame) {
    if (!top->shown()) {
        // The frames of a window being mapped may come before it can be read back.
        top->show();
        gl->show();
        if (!pumpPast(gl->frames, gl->frames)) return false;
        for (int i = 0; i < 10; ++i)
            Fl::wait(0.01);
    }
    gl->inFrame = inFrame;
    const int before = gl->frames;
    gl->redraw();
    const bool drawn = pumpPast(gl->frames, before);
    gl->inFrame = nullptr;
    return drawn;
}

RenderPixel RenderWindow::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= frameWidth || y >= frameHeight) return {-1, -1, -1};
    const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * frameWidth + x) * 4];
    return {p[0], p[1], p[2]};
}
