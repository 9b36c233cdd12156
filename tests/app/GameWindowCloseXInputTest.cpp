// Escape and the close box as real X events: by default they end the game; under close control
// the game hears the player's request, goes on running, and ends when it calls close().
#include "support/DisplayPolicy.h"
#include "support/InputXdo.h"
#include <zt/app/GameWindow.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using zt_input_test::run;
using zt_input_test::updateUntil;

namespace {

struct CloseWay {
    const char* name;
    void (*ask)(ztut_GameWindow& game);
};

const CloseWay WAYS[] = {
    {"Escape", [](ztut_GameWindow&) { run("xdotool key --clearmodifiers Escape"); }},
    {"close box", [](ztut_GameWindow& game) { zt_input_test::pressCloseBox(game.window()); }},
};

// Runs updates until one returns false, for at most three seconds; whether one did.
bool endsWithin3Seconds(ztut_GameWindow& game) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end)
        if (!game.update()) return true;
    return false;
}

class GameWindowClose : public testing::Test {
protected:
    void SetUp() override { ZT_NEED_DISPLAY(); }

    static void open(ztut_GameWindow& game) {
        game.setSize(200, 150);
        ASSERT_TRUE(game.open()) << game.openFailure();
        ASSERT_TRUE(zt_input_test::focusGameWindow(game));
    }
};

} // namespace

TEST_F(GameWindowClose, EscapeAndTheCloseBoxEndTheGameUnlessTheGameTakesThem) {
    // Control taken and given back again leaves the window as it was.
    for (const bool takenAndGivenBack : {false, true}) {
        for (const CloseWay& way : WAYS) {
            SCOPED_TRACE(std::string(way.name) + (takenAndGivenBack ? ", given back" : ""));
            ztut_GameWindow game;
            if (takenAndGivenBack) {
                game.setCloseControl(true);
                game.setCloseControl(false);
            }
            EXPECT_FALSE(game.hasCloseControl());
            open(game);
            way.ask(game);
            EXPECT_TRUE(endsWithin3Seconds(game));
            EXPECT_FALSE(game.window().visible());
            EXPECT_FALSE(game.closeRequested());
        }
    }
}

TEST_F(GameWindowClose, UnderCloseControlTheGameHearsEachRequestAndEndsWhenItCloses) {
    for (const CloseWay& way : WAYS) {
        SCOPED_TRACE(way.name);
        ztut_GameWindow game;
        game.setCloseControl(true);
        EXPECT_TRUE(game.hasCloseControl());
        open(game);
        EXPECT_FALSE(game.closeRequested());
        // Asked twice: a game that asks "really quit?" hears the second request as well.
        for (int request = 0; request < 2; ++request) {
            way.ask(game);
            ASSERT_TRUE(updateUntil(game, [&] { return game.closeRequested(); })) << request;
            EXPECT_TRUE(game.window().visible());
            // Told for one frame, as a key press is.
            EXPECT_TRUE(game.update());
            EXPECT_FALSE(game.closeRequested());
        }
        game.close();
        EXPECT_FALSE(game.update());
    }
}
