// The game's set-up phases: the scene as the frame step finds it, and the sounds opened from the
// program's folder with an alert for each one that is missing.
#include "GameState.h"
#include "FrameStep.h"

#include <zt/app/GameWindow.h>

#include "support/AudioFixtures.h"
#include "support/Expect.h"
#include "support/FontEnvironment.h"
#include "support/FreshProcess.h"
#include "support/GameKeyScript.h"
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using zt_test::expectColor;
using zt_test::expectVector;

} // namespace

TEST(GameScene, SetUpBuildsThePlayerTheGroundTheBlocksAndTheCamera) {
    ztut_GameWindow window;
    GameState game;
    setupScene(game, window);

    EXPECT_EQ(game.sphere.getFaceSet().getVertexCount(), 114);
    EXPECT_EQ(game.sphere.getFaceSet().getFaceCount(), 224);
    expectVector(game.sphere.getPosition(), 0, 0, 0);
    expectColor(game.sphere.getMaterial()->getDiffuse(), 0.8f, 0.6f, 0.0f);
    EXPECT_DOUBLE_EQ(game.sphereRadius, 10.0);

    expectVector(game.ground.getPosition(), 0, -0.5, 0);
    expectColor(game.ground.getMaterial()->getAmbient(), 0.2f, 0.1f, 0.0f);
    expectColor(game.ground.getMaterial()->getDiffuse(), 0.35f, 0.15f, 0.0f);
    EXPECT_EQ(game.ground.contactBox.getModel(), &game.ground);
    EXPECT_DOUBLE_EQ(game.ground.contactBox.getHalfSize(0), 500.0);
    EXPECT_DOUBLE_EQ(game.ground.contactBox.getHalfSize(1), 0.5);
    EXPECT_DOUBLE_EQ(game.ground.contactBox.getHalfSize(2), 500.0);
    EXPECT_EQ(game.ground.getFaceSet().getVertexCount(), 8);

    const double xs[GAME_BLOCK_COUNT] = {-100, -40, 20, 80, 140, 200, 260, 320, 380, 440};
    for (int i = 0; i < GAME_BLOCK_COUNT; ++i) {
        SCOPED_TRACE(i);
        const ztut_BlockModel& block = game.blocks[i];
        expectVector(block.getPosition(), xs[i], 0, -50);
        expectColor(block.getMaterial()->getDiffuse(), 0.0f, 0.5f, 0.0f);
        EXPECT_EQ(block.contactBox.getModel(), &block);
        EXPECT_DOUBLE_EQ(block.contactBox.getHalfSize(0), 15.0);
        EXPECT_DOUBLE_EQ(block.contactBox.getHalfSize(1), 30.0);
        EXPECT_DOUBLE_EQ(block.contactBox.getHalfSize(2), 15.0);
        EXPECT_EQ(block.getFaceSet().getVertexCount(), 8);
    }

    // Drawn in the order they were added: the sphere, the ground, the blocks.
    const std::vector<zt_Model*>& models = window.getScene().getModelList();
    ASSERT_EQ(models.size(), 2u + GAME_BLOCK_COUNT);
    EXPECT_EQ(models[0], &game.sphere);
    EXPECT_EQ(models[1], &game.ground);
    for (int i = 0; i < GAME_BLOCK_COUNT; ++i)
        EXPECT_EQ(models[2 + i], &game.blocks[i]);

    EXPECT_EQ(window.getCamera(), &game.camera);
    EXPECT_EQ(window.getScene().getCamera(), &game.camera);
    EXPECT_EQ(game.camera.getShape(), nullptr);
    EXPECT_EQ(game.camera.getParent(), &game.sphere);
    expectVector(game.camera.getPosition(), 0, 100, 400);
    const double norm = std::sqrt(100.0 * 100.0 + 400.0 * 400.0);
    expectVector(game.camera.getGlobalVec(), 0, -100 / norm, -400 / norm);

    EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
    EXPECT_EQ(game.dashCount, 0);
    expectVector(game.move, 0, 0, 0);
    expectVector(game.dashDir, 0, 0, 0);
}

namespace {

// A folder the game's sounds are opened from; the current folder while the test runs.
class GameSoundsTest : public testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        folder = zt_audio_test::makeTempFolder("game_sounds");
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        openGame.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // Writes the four sound files at the game's paths, the drums and the music as long as
    // given.
    void writeAssets(double drumSeconds, double snareSeconds = 0.05, double musicSeconds = 2.0) {
        namespace at = zt_audio_test;
        for (const char* sub : {"BGM", "drum", "SE"})
            std::filesystem::create_directories(std::filesystem::path(folder) / sub);
        ASSERT_TRUE(at::encodeOgg(folder + "/BGM/stage_01.ogg", 2, 44100,
                                  long(44100 * musicSeconds),
                                  [](int, long i) { return 0.3f * std::sin(0.05f * i); }));
        at::writeFile(folder + "/drum/BDTIGHT2.wav", tone(drumSeconds));
        at::writeFile(folder + "/drum/SDCRKRM.wav", tone(snareSeconds));
        at::writeFile(folder + "/SE/iPhone.wav", tone(0.5));
    }

    // Runs frames with no key down, 10 ms apart, for `seconds`; whether `going` held after
    // every one.
    bool framesWhile(double seconds, const std::function<bool()>& going) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frame();
            if (!going()) return false;
        }
        return true;
    }

    static std::vector<uint8_t> tone(double seconds) {
        std::vector<float> samples(static_cast<size_t>(seconds * 44100) * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.2f * std::sin(0.03f * static_cast<float>(i / 2));
        return zt_audio_test::pcmWav(2, 44100, 16, zt_audio_test::pcm16(samples));
    }

    void setUp() {
        setupSounds(game, [this](const char* text) { alerts.emplace_back(text); });
    }

    void frame(const std::string& characters = "") {
        keys.next(characters);
        frameStep(game, keys);
    }

    std::filesystem::path previous;
    std::string folder;
    std::vector<std::string> alerts;
    // Closed before the folder goes: Windows does not remove a file that is still open.
    std::optional<GameState> openGame{std::in_place};
    GameState& game = *openGame;
    GameKeyScript keys;
};

} // namespace

TEST_F(GameSoundsTest, EveryMissingSoundIsAnnouncedInOrderAndStaysSilent) {
    setUp();
    const std::vector<std::string> expected = {"bgm open failed.", "se0 open failed.",
                                               "se1 open failed.", "se3D open failed."};
    EXPECT_EQ(alerts, expected);
    EXPECT_EQ(game.bgmPlaying, 0);
    // Space finds no music to play.
    frame(" ");
    EXPECT_EQ(game.bgmPlaying, 0);
    frame("");
    frame(" ");
    EXPECT_EQ(game.bgmPlaying, 0);
    // A sample without blocks never finishes, so its flag stays up; its source has nothing to
    // play and stays silent.
    frame("as");
    EXPECT_EQ(game.drumAPlaying, 1);
    EXPECT_EQ(game.drumA.getBlockCount(), 0);
    EXPECT_EQ(game.drumS.getBlockCount(), 0);
}

TEST_F(GameSoundsTest, SpaceStartsPausesAndResumesTheMusic) {
    writeAssets(1.0);
    setUp();
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    frame();
    EXPECT_EQ(game.bgmPlaying, 0);
    EXPECT_FALSE(game.bgm.isPrepared());
    frame(" ");
    EXPECT_EQ(game.bgmPlaying, 1);
    EXPECT_TRUE(game.bgm.isPrepared());
    // Held or released, Space leaves the music being served.
    frame(" ");
    frame();
    EXPECT_EQ(game.bgmPlaying, 1);
    frame(" ");
    EXPECT_EQ(game.bgmPlaying, 0);
    frame();
    EXPECT_EQ(game.bgmPlaying, 0);
    frame(" ");
    EXPECT_EQ(game.bgmPlaying, 1);
    // The chime is loaded but never started.
    EXPECT_GT(game.chime.getBlockCount(), 0);
    EXPECT_FALSE(game.chime.isPrepared());
}

// A drum whose data chunk is empty is a sound of no length: no alert, and a press plays it out
// at once.
TEST_F(GameSoundsTest, AnEmptyDrumGivesNoAlertAndPlaysOutAtOnce) {
    writeAssets(1.0);
    zt_audio_test::writeFile(folder + "/drum/BDTIGHT2.wav", tone(0.0));
    setUp();
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_EQ(game.drumA.getBlockCount(), 0);
    frame("a");
    EXPECT_EQ(game.drumAPlaying, 0);
    frame("s");
    EXPECT_EQ(game.drumSPlaying, 1);
}

TEST_F(GameSoundsTest, PausedMusicHoldsItsPlaceAndResumesFromIt) {
    writeAssets(1.0, 0.05, 4.0);
    setUp();
    frame(" ");
    ASSERT_TRUE(framesWhile(0.3, [&] { return game.bgmPlaying == 1; }));
    frame();
    frame(" ");
    ASSERT_EQ(game.bgmPlaying, 0);
    // The flag alone is not the pause: a source left playing would run on through its queue.
    const double pausedAt = game.bgm.tell();
    ASSERT_GT(pausedAt, 0.1);
    EXPECT_TRUE(framesWhile(0.3, [&] { return game.bgm.tell() == pausedAt; }))
        << "the music moved on from " << pausedAt << " s to " << game.bgm.tell() << " s";
    frame(" ");
    ASSERT_EQ(game.bgmPlaying, 1);
    EXPECT_GE(game.bgm.tell(), pausedAt);
    EXPECT_LT(game.bgm.tell(), pausedAt + 0.1);
}

TEST_F(GameSoundsTest, TheMusicStartsOverWhenItEnds) {
    // A quarter of a second of music, queued whole by the first fill.
    writeAssets(1.0, 0.05, 0.25);
    setUp();
    frame(" ");
    ASSERT_EQ(game.bgmPlaying, 1);
    EXPECT_TRUE(game.bgm.isFinished());
    EXPECT_TRUE(framesWhile(1.2, [&] { return game.bgmPlaying == 1; }))
        << "the music stopped at its end";
    EXPECT_TRUE(game.bgm.isPrepared());
}

TEST_F(GameSoundsTest, SRestartsTheSnareAndLeavesTheBassDrumAlone) {
    writeAssets(5.0, 5.0);
    setUp();
    frame("a");
    frame("s");
    ASSERT_EQ(game.drumSPlaying, 1);
    ASSERT_EQ(game.drumS.getNextBlock(), 64);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (game.drumS.getNextBlock() == 64 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frame();
    }
    ASSERT_GT(game.drumS.getNextBlock(), 64) << "the source never finished a block";
    const int bassBlock = game.drumA.getNextBlock();

    frame("s");
    EXPECT_EQ(game.drumSPlaying, 1);
    EXPECT_EQ(game.drumS.getNextBlock(), 64);
    EXPECT_LT(game.drumS.tell(), 0.5);
    EXPECT_EQ(game.drumAPlaying, 1);
    EXPECT_GE(game.drumA.getNextBlock(), bassBlock) << "the bass drum went back";
}

TEST_F(GameSoundsTest, ADrumIsServedUntilItEndsAndEachPressRestartsIt) {
    // Five seconds of 16-bit stereo are 216 blocks of 4096 bytes; a start queues 64 of them.
    writeAssets(5.0);
    setUp();
    ASSERT_EQ(game.drumA.getBlockCount(), 216);
    frame("a");
    EXPECT_EQ(game.drumAPlaying, 1);
    EXPECT_EQ(game.drumA.getNextBlock(), 64);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (game.drumA.getNextBlock() == 64 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frame();
    }
    ASSERT_GT(game.drumA.getNextBlock(), 64) << "the source never finished a block";
    EXPECT_EQ(game.drumAPlaying, 1);

    // The next press seeks back to the start: the queue is refilled from block 0.
    frame("a");
    EXPECT_EQ(game.drumAPlaying, 1);
    EXPECT_EQ(game.drumA.getNextBlock(), 64);
    EXPECT_LT(game.drumA.tell(), 0.5);

    // The short snare plays out, and its flag drops.
    frame("s");
    EXPECT_EQ(game.drumSPlaying, 1);
    while (game.drumSPlaying == 1 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frame();
    }
    EXPECT_EQ(game.drumSPlaying, 0);
    EXPECT_EQ(game.drumAPlaying, 1);
}

namespace {

// The game window sized as the game sizes it, with the game's scene, and a folder the sprites'
// pictures are read from: the current folder while the test runs.
class GameSpritesTest : public testing::Test {
protected:
    void SetUp() override {
        window.setSize(800, 600);
        setupScene(game, window);
        previous = std::filesystem::current_path();
        folder = zt_audio_test::makeTempFolder("game_sprites");
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // The pictures the build synthesizes beside the game.
    void copyPictures() {
        std::filesystem::create_directories(std::filesystem::path(folder) / "grp");
        for (const char* name : {"grp/hit.png", "grp/pop_font.png"})
            std::filesystem::copy_file(std::filesystem::path(ZT_BINARY_DIR) / name,
                                       std::filesystem::path(folder) / name);
    }

    void setUpSprites() {
        setupSprites(game, window, [this](const char* text) { alerts.emplace_back(text); });
    }

    // Sets the sprites up with no pictures here and no font found; 0 when the three alerts
    // came in order, the text sprite stayed empty and all three sprites were entered.
    int setUpWithoutPicturesOrFont() {
        setUpSprites();
        const std::vector<std::string> expected = {
            "画像読み込み失敗でごんす", "画像読み込み失敗でごんす", "フォント読み込み失敗でごんす"};
        for (const std::string& alert : alerts)
            std::fprintf(stderr, "alert: %s\n", alert.c_str());
        const bool empty = !game.text.isFontReady() && game.text.getText().getCodeCount() == 0;
        std::fprintf(stderr, "text sprite %s\n", empty ? "empty" : "not empty");
        const bool entered = window.getScene().getOverlayList().size() == 3u;
        return alerts == expected && empty && entered ? 0 : 1;
    }

    ztut_GameWindow window;
    GameState game;
    std::filesystem::path previous;
    std::string folder;
    std::vector<std::string> alerts;
};

} // namespace

TEST_F(GameSpritesTest, PictureGlyphCellAndTwoTextLinesAreEnteredIntoTheOverlay) {
    copyPictures();
    setUpSprites();
    EXPECT_TRUE(alerts.empty()) << alerts.front();

    // Twice the 64 x 64 picture's pixel size, 50 pixels right of and above the centre.
    EXPECT_FLOAT_EQ(game.picture.getTexture().getRectWidth(), 64.0f);
    EXPECT_FLOAT_EQ(game.picture.getTexture().getRectHeight(), 64.0f);
    expectVector(game.picture.getPosition(), 50, 50, 0);
    EXPECT_DOUBLE_EQ(game.picture.getScale(), 2.0);

    // The third 28 x 38 cell of the 280 x 38 sheet; its top-left corner at (-400, 300).
    EXPECT_FLOAT_EQ(game.glyph.getTexture().getRectWidth(), 28.0f);
    EXPECT_FLOAT_EQ(game.glyph.getTexture().getRectHeight(), 38.0f);
    expectVector(game.glyph.getPosition(), -386, 281, 0);
    const zt_TexCoord start = game.glyph.getTexture().getTextureCoord(0);
    const zt_TexCoord end = game.glyph.getTexture().getTextureCoord(1);
    EXPECT_NEAR(start.s, 0.2, 1e-6);
    EXPECT_NEAR(start.t, 0.0, 1e-6);
    EXPECT_NEAR(end.s, 0.3, 1e-6);
    EXPECT_NEAR(end.t, 1.0, 1e-6);

    // The third write cleared the first two; the score line keeps its space before the break.
    ASSERT_TRUE(game.text.isFontReady());
    const std::u16string expected = u"スコア: 256 \n円周率: 3.140000";
    const std::vector<int32_t>& codes = game.text.getText().getCodes();
    EXPECT_EQ(std::vector<int32_t>(expected.begin(), expected.end()), codes);
    EXPECT_EQ(game.text.getTextImage().getPointSize(), 36);
    expectVector(game.text.getPosition(), 100, 0, 0);
    // Two lines of 36-point text are far taller than one of the default 18 points.
    EXPECT_GT(game.text.getTexture().getRectHeight(), 2 * 36.0f);

    const std::vector<zt_Model*>& overlays = window.getScene().getOverlayList();
    const std::vector<zt_Model*> order = {&game.picture, &game.glyph, &game.text};
    EXPECT_EQ(overlays, order);
    // Fitted to the game's camera, so they move with the view.
    for (zt_Model* sprite : order)
        EXPECT_EQ(sprite->getParent()->getParent(), &game.camera);
}

TEST_F(GameSpritesTest, MissingPicturesAndFontAreAnnouncedInOrderAndTheSpritesStayEmpty) {
    // Fontconfig reads FONTCONFIG_FILE only when it first initialises.
    ZT_RUN_IN_FRESH_PROCESS();
    // A system without fonts: the Windows font path finds nothing here. fontconfig reads its
    // configuration once per process, so the sprites are set up in a fresh one, which ends with
    // the test and takes the variables with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const zt_test::NoJapaneseFonts noFonts(folder, false);
    ASSERT_TRUE(noFonts.ready());
    noFonts.useHere();
    EXPECT_EXIT(std::_Exit(setUpWithoutPicturesOrFont()), testing::ExitedWithCode(0), "");
}

namespace {

// The game's sounds in a folder of their own with a mono chime of 0.4 s, played as the frame
// step would play it while the sphere, which the listener follows, stands 50 and then 200 units
// from the chime along one line; what OpenAL played goes to a capture file. 0 when the chime
// loops, is as loud as it is at 50 units, its reference distance 100 being beyond them, and has
// half that level at 200 units.
int measureChime() {
    namespace at = zt_audio_test;
    const std::string folder = at::makeTempFolder("game_chime");
    std::filesystem::current_path(folder);
    std::filesystem::create_directories(std::filesystem::path(folder) / "SE");
    std::vector<float> samples(size_t(0.4 * 44100));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * float(i) / 44100);
    at::writeFile(folder + "/SE/iPhone.wav", at::pcmWav(1, 44100, 16, at::pcm16(samples)));
    const std::string wave = folder + "/capture.wav";
    at::captureTo(folder, wave);

    long nearFrom = 0, farFrom = 0, farTo = 0;
    {
        GameState game;
        setupSounds(game, [](const char*) {});
        auto serve = [&](double seconds) {
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < end) {
                game.chime.play();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        game.sphere.glMoveTo(0, 0, 50);
        nearFrom = at::Capture::read(wave).frames();
        serve(1.0);
        game.sphere.glMoveTo(0, 0, 200);
        farFrom = at::Capture::read(wave).frames();
        serve(0.6);
        farTo = at::Capture::read(wave).frames();
    }
    const at::Capture capture = at::Capture::read(wave);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    // After the mixer's latency, and past the chime's first end at 0.4 s.
    const long second = at::CAPTURE_RATE;
    const double nearLevel = capture.rms(nearFrom + second / 2, nearFrom + second * 9 / 10);
    const double farLevel = capture.rms(farFrom + second / 5, farTo);
    std::fprintf(stderr, "level %.4f at 50 units, %.4f at 200 units\n", nearLevel, farLevel);
    // The tone's 0.35 spread over two channels is 0.25.
    const bool loud = nearLevel > 0.15;
    const bool halved = farLevel > 0.4 * nearLevel && farLevel < 0.6 * nearLevel;
    return loud && halved ? 0 : 1;
}

} // namespace

TEST(GameChime, LoopsAtTheOriginWithAReferenceDistanceOfOneHundred) {
    // OpenAL reads its configuration once per process: the capture needs a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(measureChime()), testing::ExitedWithCode(0), "");
}
