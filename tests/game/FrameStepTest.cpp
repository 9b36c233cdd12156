// The game's frame step on the real scene, driven by scripted keys; expected positions are
// worked out by hand from the game's motion rules.
#include "FrameStep.h"

#include <zt/app/GameWindow.h>

#include "support/DisplayPolicy.h"
#include "support/Expect.h"
#include "support/GameKeyScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using zt_test::expectVector;

const int RIGHT = NAMED_KEY_RIGHT;
const int LEFT = NAMED_KEY_LEFT;
const int UP = NAMED_KEY_UP;
const int DOWN = NAMED_KEY_DOWN;

class FrameStepTest : public testing::Test {
protected:
    void SetUp() override { setupScene(game, window); }

    zt_Vector position() const { return game.sphere.getPosition().getVector(); }

    // Runs one frame with these keys down and returns how far the sphere moved.
    zt_Vector frame(const std::string& characters = "", const std::vector<int>& named = {}) {
        const zt_Vector before = position();
        keys.next(characters, named);
        frameStep(game, keys);
        return position() - before;
    }

    ztut_GameWindow window;
    GameState game;
    GameKeyScript keys;
};

} // namespace

TEST_F(FrameStepTest, ArrowsMoveOneUnitAFrameFromTheSecondFrameOnTheGround) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        double dx, dz;
    };
    const Case cases[] = {
        {"up", {UP}, 0, -1},
        {"down", {DOWN}, 0, 1},
        {"left", {LEFT}, -1, 0},
        {"right", {RIGHT}, 1, 0},
        {"down wins over up", {UP, DOWN}, 0, 1},
        {"right wins over left", {LEFT, RIGHT}, 1, 0},
        {"diagonal, not normalised", {UP, LEFT}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.sphere.glMoveTo(0, 0, 0);
        frame();
        expectVector(frame("", c.keys), 0, 0, 0);
        for (int i = 0; i < 5; ++i) {
            expectVector(frame("", c.keys), c.dx, 0, c.dz);
            EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
        }
        expectVector(frame(), 0, 0, 0);
    }
}

TEST_F(FrameStepTest, DashWithTheRightArrowAddsTenThenAThirdLessEachFrame) {
    frame("", {RIGHT});
    expectVector(frame("x", {RIGHT}), 11, 0, 0);
    // The 29 frames after the first add 29/3, 28/3, ... 1/3 to the steering unit.
    for (int n = 29; n >= 1; --n) {
        SCOPED_TRACE(n);
        expectVector(frame("x", {RIGHT}), 1 + n / 3.0, 0, 0);
    }
    EXPECT_EQ(game.dashCount, 0);
    expectVector(frame("x", {RIGHT}), 1, 0, 0);
    // 30 steering units (the first frame's press moves nothing) and 10 x (1 + ... + 30) / 30.
    expectVector(position(), 31 + 155, 0, 0, 1e-9);
}

TEST_F(FrameStepTest, ANewPressRestartsTheDashWithTheCurrentDirection) {
    frame("", {LEFT});
    expectVector(frame("x", {LEFT}), -11, 0, 0);
    expectVector(frame("x", {LEFT}), -1 - 29 / 3.0, 0, 0);
    // Released X, and the up arrow only just pressed: the dash goes on to the left.
    expectVector(frame("", {LEFT, UP}), -1 - 28 / 3.0, 0, 0);
    expectVector(frame("x", {LEFT, UP}), -11, 0, -11);
    EXPECT_EQ(game.dashCount, 29);
    EXPECT_DOUBLE_EQ(game.dashDir.y, 0.0);
}

TEST_F(FrameStepTest, ADashWithoutArrowsOnlyUsesUpItsFrames) {
    expectVector(frame("x"), 0, 0, 0);
    EXPECT_EQ(game.dashCount, 29);
    for (int i = 0; i < 29; ++i)
        expectVector(frame(), 0, 0, 0);
    EXPECT_EQ(game.dashCount, 0);
    // The arrow pressed later does not give the spent dash a direction.
    frame("", {RIGHT});
    expectVector(frame("", {RIGHT}), 1, 0, 0);
}

TEST_F(FrameStepTest, JumpFromRestRisesSlowsHoldsAndFallsBackToTheGround) {
    // Rising, the frame that switches to falling, falling, then the landing frame, whose fall
    // of 11 is cut at the ground plane.
    const double rises[] = {10, 9, 8, 7, 6, 5, 4, 3.5, 3, 2.5, 2, 1.5, 1, 0.5, 0};
    const double falls[] = {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 5, 6, 7, 8, 9, 10};
    frame();
    // Z stays down: only its press starts a jump.
    double y = 0;
    for (double rise : rises) {
        y += rise;
        const zt_Vector d = frame("z");
        EXPECT_DOUBLE_EQ(d.y, rise);
        EXPECT_DOUBLE_EQ(position().y, y);
        EXPECT_EQ(game.jumpState, GAME_RISING);
    }
    EXPECT_DOUBLE_EQ(y, 63.0);
    EXPECT_DOUBLE_EQ(frame("z").y, 0.0);
    EXPECT_EQ(game.jumpState, GAME_FALLING);
    for (double fall : falls) {
        y -= fall;
        EXPECT_DOUBLE_EQ(frame("z").y, -fall);
        EXPECT_EQ(game.jumpState, GAME_FALLING);
    }
    // Exactly on the plane is not below it.
    EXPECT_DOUBLE_EQ(position().y, 0.0);
    frame("z");
    EXPECT_DOUBLE_EQ(position().y, 0.0);
    EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
    EXPECT_DOUBLE_EQ(game.move.y, 0.0);
    // Still holding Z, the sphere stays down; a new press jumps again.
    EXPECT_DOUBLE_EQ(frame("z").y, 0.0);
    frame();
    EXPECT_DOUBLE_EQ(frame("z").y, 10.0);
}

TEST_F(FrameStepTest, OnTheGroundPlaneTheProbeIsLiftedBackEveryFrame) {
    for (int i = 0; i < 10; ++i) {
        expectVector(frame(), 0, 0, 0, 0);
        EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
        EXPECT_DOUBLE_EQ(game.move.y, 0.0);
    }
}

TEST_F(FrameStepTest, ASphereRestingOnABlockStaysPut) {
    // Block 1 stands at x -40, z -50 with its top face at y 30.
    game.sphere.glMoveTo(-40, 40, -50);
    for (int i = 0; i < 10; ++i) {
        frame();
        expectVector(position(), -40, 40, -50, 1e-7);
        EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
        EXPECT_DOUBLE_EQ(game.move.y, 0.0);
    }
}

TEST_F(FrameStepTest, AJumpFromABlockLandsBackOnIt) {
    game.sphere.glMoveTo(-40, 40, -50);
    frame();
    frame("z");
    EXPECT_NEAR(position().y, 50, 1e-7);
    int frames = 0;
    while (game.jumpState != GAME_ON_GROUND && frames++ < 100)
        frame();
    expectVector(position(), -40, 40, -50, 1e-6);
    EXPECT_DOUBLE_EQ(game.move.y, 0.0);
    frame();
    expectVector(position(), -40, 40, -50, 1e-6);
    EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
}

TEST_F(FrameStepTest, WalkingOffABlockFallsFreelyUntilTheGround) {
    struct Sample {
        double x, y;
        int state;
    };
    game.sphere.glMoveTo(-40, 40, -50);
    frame();
    std::vector<Sample> path;
    for (int i = 0; i < 50; ++i) {
        frame("", {RIGHT});
        path.push_back({position().x, position().y, game.jumpState});
    }
    // The last frame still carried by block 1 (right face x -25), over its edge; the sphere
    // rolls down the edge before that, so its height there is a little below 40.
    size_t last = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i].state == GAME_ON_GROUND && path[i].y > 1) last = i;
    ASSERT_GT(last, 0u);
    EXPECT_GT(path[last].x, -25.0);
    EXPECT_LT(path[last].x, -15.0);
    EXPECT_GT(path[last].y, 39.0);
    EXPECT_LE(path[last].y, 40.0 + 1e-7);

    // Then the probe's 0.5 starts a free fall: 1, 1.5, ... 4, 5, 6, 7, while steering goes on;
    // the fall of 8 is cut at the ground plane.
    const double drops[] = {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 5, 6, 7};
    double y = path[last].y;
    size_t i = last;
    for (double drop : drops) {
        ++i;
        y -= drop;
        SCOPED_TRACE(drop);
        EXPECT_NEAR(path[i].y, y, 1e-9);
        EXPECT_NEAR(path[i].x - path[i - 1].x, 1.0, 1e-9);
        EXPECT_EQ(path[i].state, GAME_FALLING);
    }
    ASSERT_GT(y, 0.0);
    ASSERT_LT(y - 8, 0.0);
    EXPECT_DOUBLE_EQ(path[i + 1].y, 0.0);
    EXPECT_EQ(path[i + 1].state, GAME_ON_GROUND);
}

TEST_F(FrameStepTest, JumpingIntoABlockFromBelowStaysRisingWithReducedSpeed) {
    // A block hung over the origin: its bottom face at y 30.
    game.blocks[0].glMoveTo(0, 60, 0);
    frame();
    EXPECT_DOUBLE_EQ(frame("z").y, 10.0);
    EXPECT_DOUBLE_EQ(frame().y, 9.0);
    // The rise of 8 from 19 touches at the sample y 21 with 6 units left: the push is 1 out of
    // the block plus those 6, leaving 1 of the 8 taken, the sphere just below y 20.
    const zt_Vector d = frame();
    EXPECT_NEAR(d.y, 1.0, 1e-7);
    EXPECT_NEAR(position().y, 20.0, 1e-7);
    EXPECT_EQ(game.jumpState, GAME_RISING);
    EXPECT_NEAR(game.move.y, 1.0, 1e-7);
    // The next rise of 0.5 is taken back whole.
    EXPECT_NEAR(frame().y, 0.0, 1e-7);
    EXPECT_EQ(game.jumpState, GAME_RISING);
    int frames = 0;
    while (!(game.jumpState == GAME_ON_GROUND && position().y == 0) && frames++ < 100)
        frame();
    EXPECT_DOUBLE_EQ(position().y, 0.0);
    EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
}

TEST_F(FrameStepTest, TheSideOfABlockStopsTheSphere) {
    // Block 2 spans x 5 .. 35 and z -65 .. -35; walking towards -z at x 20 meets its face at
    // z -35 when the centre reaches z -25.
    game.sphere.glMoveTo(20, 0, -20);
    frame();
    frame("", {UP});
    for (int i = 0; i < 10; ++i)
        frame("", {UP});
    expectVector(position(), 20, 0, -25, 1e-6);
}

TEST_F(FrameStepTest, TheCameraFollowsTheSphere) {
    const zt_HVector start = game.camera.getGlobalPosition();
    expectVector(start, 0, 100, 400);
    frame("", {RIGHT, DOWN});
    for (int i = 0; i < 5; ++i)
        frame("", {RIGHT, DOWN});
    frame("z", {RIGHT, DOWN});
    for (int i = 0; i < 3; ++i)
        frame("", {RIGHT, DOWN});
    const zt_Vector sphere = game.sphere.getGlobalPosition().getVector();
    EXPECT_NEAR(sphere.x, 9, 1e-9);
    EXPECT_NEAR(sphere.y, 10 + 9 + 8 + 7, 1e-9);
    expectVector(game.camera.getGlobalPosition(), sphere.x, sphere.y + 100, sphere.z + 400);
    // Still looking at the sphere: along (0, -100, -400).
    const zt_HVector look = game.camera.getGlobalVec();
    const double norm = std::sqrt(100.0 * 100.0 + 400.0 * 400.0);
    expectVector(look, 0, -100 / norm, -400 / norm);
}

TEST(GameLoop, TheStepRunsBetweenUpdatesOfTheShownWindow) {
    ZT_NEED_DISPLAY();
    ztut_GameWindow window;
    window.setSize(800, 600);
    window.open();
    GameState game;
    setupScene(game, window);
    GameKeyScript keys;
    ASSERT_TRUE(window.update());
    for (int i = 0; i < 10; ++i) {
        keys.next("", {RIGHT});
        frameStep(game, keys);
        ASSERT_TRUE(window.update());
    }
    expectVector(game.sphere.getPosition(), 9, 0, 0);
    expectVector(game.camera.getGlobalPosition(), 9, 100, 400);
}

TEST(GameLoop, AWindowClosedBeforeTheFirstUpdateEndsTheLoopWithoutAStep) {
    ztut_GameWindow window;
    window.setSize(800, 600);
    ASSERT_TRUE(window.open());
    GameState game;
    setupScene(game, window);
    // In the air, the sphere would fall by half a unit in the first step.
    game.sphere.glMoveTo(0, 50, 0);
    window.window().hide();
    runFrameLoop(game, window);
    expectVector(game.sphere.getPosition(), 0, 50, 0);
    EXPECT_EQ(game.jumpState, GAME_ON_GROUND);
}
