#include "app/GameWindow.h"

#include "platform/Platform.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

bool haveDisplay() {
    int width = 0, height = 0;
    return zt_platform::screenSize(width, height);
}

class GameWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "no display";
    }
};

void wakeUp(void*) {}

} // namespace

TEST_F(GameWindowTest, ConstructionBuildsHiddenWindowsInTheProgramFolder) {
    ztut_GameWindow game;
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(ZT_BINARY_DIR "/tests"));
    EXPECT_EQ(std::string(game.window().label()), "ZTUT Window");
    EXPECT_EQ(std::string(game.widget().label()), "ZT Window");
    EXPECT_EQ(game.window().w(), 512);
    EXPECT_EQ(game.window().h(), 512);
    EXPECT_EQ(game.widget().parent(), &game.window());
    EXPECT_EQ(game.widget().x(), 0);
    EXPECT_EQ(game.widget().y(), 0);
    EXPECT_EQ(game.widget().w(), 512);
    EXPECT_EQ(game.widget().h(), 512);
    EXPECT_FALSE(game.window().shown());
    // Before open() nothing is shown, so the frame finds no window.
    EXPECT_FALSE(game.update());
}

TEST_F(GameWindowTest, OpenedWindowDrawsEachFrameUntilItIsHidden) {
    ztut_GameWindow game;
    game.setSize(320, 240);
    EXPECT_EQ(game.window().w(), 320);
    EXPECT_EQ(game.window().h(), 240);
    EXPECT_EQ(game.widget().recordedWidth(), 320);
    EXPECT_EQ(game.widget().recordedHeight(), 240);
    EXPECT_EQ(game.widget().w(), 320);
    game.open();
    EXPECT_TRUE(game.window().shown());
    EXPECT_TRUE(game.widget().shown());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!game.widget().wasDrawn() && std::chrono::steady_clock::now() < end)
        ASSERT_TRUE(game.update());
    EXPECT_TRUE(game.widget().wasDrawn());
    // Closing the window (as the close box or Escape do) ends the loop at the next frame.
    game.window().hide();
    EXPECT_FALSE(game.update());
}

TEST_F(GameWindowTest, HiddenWindowWaitsForEventsWhileAnotherWindowIsShown) {
    ztut_GameWindow game;
    game.open();
    EXPECT_TRUE(game.update());
    Fl_Window other(50, 50, "other");
    other.end();
    other.show();
    game.window().hide();
    // The pass blocks for one event; a timer gives it one.
    Fl::add_timeout(0.05, wakeUp);
    EXPECT_TRUE(game.update());
    other.hide();
    EXPECT_FALSE(game.update());
}
