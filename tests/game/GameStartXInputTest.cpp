// Starts the built game under the test display, checks its window and first frame, and closes it
// with Escape as a player would.
#include "support/DisplayPolicy.h"
#include "support/FrameWait.h"
#include "support/GameProcess.h"
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zt_game_test;

namespace {

// The background (0.3, 0.6, 0.8) in 8-bit channels: 0.3 x 255 is 76.5, which GL may round
// either way; the other channels are exact.
bool isBackground(const Rgb& p) {
    return (p.r == 76 || p.r == 77) && p.g == 153 && p.b == 204;
}

} // namespace

TEST(GameStart, OpensItsWindowDrawsTheBackgroundAndEndsWithZeroOnEscape) {
    ZT_NEED_DISPLAY();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string tag = "zt_game_start_" + std::to_string(zt_test::processId());
    GameProcess game(ZT_GAME_PATH, {}, (folder / (tag + ".log")).string());
    ASSERT_TRUE(game.started());

    const std::string id = waitForWindow("ZTUT Window", 10);
    ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";

    // Near the top-right corner the camera looks over the ground into the sky; wait for the
    // first frame to be on the screen.
    const std::string shotPath = (folder / (tag + ".png")).string();
    Screenshot shot;
    const bool showsGl = zt_game_test::screenShowsGlWidgets();
    zt_test::waitForFrame(
        [&] { return !shot.empty() && (!showsGl || isBackground(shot.at(790, 10))); },
        [&] { shot = grabWindow(id, shotPath); });
    std::filesystem::remove(shotPath);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
    if (zt_game_test::screenShowsGlWidgets()) {
        const Rgb sky = shot.at(790, 10);
        EXPECT_TRUE(isBackground(sky)) << sky.r << "," << sky.g << "," << sky.b;
    }

    focus(id);
    run("xdotool key --clearmodifiers Escape");
    EXPECT_EQ(game.waitForExit(std::chrono::seconds(5)), 0);
    std::error_code error;
    std::filesystem::remove(folder / (tag + ".log"), error);
}
