#include <zt/app/GameWindow.h>

#include <zt/scene/Light.h>
#include <zt/util/GuideSet.h>

#include "support/DisplayPolicy.h"
#include "support/Expect.h"
#include "support/FrameWait.h"
#include "support/InputXdo.h"
#include "support/QueuedReports.h"
#include <zt/app/SpriteModel.h>
#include <zt/platform/Platform.h>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using zt_test::expectColor;
using zt_test::expectVector;

class GameWindowTest : public testing::Test {
protected:
    // Runs ahead of the test body, so the need for a display is settled before a ztut_GameWindow
    // is built.
    void SetUp() override { ZT_NEED_DISPLAY(); }
};

// Empty on purpose: the timer going off is itself the event that ends the wait.
void wakeUp(void*) {}

// Windows of up to 240 x 185 pixels open in the bottom-right corner of the test display, where
// no other test opens one: a window closing over another one would expose it and draw frames
// that its test does not expect.
void placeAside(ztut_GameWindow& game) {
    game.window().position(780, 580);
}

// A clock that moves only when the frame timer sleeps, waking exactly at the deadline, or when
// the test spends time on a frame's work.
class PacedClock : public zt_platform::Clock {
public:
    uint32_t time = 5000;

    uint32_t milliseconds() override { return time; }
    void sleepUntil(uint32_t deadline) override {
        if (int32_t(deadline - time) > 0) time = deadline;
    }
    bool beginTimerPeriod() override { return false; }
    void endTimerPeriod() override {}
};

// A game window on a paced clock, opened at a small size and run past its first two frames.
class GameWindowClock : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        if (IsSkipped()) return;
        game.setSize(160, 120);
        placeAside(game);
        ASSERT_TRUE(game.open()) << game.openFailure();
        ASSERT_TRUE(zt_test::waitForFrame([&] { return game.widget().wasDrawn(); },
                                          [&] { game.update(); }));
        // The timer dues its second frame two intervals after the first.
        game.update();
    }

    // Runs `frames` updates, each after `work` ms of the game's own, and gives the frame
    // durations seen, in whole ms; fails where the frame start does not add up to the clock.
    std::set<long> run(int frames, uint32_t work = 0) {
        std::set<long> durations;
        for (int frame = 0; frame < frames; ++frame) {
            clock.time += work;
            const long count = game.frameCount();
            EXPECT_TRUE(game.update());
            EXPECT_EQ(game.frameCount(), count + 1);
            EXPECT_DOUBLE_EQ(game.timeSinceStart(), (clock.time - START) / 1000.0);
            durations.insert(std::lround(game.frameDuration() * 1000.0));
        }
        return durations;
    }

    static constexpr uint32_t START = 5000;
    PacedClock clock;
    ztut_GameWindow game{clock};
};

using GameWindowFrameRate = QueuedReports;

} // namespace

TEST_F(GameWindowTest, ConstructionBuildsHiddenWindowsInTheProgramFolder) {
    ztut_GameWindow game;
    // Construction moves the working directory to the program's folder. canonical() resolves
    // links, so that both sides name the folder in the same form.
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
    // The recorded size is kept apart from FLTK's own w() and h(), and setSize() must bring both
    // up to date.
    EXPECT_EQ(game.widget().recordedWidth(), 320);
    EXPECT_EQ(game.widget().recordedHeight(), 240);
    EXPECT_EQ(game.widget().w(), 320);
    ASSERT_TRUE(game.open()) << game.openFailure();
    EXPECT_EQ(game.openFailure(), "");
    // The context is made by open(), before the first frame.
    EXPECT_NE(game.widget().context(), nullptr);
    EXPECT_TRUE(game.window().shown());
    EXPECT_TRUE(game.widget().shown());
    // Carries the result of update() out of the wait, which then stops at once if the window
    // closes instead of running on for a frame that cannot come. The ASSERT below tells the two
    // ways out apart.
    bool open = true;
    EXPECT_TRUE(zt_test::waitForFrame([&] { return !open || game.widget().wasDrawn(); },
                                      [&] { open = game.update(); }));
    ASSERT_TRUE(open);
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
    // An FLTK window collects widgets created after it until end() is called.
    other.end();
    other.show();
    game.window().hide();
    // The pass blocks for one event; a timer gives it one.
    Fl::add_timeout(0.05, wakeUp);
    // True although the game's own window is hidden, because the other one still counts as shown.
    // Once that is hidden too, the next update returns false.
    EXPECT_TRUE(game.update());
    other.hide();
    EXPECT_FALSE(game.update());
}

TEST_F(GameWindowTest, SceneHoldsTheWhiteParallelLightAndTheDefaultCamera) {
    ztut_GameWindow game;
    zt_Scene& scene = game.getScene();
    EXPECT_EQ(game.widget().getScene(), &scene);
    EXPECT_TRUE(scene.getBlending());
    EXPECT_TRUE(scene.getModelList().empty());

    // Fatal on a mismatch, because front() on an empty list is undefined.
    ASSERT_EQ(scene.getLightList().size(), 1u);
    const zt_Model* lamp = scene.getLightList().front();
    // Gives null if the shape is not a light, which the next check catches before the pointer is
    // used.
    const auto* light = dynamic_cast<const zt_Light*>(lamp->getShape());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getLightType(), LIGHT_PARALLEL);
    // MatWhite with ambient and diffuse raised to full white.
    const zt_Material* m = lamp->getInheritedMaterial();
    expectColor(m->getAmbient(), 1, 1, 1);
    expectColor(m->getDiffuse(), 1, 1, 1);
    expectColor(m->getSpecular(), 0.1f, 0.1f, 0.1f);
    expectVector(lamp->getGlobalPosition(), 0, 0, 0);
    // The direction (-1, -1, -1) scaled to length 1: each part is about 0.577, and three times its
    // square is 1.
    const double k = 1 / std::sqrt(3.0);
    expectVector(lamp->getGlobalVec(), -k, -k, -k);

    zt_Model* camera = game.getCamera();
    EXPECT_EQ(camera, &game.getDefaultCamera());
    EXPECT_EQ(scene.getCamera(), camera);
    // From z = 100 the camera looks along -z, straight at the origin, with y pointing up.
    expectVector(camera->getGlobalPosition(), 0, 0, 100);
    expectVector(camera->getGlobalVec(), 0, 0, -1);
    expectVector(camera->getGlobalUpvec(), 0, 1, 0);
}

TEST_F(GameWindowTest, ModelsCameraAndBackgroundGoToTheScene) {
    ztut_GameWindow game;
    zt_Model ball, follower;
    game.addModel(&ball);
    // The scene lists the caller's own model by address, not a copy of it.
    EXPECT_EQ(game.getScene().getModelList(), std::vector<zt_Model*>{&ball});
    game.setCamera(&follower);
    EXPECT_EQ(game.getCamera(), &follower);
    EXPECT_EQ(game.getScene().getCamera(), &follower);
    // Null returns to the game window's own camera, not the scene's fallback at the origin.
    game.setCamera(nullptr);
    EXPECT_EQ(game.getCamera(), &game.getDefaultCamera());
    EXPECT_EQ(game.getScene().getCamera(), &game.getDefaultCamera());

    // Three parts are given as doubles and kept as floats, hence the float comparisons; alpha is
    // not passed and comes out as 1.
    game.setBackgroundColor(0.3, 0.6, 0.8);
    const zt_Color background = game.getScene().getBackgroundColor();
    EXPECT_FLOAT_EQ(background.getR(), 0.3f);
    EXPECT_FLOAT_EQ(background.getG(), 0.6f);
    EXPECT_FLOAT_EQ(background.getB(), 0.8f);
    EXPECT_FLOAT_EQ(background.getA(), 1.0f);
}

TEST(GameWindowGuides, ShowGuidesEntersTheGamesAxesAndGround) {
    ZT_NEED_DISPLAY();
    ztut_GameWindow game;
    ztut_GuideSet& guides = game.getGuides();
    EXPECT_DOUBLE_EQ(guides.getScale(), 5.0);
    EXPECT_EQ(guides.getGridCount(), 20);
    EXPECT_TRUE(game.getScene().getModelList().empty());
    game.showGuides(GUIDE_X_AXIS | GUIDE_Y_AXIS | GUIDE_Z_AXIS | GUIDE_XZ_GRID);
    const std::vector<zt_Model*> shown = {&guides.getAxisModel(0), &guides.getAxisModel(1),
                                          &guides.getAxisModel(2),
                                          &guides.getGridModel(GUIDE_GRID_XZ)};
    EXPECT_EQ(game.getScene().getModelList(), shown);
    EXPECT_EQ(game.getScene().getLightList().size(), 1u) << "the default light stays alone";
    game.showGuides(0);
    EXPECT_EQ(game.getScene().getModelList(), shown);
}

TEST_F(GameWindowClock, FramesAtSixtyLastSixteenOrSeventeenMillisecondsAndSixtyAreCountedASecond) {
    EXPECT_EQ(game.getFrameRate(), ZTUT_DEFAULT_FRAME_RATE);
    // Two seconds, so that the second is one of steady pacing throughout.
    EXPECT_EQ(run(120), (std::set<long>{16, 17}));
    EXPECT_EQ(game.measuredFrameRate(), 60);
    EXPECT_EQ(game.measuredDrawRate(), 60);
}

TEST_F(GameWindowClock, ANewFrameRateTakesEffectAtTheNextFrame) {
    run(60);
    ASSERT_TRUE(game.setFrameRate(30));
    EXPECT_EQ(game.getFrameRate(), 30);
    EXPECT_EQ(run(60), (std::set<long>{33, 34}));
    EXPECT_EQ(game.measuredFrameRate(), 30);

    // Unpaced, every pass draws and a frame lasts as long as its work.
    ASSERT_TRUE(game.setFrameRate(0));
    EXPECT_EQ(run(400, 5), std::set<long>{5});
    EXPECT_EQ(game.measuredFrameRate(), 200);
    EXPECT_EQ(game.measuredDrawRate(), 200);

    // Back to pacing: the schedule starts from the moment of the call, not from the one it
    // had before the unpaced frames.
    ASSERT_TRUE(game.setFrameRate(60));
    EXPECT_EQ(run(1), std::set<long>{17});
    EXPECT_EQ(run(60), (std::set<long>{16, 17}));
}

TEST_F(GameWindowClock, FramesWhoseDrawingIsSkippedCountOnlyAsFramesRun) {
    // 20 ms of work a frame keeps the loop behind a 60 a second schedule: it runs 50 frames a
    // second and draws only those the schedule is not yet a frame behind at.
    run(100, 20);
    EXPECT_EQ(game.measuredFrameRate(), 50);
    EXPECT_GT(game.measuredDrawRate(), 0);
    EXPECT_LT(game.measuredDrawRate(), 50);
}

TEST_F(GameWindowFrameRate, ANegativeRateIsReportedAndChangesNothing) {
    ZT_NEED_DISPLAY();
    ztut_GameWindow game;
    EXPECT_FALSE(game.setFrameRate(-1));
    expectOnlyReport("ztut_GameWindow", "setFrameRate", 1, "Negative Frame Rate Error.");
    EXPECT_EQ(game.getFrameRate(), ZTUT_DEFAULT_FRAME_RATE);
}

TEST_F(GameWindowTest, ClockReadsZeroBeforeTheFirstFrame) {
    PacedClock clock;
    ztut_GameWindow game(clock);
    clock.time += 300;
    EXPECT_EQ(game.frameCount(), 0);
    EXPECT_EQ(game.timeSinceStart(), 0.0);
    EXPECT_EQ(game.frameDuration(), 0.0);
    EXPECT_EQ(game.measuredFrameRate(), 0);
    // The first frame starts the time since start but has no frame before it.
    game.update();
    EXPECT_DOUBLE_EQ(game.timeSinceStart(), 0.3);
    EXPECT_EQ(game.frameDuration(), 0.0);
    EXPECT_EQ(game.measuredFrameRate(), 1);
}

TEST_F(GameWindowTest, TheTitleIsTheWindowSystemsNameOfTheWindow) {
    ztut_GameWindow game;
    EXPECT_EQ(game.getTitle(), "ZTUT Window");
    std::string title = "スコア 1200 — ZT";
    game.setTitle(title);
    // Copied: the game's string may go.
    title.assign(title.size(), 'x');
    EXPECT_EQ(game.getTitle(), "スコア 1200 — ZT");
    game.setSize(160, 120);
    placeAside(game);
    ASSERT_TRUE(game.open()) << game.openFailure();
    EXPECT_TRUE(zt_input_test::updateUntil(game, [&] {
        return zt_input_test::run("xprop -id " + zt_input_test::xid(game.window()) +
                                  " _NET_WM_NAME")
                   .find("\"スコア 1200 — ZT\"") != std::string::npos;
    }));
}

TEST_F(GameWindowTest, SetSizeRefitsTheSpritesOfAResizableWindowOnly) {
    // tan(20 degrees) * (near + 1) * 2 / height: one unit a pixel of a view that high.
    const auto pixelScale = [](double height) { return 0.36397023426620234 * 2.0 * 2.0 / height; };
    for (const bool resizable : {false, true}) {
        SCOPED_TRACE(resizable);
        ztut_GameWindow game;
        game.setResizable(resizable);
        game.setSize(160, 120);
        placeAside(game);
        ztut_SpriteModel sprite;
        game.addOverlayModel(&sprite);
        ASSERT_TRUE(game.open()) << game.openFailure();
        game.setSize(200, 150);
        const long drawn = game.widget().drawCount();
        ASSERT_TRUE(zt_test::waitForFrame([&] { return game.widget().drawCount() > drawn; },
                                          [&] { game.update(); }));
        const zt_Model& anchor = sprite.getAnchor();
        EXPECT_NEAR(anchor.getScale() * anchor.getScale(AXIS_Y), pixelScale(resizable ? 150 : 120),
                    1e-12);
        // A sprite that left the overlay list is left alone.
        game.getScene().removeOverlayModel(&sprite);
        game.setSize(500, 400);
        const long before = game.widget().drawCount();
        ASSERT_TRUE(zt_test::waitForFrame([&] { return game.widget().drawCount() > before; },
                                          [&] { game.update(); }));
        EXPECT_NEAR(anchor.getScale() * anchor.getScale(AXIS_Y), pixelScale(resizable ? 150 : 120),
                    1e-12);
    }
}
