// The game window resized from outside the program, as the player drags its frame: a resizable
// window's view follows with its viewport, projection and sprites; a fixed one keeps its view.
#include "support/DisplayPolicy.h"
#include "support/FrameWait.h"
#include "support/InputXdo.h"
#include <zt/app/GameWindow.h>
#include <zt/app/SpriteModel.h>
#include <zt/image/Image.h>
#include <zt/material/Material.h>
#include <zt/util/CubicModel.h>

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

using zt_input_test::run;
using zt_input_test::updateUntil;

namespace {

// tan(20 degrees), half the default field of view.
const double TAN20 = 0.36397023426620234;

// What the widget's context holds after a frame, and a frame drawn again to read its pixels.
struct View {
    int viewport[4] = {0, 0, 0, 0};
    // Width over height, as gluPerspective put it into the projection matrix (of floats).
    double aspect = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    bool isBackground(int x, int y) const { return at(x, y, 2) > 200 && at(x, y, 1) < 60; }
    bool isSprite(int x, int y) const { return at(x, y, 0) > 200 && at(x, y, 1) < 60; }
    int at(int x, int y, int channel) const {
        return rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 +
                    std::size_t(channel)];
    }
    // Sprite pixels along the middle row and the middle column.
    int spriteWidth() const {
        int count = 0;
        for (int x = 0; x < width; ++x)
            count += isSprite(x, height / 2);
        return count;
    }
    int spriteHeight() const {
        int count = 0;
        for (int y = 0; y < height; ++y)
            count += isSprite(width / 2, y);
        return count;
    }
};

class GameWindowResize : public testing::Test {
protected:
    void SetUp() override { ZT_NEED_DISPLAY(); }

    // Opens the game window at 320 x 240 over a green wall that fills the view, with a red
    // 40 x 20 sprite in the middle, and runs it until its first frame.
    void openWith(bool resizable) {
        game.setResizable(resizable);
        game.setSize(320, 240);
        game.setBackgroundColor(0, 0, 1);
        game.setMouseCameraControl(true);
        wall.setSize(1000, 1000, 1);
        wall.setMaterial(MatGreen);
        game.addModel(&wall);
        picture.fillColor(255, 0, 0, 255);
        sprite.getTexture().setImage(&picture);
        sprite.setDisplaySize(-1, -1);
        game.addOverlayModel(&sprite);
        ASSERT_TRUE(game.open()) << game.openFailure();
        ASSERT_TRUE(zt_input_test::focusGameWindow(game));
        ASSERT_TRUE(zt_test::waitForFrame([&] { return game.widget().wasDrawn(); },
                                          [&] { game.update(); }));
        // The first update tells of the size set before it.
        ASSERT_TRUE(updateUntil(game, [&] { return !game.sizeChanged(); }));
    }

    // Runs updates until one has drawn a frame.
    bool drawOneFrame() {
        const long drawn = game.widget().drawCount();
        return updateUntil(game, [&] { return game.widget().drawCount() > drawn; });
    }

    View readView() {
        View view;
        zt_Window& widget = game.widget();
        widget.make_current();
        glGetIntegerv(GL_VIEWPORT, view.viewport);
        double projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        view.aspect = projection[5] / projection[0];
        view.width = widget.w();
        view.height = widget.h();
        // The frame on the screen is gone with the swap; the same frame again is read before one.
        widget.getEngine().draw();
        view.rgba.assign(std::size_t(view.width) * std::size_t(view.height) * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, view.width, view.height, GL_RGBA, GL_UNSIGNED_BYTE, view.rgba.data());
        return view;
    }

    void expectAnchorScaleForHeight(double height) {
        const zt_Model& anchor = sprite.getAnchor();
        const double s = TAN20 * 2.0 * 2.0 / height;
        EXPECT_NEAR(anchor.getScale() * anchor.getScale(AXIS_X), s, 1e-12);
        EXPECT_NEAR(anchor.getScale() * anchor.getScale(AXIS_Y), s, 1e-12);
    }

    zt_Image picture{40, 20};
    ztut_SpriteModel sprite;
    ztut_BlockModel wall;
    ztut_GameWindow game;
};

} // namespace

TEST_F(GameWindowResize, AResizableWindowsViewFollowsItsNewSize) {
    openWith(true);
    EXPECT_TRUE(game.isResizable());
    EXPECT_TRUE(zt_input_test::playerCanResize(game.window()));
    zt_input_test::resizeFromOutside(game.window(), 480, 300);
    ASSERT_TRUE(updateUntil(game, [&] { return game.sizeChanged(); }));
    EXPECT_EQ(game.viewWidth(), 480);
    EXPECT_EQ(game.viewHeight(), 300);
    EXPECT_EQ(game.window().w(), 480);
    EXPECT_EQ(game.window().h(), 300);
    const zt_Window& widget = game.widget();
    EXPECT_EQ(widget.w(), 480);
    EXPECT_EQ(widget.h(), 300);
    EXPECT_EQ(widget.recordedX(), 0);
    EXPECT_EQ(widget.recordedY(), 0);
    // The notice is for the frame in which the size changed.
    game.update();
    EXPECT_FALSE(game.sizeChanged());

    ASSERT_TRUE(drawOneFrame());
    const View view = readView();
    EXPECT_EQ(view.viewport[0], 0);
    EXPECT_EQ(view.viewport[1], 0);
    EXPECT_EQ(view.viewport[2], 480);
    EXPECT_EQ(view.viewport[3], 300);
    EXPECT_NEAR(view.aspect, 480.0 / 300.0, 1e-6);
    // The wall fills the whole new view, corners too.
    for (const int x : {0, 479})
        for (const int y : {0, 299})
            EXPECT_FALSE(view.isBackground(x, y)) << x << "," << y;
    // The sprite keeps its pixel size.
    EXPECT_EQ(view.spriteWidth(), 40);
    EXPECT_EQ(view.spriteHeight(), 20);
    expectAnchorScaleForHeight(300);

    // The mouse camera takes the pointer over the new part of the view as inside it.
    run(zt_input_test::pointerTo(game.window(), 450, 280));
    EXPECT_TRUE(updateUntil(game, [&] { return game.widget().mouseInside(); }));
    run("xdotool click 5");
    EXPECT_TRUE(updateUntil(game, [&] { return game.getDefaultCamera().getPosition().z > 100; }));
}

TEST_F(GameWindowResize, AFixedWindowKeepsItsViewAndItsSpritesScale) {
    openWith(false);
    EXPECT_FALSE(game.isResizable());
    EXPECT_FALSE(zt_input_test::playerCanResize(game.window()));
    zt_input_test::resizeFromOutside(game.window(), 480, 300);
    // Under X without a window manager the window takes the new size; under Wine it keeps the
    // fixed size its frame allows. Either way the view stays.
    EXPECT_FALSE(updateUntil(
        game, [&] { return game.sizeChanged(); }, 0.5));
    EXPECT_EQ(game.viewWidth(), 320);
    EXPECT_EQ(game.viewHeight(), 240);
    ASSERT_TRUE(drawOneFrame());
    const View view = readView();
    EXPECT_EQ(view.viewport[2], 320);
    EXPECT_EQ(view.viewport[3], 240);
    EXPECT_NEAR(view.aspect, 320.0 / 240.0, 1e-6);
    EXPECT_EQ(view.spriteWidth(), 40);
    EXPECT_EQ(view.spriteHeight(), 20);
    expectAnchorScaleForHeight(240);
}
