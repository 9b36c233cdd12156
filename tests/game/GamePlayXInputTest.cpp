// The built game played from outside as a player would: what its window shows, what it plays
// (captured by OpenAL Soft's wave backend), how the keys move the view, and how it announces
// missing and broken assets and then runs on.
#include "FixtureWriter.h"
#include "support/AudioFixtures.h"
#include "support/DisplayPolicy.h"
#include "support/FontEnvironment.h"
#include "support/FrameWait.h"
#include "support/GameProcess.h"
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <png.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zt_audio_test::Capture;
using zt_audio_test::CAPTURE_RATE;
using zt_game_test::GameProcess;
using zt_game_test::Rgb;
using zt_game_test::Screenshot;
using Clock = std::chrono::steady_clock;
using Environment = std::vector<std::pair<std::string, std::string>>;

const char* const GAME_WINDOW_NAME = "ZTUT Window";
const char* const GAME_ASSETS[] = {"BGM/stage_01.ogg", "drum/BDTIGHT2.wav", "drum/SDCRKRM.wav",
                                   "SE/iPhone.wav",    "grp/hit.png",       "grp/pop_font.png"};
const char* const IMAGE_FAILED = "画像読み込み失敗でごんす";

// ---- what the window shows ------------------------------------------------------------------

bool isSky(const Rgb& p) {
    // (0.3, 0.6, 0.8) in 8-bit channels; 0.3 x 255 is 76.5, which GL may round either way.
    return (p.r == 76 || p.r == 77) && p.g == 153 && p.b == 204;
}

// The lit green material of the blocks, red and blue alike; the y axis guide is a purer green
// without red, and its edges blend it with the sky's blue.
bool isBlockGreen(const Rgb& p) {
    return p.g > 100 && p.g > p.r + 40 && std::abs(p.r - p.b) <= 25 && p.r > 30;
}

bool isAxisGreen(const Rgb& p) {
    return p.g > 120 && p.r < 40 && p.b < 40;
}

// The amber sphere, also where the text box's half-transparent black darkens it.
bool isAmber(const Rgb& p) {
    return p.r >= 80 && p.g >= 0.6 * p.r && p.g <= 0.95 * p.r && p.b <= 0.6 * p.g &&
           p.r - p.b >= 50;
}

int count(const Screenshot& shot, int left, int top, int right, int bottom,
          bool (*test)(const Rgb&)) {
    int n = 0;
    for (int y = std::max(0, top); y < std::min(shot.height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(shot.width, right); ++x)
            if (test(shot.at(x, y))) ++n;
    return n;
}

// The leftmost column in rows [top, bottom) with a block-green pixel; -1 when there is none.
int leftmostBlock(const Screenshot& shot, int top, int bottom, int right) {
    for (int x = 0; x < std::min(right, shot.width); ++x)
        for (int y = top; y < bottom; ++y)
            if (isBlockGreen(shot.at(x, y))) return x;
    return -1;
}

// The topmost row in columns [left, right) with a block-green pixel; -1 when there is none.
int topmostBlock(const Screenshot& shot, int left, int right) {
    for (int y = 0; y < shot.height; ++y)
        for (int x = left; x < right; ++x)
            if (isBlockGreen(shot.at(x, y))) return y;
    return -1;
}

// Mean column of the y axis guide's pixels in rows [top, bottom); -1 when none shows.
double axisColumn(const Screenshot& shot, int top, int bottom) {
    double sum = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (isAxisGreen(shot.at(x, y))) {
                sum += x;
                ++n;
            }
    return n ? sum / n : -1;
}

// ---- what the game plays --------------------------------------------------------------------

// The first frame at or after `from` whose left or right sample exceeds `level` (in -1 ... 1).
long onsetAfter(const Capture& capture, long from, double level) {
    const int threshold = int(level * 32767);
    for (long i = std::max(0L, from); i < capture.frames(); ++i)
        if (std::abs(capture.samples[2 * i]) > threshold ||
            std::abs(capture.samples[2 * i + 1]) > threshold)
            return i;
    return -1;
}

// Sign changes per frame of the left channel over [from, to): low for a drum's thump, high for
// a snare's rattle.
double crossingRate(const Capture& capture, long from, long to) {
    int changes = 0;
    for (long i = from + 1; i < to; ++i)
        if ((capture.samples[2 * i] >= 0) != (capture.samples[2 * (i - 1)] >= 0)) ++changes;
    return double(changes) / double(to - from);
}

// ---- running the game -----------------------------------------------------------------------

class GamePlay : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        folder = zt_audio_test::makeTempFolder("game_play");
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(folder);
    }

    // Starts the game and waits for its window; the window's X id, empty when none appeared.
    std::string start(const std::string& executable, const Environment& environment) {
        game = std::make_unique<GameProcess>(executable, environment, folder + "/game.log");
        if (!game->started()) return "";
        return zt_game_test::waitForWindow(GAME_WINDOW_NAME, 10);
    }

    // The game's copy in a folder of its own holding the given assets of the build's set.
    std::string gameCopy(const std::vector<std::string>& assets) {
        const fs::path program = fs::path(folder) / "ztgame";
        fs::copy_file(ZT_GAME_PATH, program);
        for (const std::string& asset : assets) {
            fs::create_directories((fs::path(folder) / asset).parent_path());
            fs::copy_file(fs::path(ZT_GAME_PATH).parent_path() / asset, fs::path(folder) / asset);
        }
        return program.string();
    }

    // The window as drawn once the first frame is on the screen (the sky at the top right);
    // where screenshots show no GL widget, the first grab of it.
    Screenshot drawnWindow(const std::string& id, const std::string& name = "shot.png") {
        Screenshot shot;
        const bool showsGl = zt_game_test::screenShowsGlWidgets();
        zt_test::waitForFrame(
            [&] { return !shot.empty() && (!showsGl || isSky(shot.at(shot.width - 10, 10))); },
            [&] { shot = zt_game_test::grabWindow(id, folder + "/" + name); });
        return shot;
    }

    // The game's environment with fonts for the window system's alert boxes but none with
    // Japanese glyphs while `fonts` lives, so that the game's font path resolves to nothing;
    // false when that cannot be made here.
    bool withoutJapaneseFonts(zt_test::NoJapaneseFonts& fonts, Environment& environment) {
        environment = {{"ALSOFT_DRIVERS", "null"}};
        return fonts.ready() && fonts.forGameProcess(environment);
    }

    // Escape as a player would press it; the game's exit code.
    int quit(const std::string& id) {
        zt_game_test::focus(id);
        zt_game_test::holdKey("Escape");
        return game->waitForExit(std::chrono::seconds(10));
    }

    std::string folder;
    std::unique_ptr<GameProcess> game;
};

// The game's first frames as the README's screenshot shows them: the sky, the blocks, the
// sphere, the picture, the font sheet's cell and the text box.
void expectGameScene(const Screenshot& shot) {
    for (const auto& [x, y] : {std::pair{790, 10}, std::pair{600, 100}, std::pair{100, 100}})
        EXPECT_TRUE(isSky(shot.at(x, y))) << x << "," << y;

    // The row of blocks beside the text box, on both sides of it.
    EXPECT_GT(count(shot, 0, 200, 350, 300, isBlockGreen), 1500);
    EXPECT_GT(count(shot, 650, 200, 800, 300, isBlockGreen), 1500);

    // The sphere sits at the centre, half in the ground and under the text box's left part,
    // beside the picture's star, whose points reach at most 60 pixels from its centre.
    int amber = 0;
    for (int y = 270; y < 305; ++y)
        for (int x = 370; x < 410; ++x)
            if (std::hypot(x - 450, y - 250) > 62 && isAmber(shot.at(x, y))) ++amber;
    EXPECT_GT(amber, 30);

    // The picture, twice its size, centred 50 pixels right of and 50 above the centre: its
    // bright yellow heart there, its red rim 2 x 21 pixels to the right at the narrowest.
    const Rgb heart = shot.at(450, 250);
    EXPECT_TRUE(heart.r > 240 && heart.g > 200 && heart.b > 50 && heart.b < 130)
        << heart.r << "," << heart.g << "," << heart.b;
    EXPECT_FALSE(isSky(shot.at(450, 200)));

    // The font sheet's third cell, the digit 2, at the top-left corner: its bottom stroke runs
    // the cell's width, its outline is dark violet, and the cell's clear ground shows the sky.
    for (int x : {6, 14, 21}) {
        const Rgb p = shot.at(x, 30);
        EXPECT_TRUE(p.r > 230 && p.g > 120 && p.b > 150)
            << x << ": " << p.r << "," << p.g << "," << p.b;
    }
    EXPECT_GT(count(shot, 0, 0, 28, 38,
                    [](const Rgb& p) { return p.r < 60 && p.g < 40 && p.b > 90 && p.b < 130; }),
              50);
    EXPECT_TRUE(isSky(shot.at(1, 1)));
    EXPECT_TRUE(isSky(shot.at(40, 20)));

    // The text box: white glyphs on half-transparent black centred 100 pixels right of the
    // window's centre, which halves the ground below the text.
    EXPECT_GT(count(shot, 350, 250, 650, 350,
                    [](const Rgb& p) { return p.r > 235 && p.g > 235 && p.b > 235; }),
              800);
    const int row = 340, below = 360;
    int boxLeft = -1, boxRight = -1;
    for (int x = 0; x < shot.width; ++x) {
        const Rgb inside = shot.at(x, row), outside = shot.at(x, below);
        if (outside.r > 60 && std::abs(2 * inside.r - outside.r) <= 12 && inside.b < 10) {
            if (boxLeft < 0) boxLeft = x;
            boxRight = x;
        }
    }
    EXPECT_NEAR((boxLeft + boxRight) / 2.0, 500, 6) << boxLeft << ".." << boxRight;
    EXPECT_GT(boxRight - boxLeft, 200);
}

} // namespace

TEST_F(GamePlay, ShowsTheSceneAndSpritesAndPlaysTheDrumsAndTheMusic) {
    const std::string wave = folder + "/capture.wav";
    zt_audio_test::captureTo(folder, wave);
    const std::string id = start(ZT_GAME_PATH, {});
    ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";

    // The screenshot stays in the build folder, for the README.
    fs::create_directories(fs::path(ZT_BINARY_DIR) / "screenshots");
    const std::string kept = (fs::path(ZT_BINARY_DIR) / "screenshots" / "game.png").string();
    const Screenshot shot = drawnWindow(id);
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    fs::copy_file(folder + "/shot.png", kept, fs::copy_options::overwrite_existing);
    if (zt_game_test::screenShowsGlWidgets()) expectGameScene(shot);

    // A and S: two onsets, the thump of the bass drum and the rattle of the snare.
    zt_game_test::focus(id);
    auto onsetOf = [&](const std::string& key, long& onset, double& rate) {
        const long from = Capture::read(wave).frames();
        zt_game_test::holdKey(key);
        const auto giveUp = Clock::now() + std::chrono::seconds(5);
        Capture capture;
        onset = -1;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            capture = Capture::read(wave);
            if (onset < 0) onset = onsetAfter(capture, from, 0.05);
        } while ((onset < 0 || capture.frames() < onset + CAPTURE_RATE / 10) &&
                 Clock::now() < giveUp);
        if (onset >= 0 && capture.frames() >= onset + CAPTURE_RATE / 10)
            rate = crossingRate(capture, onset, onset + CAPTURE_RATE / 20);
    };
    long onsetA = -1, onsetS = -1;
    double rateA = -1, rateS = -1;
    onsetOf("a", onsetA, rateA);
    ASSERT_GE(onsetA, 0) << "A played nothing";
    // The bass drum lasts 0.45 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    onsetOf("s", onsetS, rateS);
    ASSERT_GE(onsetS, 0) << "S played nothing";
    EXPECT_GT(onsetS, onsetA + CAPTURE_RATE / 2);
    EXPECT_LT(rateA, 0.02) << "the bass drum's first 50 ms";
    EXPECT_GT(rateS, 0.1) << "the snare's first 50 ms";

    // Space starts the music, and it goes on; a second Space pauses it to silence.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long beforeMusic = Capture::read(wave).frames();
    zt_game_test::holdKey("space");
    long musicStart = -1;
    Capture capture;
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        capture = Capture::read(wave);
        if (musicStart < 0) musicStart = onsetAfter(capture, beforeMusic, 0.05);
    } while ((musicStart < 0 || capture.frames() < musicStart + CAPTURE_RATE) &&
             Clock::now() < giveUp);
    ASSERT_GE(musicStart, 0) << "Space played nothing";
    ASSERT_GE(capture.frames(), musicStart + CAPTURE_RATE);
    for (int quarter = 0; quarter < 4; ++quarter) {
        const long from = musicStart + quarter * CAPTURE_RATE / 4;
        EXPECT_GT(capture.rms(from, from + CAPTURE_RATE / 4), 0.02) << "quarter " << quarter;
    }

    // The pause silences the source at once: within the key's way to the game, a frame and the
    // mixer's period, far less than the second and more that its queue holds.
    const long beforePause = Capture::read(wave).frames();
    zt_game_test::holdKey("space");
    const long silentFrom = beforePause + CAPTURE_RATE * 3 / 10;
    const long silentTo = beforePause + CAPTURE_RATE;
    const auto pauseBy = Clock::now() + std::chrono::seconds(5);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        capture = Capture::read(wave);
    } while (capture.frames() < silentTo && Clock::now() < pauseBy);
    ASSERT_GE(capture.frames(), silentTo);
    EXPECT_LT(capture.rms(silentFrom, silentTo), 0.002)
        << "the music went on after the second Space";

    EXPECT_EQ(quit(id), 0);
}

TEST_F(GamePlay, HoldingRightMovesTheViewAlongAndZMakesTheSphereRiseAndComeBack) {
    // What the keys do is seen only on the screen.
    if (!zt_game_test::screenShowsGlWidgets())
        GTEST_SKIP() << "screenshots here show no GL widget (Wine on Xvfb); the frame step's "
                        "own tests cover the movement";
    const std::string id = start(ZT_GAME_PATH, {{"ALSOFT_DRIVERS", "null"}});
    ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";
    const Screenshot before = drawnWindow(id);
    ASSERT_FALSE(before.empty());
    // Left of the text box, the leftmost block and the top of the blocks; above the box, the
    // y axis at the origin.
    const int blockLeft = leftmostBlock(before, 200, 300, 350);
    const int blockTop = topmostBlock(before, 0, 350);
    const double axis = axisColumn(before, 150, 255);
    ASSERT_GT(blockLeft, 100);
    ASSERT_GT(blockTop, 150);
    ASSERT_GT(axis, 350);

    // Z: the camera rides with the sphere, so the world sinks while the sphere rises and comes
    // back to where it was once the sphere has landed.
    zt_game_test::focus(id);
    zt_game_test::holdKey("z");
    int lowest = blockTop;
    const auto jumpEnd = Clock::now() + std::chrono::milliseconds(700);
    while (Clock::now() < jumpEnd) {
        const Screenshot during = zt_game_test::grabWindow(id, folder + "/jump.png");
        if (!during.empty()) lowest = std::max(lowest, topmostBlock(during, 0, 350));
    }
    EXPECT_GT(lowest, blockTop + 20) << "the blocks never sank while Z was pressed";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Screenshot landed = zt_game_test::grabWindow(id, folder + "/landed.png");
    ASSERT_FALSE(landed.empty());
    EXPECT_NEAR(topmostBlock(landed, 0, 350), blockTop, 1);

    // About a second of Right: the sphere moves right and the camera with it, so the blocks and
    // the axis move left on the screen.
    zt_game_test::holdKey("Right", 1.0);
    const Screenshot after = zt_game_test::grabWindow(id, folder + "/after.png");
    ASSERT_FALSE(after.empty());
    const int movedLeft = leftmostBlock(after, 200, 300, 350);
    EXPECT_GE(movedLeft, 0);
    EXPECT_LT(movedLeft, blockLeft - 30);
    const double movedAxis = axisColumn(after, 150, 255);
    EXPECT_GE(movedAxis, 0);
    EXPECT_LT(movedAxis, axis - 30);
    // Steering along x leaves the height alone.
    EXPECT_NEAR(topmostBlock(after, 0, 350), blockTop, 2);

    EXPECT_EQ(quit(id), 0);
}

TEST_F(GamePlay, WithEveryAssetMissingTheSevenAlertsComeInOrderAndTheGameRunsOn) {
    zt_test::NoJapaneseFonts noFonts(folder, true);
    Environment fonts;
    if (!withoutJapaneseFonts(noFonts, fonts))
        GTEST_SKIP() << "the system's Japanese fonts are not the suite's to move aside";
    const std::string program = gameCopy({});
    const std::string id = start(program, fonts);
    ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";

    const std::vector<std::string> expected = {"bgm open failed.",
                                               "se0 open failed.",
                                               "se1 open failed.",
                                               "se3D open failed.",
                                               IMAGE_FAILED,
                                               IMAGE_FAILED,
                                               "フォント読み込み失敗でごんす"};
    for (const std::string& text : expected)
        ASSERT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 10), text);
    EXPECT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 1), "")
        << "an alert after the seven";

    // The scene is drawn without the sprites.
    const Screenshot shot = drawnWindow(id);
    ASSERT_FALSE(shot.empty());
    if (zt_game_test::screenShowsGlWidgets()) {
        EXPECT_GT(count(shot, 0, 200, 800, 320, isBlockGreen), 5000);
        EXPECT_GT(count(shot, 370, 270, 430, 320, isAmber), 100);
        EXPECT_TRUE(isSky(shot.at(10, 10))) << "no font cell at the corner";
    }
    EXPECT_EQ(quit(id), 0);
}

namespace {

// A 16-bit RGBA PNG, which the picture reader refuses.
bool writeDeepPng(const std::string& path) {
    return zt_fixture::writePng(
        path, zt_fixture::samplePicture(16, 16, zt_fixture::PNG_TYPE_RGBA, 16,
                                        [](int, int) { return std::vector<int>(4, 40000); }));
}

} // namespace

TEST_F(GamePlay, EachBrokenAssetGivesItsAlertAndTheGameRunsOn) {
    struct Case {
        const char* asset;
        const char* alert;
    };
    const Case cases[] = {
        {"drum/BDTIGHT2.wav", "se0 open failed."},
        {"BGM/stage_01.ogg", "bgm open failed."},
        {"grp/hit.png", IMAGE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        TearDown();
        folder = zt_audio_test::makeTempFolder("game_broken");
        const std::string program =
            gameCopy(std::vector<std::string>(std::begin(GAME_ASSETS), std::end(GAME_ASSETS)));
        const std::string path = folder + "/" + c.asset;
        const std::string name = c.asset;
        if (name == "drum/BDTIGHT2.wav") {
            // Cut inside the format chunk.
            fs::resize_file(path, 24);
        } else if (name == "BGM/stage_01.ogg") {
            std::ofstream(path, std::ios::trunc) << "This is not an Ogg Vorbis stream.\n";
        } else {
            ASSERT_TRUE(writeDeepPng(path));
        }

        const std::string id = start(program, {{"ALSOFT_DRIVERS", "null"}});
        ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";
        EXPECT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 10), c.alert);
        EXPECT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 1), "") << "a second alert";
        ASSERT_FALSE(drawnWindow(id).empty());
        EXPECT_EQ(quit(id), 0);
    }
}

TEST_F(GamePlay, EscapeBeforeTheFirstFrameEndsTheGameWithZero) {
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: the game is held still with SIGSTOP while both keys are sent, "
                    "and a Windows process has no such signal";
#else
    // Every asset but the font: its alert is the set-up's last step before the frame loop.
    zt_test::NoJapaneseFonts noFonts(folder, true);
    Environment fonts;
    ASSERT_TRUE(withoutJapaneseFonts(noFonts, fonts));
    const std::string program =
        gameCopy(std::vector<std::string>(std::begin(GAME_ASSETS), std::end(GAME_ASSETS)));
    const std::string id = start(program, fonts);
    ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";
    std::string alert;
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (alert.empty() && Clock::now() < giveUp)
        for (const zt_game_test::XWindow& box : zt_game_test::topLevelWindows())
            if (box.name == "フォント読み込み失敗でごんす") alert = box.id;
    ASSERT_FALSE(alert.empty()) << "no font alert";

    // Held still, the game gets Return for the alert and then Escape for its window in one go:
    // the window is closed by the time the set-up ends.
    ASSERT_EQ(kill(game->id(), SIGSTOP), 0);
    zt_game_test::run("xdotool windowfocus --sync " + alert + " key Return");
    zt_game_test::run("xdotool windowfocus --sync " + id + " key Escape");
    ASSERT_EQ(kill(game->id(), SIGCONT), 0);
    EXPECT_EQ(game->waitForExit(std::chrono::seconds(10)), 0);
#endif
}

TEST_F(GamePlay, EachAssetAsANamedPipeGivesItsAlertAndTheGameRunsOn) {
    // A reader that opened the pipe as a file would wait for a writer for good, with the window
    // left grey and Escape unheard.
    if (!zt_test::haveNamedPipes()) GTEST_SKIP() << "the file system here has no named pipes";
    const char* const alerts[] = {"bgm open failed.",  "se0 open failed.", "se1 open failed.",
                                  "se3D open failed.", IMAGE_FAILED,       IMAGE_FAILED};
    static_assert(std::size(alerts) == std::size(GAME_ASSETS));
    for (std::size_t i = 0; i < std::size(GAME_ASSETS); ++i) {
        SCOPED_TRACE(GAME_ASSETS[i]);
        TearDown();
        folder = zt_audio_test::makeTempFolder("game_pipe");
        const std::string program =
            gameCopy(std::vector<std::string>(std::begin(GAME_ASSETS), std::end(GAME_ASSETS)));
        const std::string path = folder + "/" + GAME_ASSETS[i];
        fs::remove(path);
        ASSERT_TRUE(zt_test::makeNamedPipe(path));

        const std::string id = start(program, {{"ALSOFT_DRIVERS", "null"}});
        ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";
        ASSERT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 10), alerts[i]);
        EXPECT_EQ(zt_game_test::closeNextAlert(*game, GAME_WINDOW_NAME, 1), "") << "a second alert";
        ASSERT_FALSE(drawnWindow(id).empty());
        EXPECT_EQ(quit(id), 0);
    }
}
