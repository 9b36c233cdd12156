#include <zt/app/Window.h>

#include <zt/scene/Scene.h>

#include "support/DisplayPolicy.h"
#include "support/FrameWait.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the hooks in the order they run, and the centre pixel of each frame before the swap.
class RecordingWindow : public zt_Window {
public:
    using zt_Window::zt_Window;

    std::vector<std::string> calls;
    int frames = 0;
    unsigned char centre[4] = {0, 0, 0, 0};

protected:
    void beforeInitGL() override { calls.push_back("beforeInitGL"); }
    void afterInitGL() override { calls.push_back("afterInitGL"); }
    void beforeFrame() override { calls.push_back("beforeFrame"); }
    void afterFrame() override {
        calls.push_back("afterFrame");
        glReadPixels(w() / 2, h() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        ++frames;
    }
};

// Processes events until the widget has drawn `frames` frames in all, for at most the frame
// budget.
bool pumpUntilFrames(RecordingWindow& window, int frames) {
    return zt_test::waitForFrame([&] { return window.frames >= frames; }, zt_test::pumpEvents);
}

// Lets FLTK finish whatever the window system asked of it after a show.
void settle() {
    for (int i = 0; i < 20; ++i)
        Fl::wait(0.01);
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override { ZT_NEED_DISPLAY(); }
};

} // namespace

TEST_F(WindowTest, OutsideAWindowRequestDrawFailsAndNothingIsDrawn) {
    zt_Window alone(0, 0, 64, 64, "alone");
    EXPECT_EQ(alone.getObjectType(), TYPE_WINDOW);
    EXPECT_FALSE(alone.requestDraw(true));
    EXPECT_FALSE(alone.requestDraw(false));
    Fl::check();
    EXPECT_FALSE(alone.wasDrawn());
}

TEST_F(WindowTest, FirstDrawSetsUpTheContextAndLaterDrawsOnlyRunTheFrame) {
    Fl_Window top(96, 96, "top");
    RecordingWindow gl(0, 0, 96, 96, "gl");
    top.end();
    EXPECT_FALSE(gl.wasDrawn());
    top.show();
    gl.show();
    ASSERT_TRUE(pumpUntilFrames(gl, 1));
    settle();
    EXPECT_TRUE(gl.wasDrawn());

    const int before = gl.frames;
    EXPECT_TRUE(gl.requestDraw(true));
    ASSERT_TRUE(pumpUntilFrames(gl, before + 1));

    ASSERT_GE(gl.calls.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(gl.calls.begin(), gl.calls.begin() + 4),
        (std::vector<std::string>{"beforeInitGL", "afterInitGL", "beforeFrame", "afterFrame"}));
    for (std::size_t i = 4; i < gl.calls.size(); ++i)
        EXPECT_EQ(gl.calls[i], i % 2 == 0 ? "beforeFrame" : "afterFrame") << i;
}

TEST_F(WindowTest, UnpacedRequestSucceedsWithoutDrawing) {
    Fl_Window top(64, 64, "top");
    RecordingWindow gl(0, 0, 64, 64, "gl");
    top.end();
    top.show();
    gl.show();
    ASSERT_TRUE(pumpUntilFrames(gl, 1));
    settle();
    // Checked on the damage marks rather than on frames drawn later: a late expose from the X
    // server may draw a frame of its own at any time.
    ASSERT_EQ(gl.damage(), 0);
    EXPECT_TRUE(gl.requestDraw(false));
    EXPECT_EQ(gl.damage(), 0);
    EXPECT_TRUE(gl.requestDraw(true));
    EXPECT_NE(gl.damage(), 0);
}

TEST_F(WindowTest, WithoutASceneTheFrameIsBlack) {
    Fl_Window top(64, 64, "top");
    RecordingWindow gl(0, 0, 64, 64, "gl");
    top.end();
    EXPECT_EQ(gl.getScene(), nullptr);
    top.show();
    gl.show();
    ASSERT_TRUE(pumpUntilFrames(gl, 1));
    EXPECT_EQ(gl.centre[0], 0);
    EXPECT_EQ(gl.centre[1], 0);
    EXPECT_EQ(gl.centre[2], 0);
}

TEST_F(WindowTest, FrameIsClearedToTheScenesBackground) {
    Fl_Window top(64, 64, "top");
    RecordingWindow gl(0, 0, 64, 64, "gl");
    top.end();
    zt_Scene scene;
    ASSERT_TRUE(scene.setBackgroundColor(0.3, 0.6, 0.8));
    gl.setScene(&scene);
    EXPECT_EQ(gl.getScene(), &scene);
    top.show();
    gl.show();
    ASSERT_TRUE(pumpUntilFrames(gl, 1));
    // 0.3 x 255 is 76.5, which GL may round either way.
    EXPECT_TRUE(gl.centre[0] == 76 || gl.centre[0] == 77) << int(gl.centre[0]);
    EXPECT_EQ(gl.centre[1], 153);
    EXPECT_EQ(gl.centre[2], 204);
}

TEST_F(WindowTest, ResizeWindowRecordsTheRectangleButAPlainResizeDoesNot) {
    Fl_Window top(200, 200, "top");
    zt_Window gl(0, 0, 200, 200, "gl");
    top.end();
    EXPECT_EQ(gl.recordedWidth(), 200);
    gl.resizeWindow(10, 20, 120, 90);
    EXPECT_EQ(gl.recordedX(), 10);
    EXPECT_EQ(gl.recordedY(), 20);
    EXPECT_EQ(gl.recordedWidth(), 120);
    EXPECT_EQ(gl.recordedHeight(), 90);
    EXPECT_EQ(gl.x(), 10);
    EXPECT_EQ(gl.y(), 20);
    EXPECT_EQ(gl.w(), 120);
    EXPECT_EQ(gl.h(), 90);
    gl.resize(0, 0, 50, 50);
    EXPECT_EQ(gl.recordedX(), 10);
    EXPECT_EQ(gl.recordedWidth(), 120);
}
