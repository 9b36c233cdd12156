// The built game with a hostile picture as "grp/hit.png": a small file that honestly codes a
// huge picture, one wider than the GL's largest texture, a named pipe. Each gives the game's
// picture alert at start-up, and the game then runs on and ends with 0 on Escape.
#include "support/DisplayPolicy.h"
#include "support/GameProcess.h"
#include "support/HostShell.h"
#include "support/PngFixtures.h"
#include "support/RenderWindow.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zt_game_test::GameProcess;
using zt_game_test::Rgb;
using zt_game_test::Screenshot;
using Clock = std::chrono::steady_clock;

const char* const GAME_WINDOW_NAME = "ZTUT Window";
const char* const GAME_ASSETS[] = {"BGM/stage_01.ogg", "drum/BDTIGHT2.wav", "drum/SDCRKRM.wav",
                                   "SE/iPhone.wav",    "grp/hit.png",       "grp/pop_font.png"};
const char* const IMAGE_FAILED = "画像読み込み失敗でごんす";

bool isSky(const Rgb& p) {
    // (0.3, 0.6, 0.8) in 8-bit channels; 0.3 x 255 is 76.5, which GL may round either way.
    return (p.r == 76 || p.r == 77) && p.g == 153 && p.b == 204;
}

// The largest texture side of the GL that the game will get on this display.
int maxTextureSide() {
    GLint side = 0;
    {
        RenderWindow window(64, 64);
        if (!window.drawFrame([&] { glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side); })) return 0;
    }
    // The window is gone once the X server heard of it; until then it would pass for an alert.
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    for (bool shown = true; shown && Clock::now() < giveUp;) {
        Fl::check();
        shown = false;
        for (const zt_game_test::XWindow& window : zt_game_test::topLevelWindows())
            shown = shown || window.name == "render test";
    }
    return side;
}

class GamePicture : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        folder =
            (fs::temp_directory_path() / ("zt_game_picture_" + std::to_string(getpid()))).string();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(folder);
    }

    // The game's copy in the folder with every asset of the build's set; the path of the copy.
    std::string gameCopy() {
        const fs::path program = fs::path(folder) / "ztgame";
        fs::copy_file(ZT_GAME_PATH, program);
        for (const char* asset : GAME_ASSETS) {
            fs::create_directories((fs::path(folder) / asset).parent_path());
            fs::copy_file(fs::path(ZT_GAME_PATH).parent_path() / asset, fs::path(folder) / asset);
        }
        return program.string();
    }

    std::string start(const std::string& program) {
        game = std::make_unique<GameProcess>(
            program, std::vector<std::pair<std::string, std::string>>{{"ALSOFT_DRIVERS", "null"}},
            folder + "/game.log");
        if (!game->started()) return "";
        return zt_game_test::waitForWindow(GAME_WINDOW_NAME, 10);
    }

    // Whether the window shows its first frame (the sky at the top right) within ten seconds;
    // where screenshots show no GL widget, whether the window can be grabbed at all.
    bool drawn(const std::string& id) {
        const bool showsGl = zt_game_test::screenShowsGlWidgets();
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        do {
            const Screenshot shot = zt_game_test::grabWindow(id, folder + "/shot.png");
            if (!shot.empty() && (!showsGl || isSky(shot.at(shot.width - 10, 10)))) return true;
        } while (Clock::now() < giveUp);
        return false;
    }

    int quit(const std::string& id) {
        zt_game_test::focus(id);
        zt_game_test::holdKey("Escape");
        return game->waitForExit(std::chrono::seconds(10));
    }

    std::string folder;
    std::unique_ptr<GameProcess> game;
};

} // namespace

TEST_F(GamePicture, EachHostilePictureGivesThePictureAlertAndTheGameRunsOn) {
    const int side = maxTextureSide();
    ASSERT_GT(side, 0);
    struct Case {
        const char* name;
        uint32_t width, height;
    };
    // 109 KB for 900 million pixels; and one column more than a texture of this GL holds,
    // which its pixel count alone would let through.
    std::vector<Case> cases = {{"30000 x 30000 picture", 30000, 30000},
                               {"wider than a texture", uint32_t(side) + 1, 64}};
    if (zt_test::haveNamedPipes()) cases.push_back({"named pipe", 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string program = gameCopy();
        const std::string picture = folder + "/grp/hit.png";
        fs::remove(picture);
        if (c.width == 0) {
            ASSERT_TRUE(zt_test::makeNamedPipe(picture));
        } else {
            ASSERT_TRUE(zt_image_test::writeBlackBitmapPng(picture, c.width, c.height));
        }

        const std::string id = start(program);
        ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";
        EXPECT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 10), IMAGE_FAILED);
        EXPECT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 1), "") << "a second alert";
        EXPECT_TRUE(drawn(id));
        EXPECT_EQ(quit(id), 0);
    }
}
