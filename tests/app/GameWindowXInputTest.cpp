// The game window's frame loop with real X input while its frame timer skips every drawing.
#include "support/DisplayPolicy.h"
#include "support/InputXdo.h"
#include <zt/app/GameWindow.h>
#include <zt/app/KeyState.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

using zt_input_test::run;
using zt_input_test::updateUntil;

namespace {

// A clock on which every reading comes 100 ms after the one before: from the second frame on,
// each frame finds the next one already due, and its drawing is skipped.
class RacingClock : public zt_platform::Clock {
public:
    uint32_t milliseconds() override { return time += 100; }
    void sleepUntil(uint32_t millisecond) override {
        if (int32_t(millisecond - time) > 0) time = millisecond;
    }
    bool beginTimerPeriod() override { return false; }
    void endTimerPeriod() override {}

private:
    uint32_t time = 1000;
};

} // namespace

TEST(GameWindowInput, SkippedFramesStillHandleEventsKeysAndTheMouseCamera) {
    ZT_NEED_DISPLAY();
    RacingClock clock;
    ztut_GameWindow game(clock);
    game.setSize(320, 240);
    game.setMouseCameraControl(true);
    game.open();
    ASSERT_TRUE(zt_input_test::focusGameWindow(game));
    zt_Window& widget = game.widget();
    // The window system asks for the first frame when the window appears.
    ASSERT_TRUE(updateUntil(game, [&] { return widget.wasDrawn(); }));
    run("xdotool mousemove --window " + zt_input_test::xid(game.window()) + " 100 100");
    ASSERT_TRUE(updateUntil(game, [&] { return widget.mouseInside(); }));
    const long drawn = widget.drawCount();

    run("xdotool keydown x");
    ASSERT_TRUE(updateUntil(game, [&] { return game.keyStatus('x') != KEY_IDLE; }));
    EXPECT_EQ(game.keyStatus('x'), KEY_PRESSED);
    game.update();
    EXPECT_EQ(game.keyStatus('x'), KEY_HELD);
    run("xdotool keyup x");
    ASSERT_TRUE(updateUntil(game, [&] { return game.keyStatus('x') != KEY_HELD; }));
    EXPECT_EQ(game.keyStatus('x'), KEY_RELEASED);

    // A notch towards the user backs the default camera off by 5 units.
    run("xdotool click 5");
    EXPECT_TRUE(updateUntil(game, [&] { return game.getDefaultCamera().getPosition().z > 100; }));
    EXPECT_DOUBLE_EQ(game.getDefaultCamera().getPosition().z, 105.0);

    EXPECT_EQ(widget.drawCount(), drawn) << "a skipped frame was drawn";
    // Closing is an event like the others.
    game.window().hide();
    EXPECT_FALSE(game.update());
}
