// Real pointer, wheel and Shift events sent with xdotool into a shown game window with mouse
// camera control on; the default camera starts at (0, 0, 100) looking at the origin.
#include "support/DisplayPolicy.h"
#include "support/InputXdo.h"
#include <zt/app/GameWindow.h>
#include <zt/app/KeyState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using zt_input_test::run;
using zt_input_test::updateUntil;

namespace {

struct Expected {
    double x, y, z;
};

void expectNear(const zt_Vector& v, const Expected& e, double tolerance = 1e-6) {
    EXPECT_NEAR(v.x, e.x, tolerance);
    EXPECT_NEAR(v.y, e.y, tolerance);
    EXPECT_NEAR(v.z, e.z, tolerance);
}

class MouseCameraInput : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        game.setSize(320, 240);
        game.setMouseCameraControl(true);
        game.open();
        ASSERT_TRUE(zt_input_test::focusGameWindow(game));
        ASSERT_TRUE(moveTo(160, 120));
        placeCamera(0, 0, 100);
    }

    void TearDown() override {
        for (int button : held)
            run("xdotool mouseup " + std::to_string(button));
        if (shiftHeld) run("xdotool keyup Shift_L");
    }

    zt_Model& camera() { return game.getDefaultCamera(); }

    // Places the default camera on the z axis looking at the origin, the focus there.
    void placeCamera(double x, double y, double z) {
        camera().glMoveTo(x, y, z);
        camera().glFocus(0, 0, 0);
        camera().glUpvec(0, 1, 0);
    }

    // Moves the pointer to widget pixel (x, y) and runs updates until a mouse camera step has
    // seen it there.
    bool moveTo(int x, int y) {
        run(zt_input_test::pointerTo(game.window(), x, y));
        return updateUntil(game, [&] {
            int px = 0, py = 0;
            game.widget().mousePosition(px, py, false);
            return px == x && py == y;
        });
    }

    // X buttons 1 left, 2 middle, 3 right are the widget's buttons 0, 1, 2.
    bool press(int xButton) {
        run("xdotool mousedown " + std::to_string(xButton));
        held.push_back(xButton);
        return updateUntil(game, [&] { return game.widget().mouseButtonDown(xButton - 1, false); });
    }

    bool release(int xButton) {
        run("xdotool mouseup " + std::to_string(xButton));
        held.erase(std::remove(held.begin(), held.end(), xButton), held.end());
        return updateUntil(game,
                           [&] { return !game.widget().mouseButtonDown(xButton - 1, false); });
    }

    bool holdShift() {
        run("xdotool keydown Shift_L");
        shiftHeld = true;
        return updateUntil(game,
                           [&] { return game.widget().namedKeyDown(NAMED_KEY_SHIFT_L, false); });
    }

    bool releaseShift() {
        run("xdotool keyup Shift_L");
        shiftHeld = false;
        return updateUntil(game,
                           [&] { return !game.widget().namedKeyDown(NAMED_KEY_SHIFT_L, false); });
    }

    // Holds the buttons at (startX, startY), moves the pointer to the end in `steps` equal
    // moves, each seen by a step, and releases the buttons there.
    void drag(const std::vector<int>& buttons, int startX, int startY, int endX, int endY,
              int steps) {
        ASSERT_TRUE(moveTo(startX, startY));
        for (int button : buttons)
            ASSERT_TRUE(press(button));
        for (int i = 1; i <= steps; ++i)
            ASSERT_TRUE(
                moveTo(startX + (endX - startX) * i / steps, startY + (endY - startY) * i / steps));
        for (int button : buttons)
            ASSERT_TRUE(release(button));
    }

    ztut_GameWindow game;
    std::vector<int> held;
    bool shiftHeld = false;
};

struct OrbitCase {
    const char* name;
    int startX, startY, endX, endY;
    Expected position;
    Expected upvec;
};

} // namespace

TEST_F(MouseCameraInput, RightDragOrbitsAboutTheFocusAtTwoHundredPixelsPerRadian) {
    // The game draws from its own camera; the drag still moves the default camera alone.
    zt_Model gameCamera;
    gameCamera.glMoveTo(1, 2, 3);
    game.setCamera(&gameCamera);

    // 200 pixels left: +1 radian about the y axis, (0, 0, 100) to (100 sin 1, 0, 100 cos 1).
    // 100 pixels down: -0.5 radian about the camera's right side, the x axis: the camera rises
    // to (0, 100 sin 0.5, 100 cos 0.5) and looks down, its up vector tilted back.
    const std::vector<OrbitCase> cases = {
        {"left", 260, 120, 60, 120, {84.147098, 0, 54.030231}, {0, 1, 0}},
        {"down", 160, 60, 160, 160, {0, 47.942554, 87.758256}, {0, 0.877583, -0.479426}},
    };
    for (const OrbitCase& c : cases) {
        SCOPED_TRACE(c.name);
        placeCamera(0, 0, 100);
        drag({3}, c.startX, c.startY, c.endX, c.endY, 4);
        const zt_Vector position = camera().getPosition();
        expectNear(position, c.position);
        // Position and view turn together: the camera still looks straight at the focus.
        expectNear(camera().getVec(), {-position.x / 100, -position.y / 100, -position.z / 100});
        expectNear(camera().getUpvec(), c.upvec);
    }
    expectNear(gameCamera.getPosition(), {1, 2, 3}, 1e-12);
    EXPECT_EQ(game.getCamera(), &gameCamera);
    EXPECT_EQ(game.getScene().getCamera(), &gameCamera);
}

TEST_F(MouseCameraInput, MiddleDragPansCameraAndFocusTogether) {
    // 50 pixels right and 30 down slide the camera 5 left and 3 up, its view unchanged.
    drag({2}, 100, 100, 150, 130, 2);
    expectNear(camera().getPosition(), {-5, 3, 100});
    expectNear(camera().getVec(), {0, 0, -1});
    expectNear(camera().getUpvec(), {0, 1, 0});

    // The focus came along: an orbit of +1 radian now turns about the line x = -5, z = 0.
    drag({3}, 260, 120, 60, 120, 4);
    expectNear(camera().getPosition(), {-5 + 84.147098, 3, 54.030231});
    expectNear(camera().getVec(), {-0.841471, 0, -0.540302});
}

TEST_F(MouseCameraInput, AWheelNotchMovesFiveUnitsAlongTheViewAxisUnlessItComesWithinFive) {
    struct WheelCase {
        const char* clicks;
        double startZ;
        double endZ;
    };
    // X button 5 turns the wheel towards the user: the camera backs off. From 8 units a notch
    // closer would end 3 from the focus, so it is undone. Three notches from 7, taken in one
    // step or in several, would end within 5 or carry the camera past the focus.
    const std::vector<WheelCase> cases = {{"click 5", 100, 105},
                                          {"click 4", 100, 95},
                                          {"click 4", 8, 8},
                                          {"click 4 click 4 click 4", 7, 7}};
    int markerX = 100;
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(std::string(c.clicks) + " from " + std::to_string(c.startZ));
        placeCamera(0, 0, c.startZ);
        run(std::string("xdotool ") + c.clicks);
        // A motion sent after the notch, once seen, tells that the notch went through a step.
        markerX = markerX == 100 ? 120 : 100;
        ASSERT_TRUE(moveTo(markerX, 100));
        expectNear(camera().getPosition(), {0, 0, c.endZ});
        expectNear(camera().getVec(), {0, 0, -1});
    }
}

TEST_F(MouseCameraInput, ZoomDragsMoveAlongTheViewAxisWhileTheRightButtonOrbits) {
    struct ZoomCase {
        const char* name;
        bool shift;
        std::vector<int> buttons;
        double startZ;
        int startX, startY, endX, endY, steps;
        Expected position;
    };
    const std::vector<ZoomCase> cases = {
        // Left and right, 50 pixels left: 5 units back and +0.25 radian about the y axis.
        {"both buttons left",
         false,
         {1, 3},
         100,
         200,
         120,
         150,
         120,
         2,
         {25.977416, 0, 101.735804}},
        // Shift and right, 50 pixels up: 5 units closer and +0.25 radian about the x axis.
        {"shift up", true, {3}, 100, 160, 150, 160, 100, 2, {0, -23.503376, 92.046680}},
        // From 3 units, one move of 25 pixels up would end 0.5 from the focus: the zoom is
        // undone and only the orbit of +0.125 radian about the x axis remains.
        {"within one unit", false, {1, 3}, 3, 160, 160, 160, 135, 1, {0, -0.374024, 2.976593}},
        // One move of 50 pixels up would carry the camera 2 units past the focus.
        {"past the focus", false, {1, 3}, 3, 160, 160, 160, 110, 1, {0, -0.742212, 2.906737}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shift) {
            ASSERT_TRUE(holdShift());
        }
        placeCamera(0, 0, c.startZ);
        drag(c.buttons, c.startX, c.startY, c.endX, c.endY, c.steps);
        if (c.shift) {
            ASSERT_TRUE(releaseShift());
        }
        const zt_Vector position = camera().getPosition();
        expectNear(position, c.position);
        const double distance =
            c.position.x * c.position.x + c.position.y * c.position.y + c.position.z * c.position.z;
        const double d = std::sqrt(distance);
        expectNear(camera().getVec(), {-position.x / d, -position.y / d, -position.z / d});
    }
}

TEST_F(MouseCameraInput, ClicksWithoutMotionAndDragsWithControlOffMoveNothing) {
    struct ClickCase {
        const char* name;
        bool shift;
        std::vector<int> buttons;
    };
    const std::vector<ClickCase> cases = {
        {"right", false, {3}},
        {"middle", false, {2}},
        {"left and right", false, {1, 3}},
        {"shift and right", true, {3}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shift) {
            ASSERT_TRUE(holdShift());
        }
        for (int button : c.buttons)
            ASSERT_TRUE(press(button));
        // Steps go on while the buttons stay down, with nothing to follow.
        for (int i = 0; i < 5; ++i)
            game.update();
        for (int button : c.buttons)
            ASSERT_TRUE(release(button));
        if (c.shift) {
            ASSERT_TRUE(releaseShift());
        }
        expectNear(camera().getPosition(), {0, 0, 100}, 1e-12);
        expectNear(camera().getVec(), {0, 0, -1}, 1e-12);
        expectNear(camera().getUpvec(), {0, 1, 0}, 1e-12);
    }

    game.setMouseCameraControl(false);
    drag({3}, 260, 120, 60, 120, 2);
    drag({2}, 100, 100, 150, 130, 1);
    expectNear(camera().getPosition(), {0, 0, 100}, 1e-12);
    expectNear(camera().getVec(), {0, 0, -1}, 1e-12);
}

TEST_F(MouseCameraInput, WheelNotchesTurnedWhileControlIsOffAreDroppedWhenItGoesOn) {
    game.setMouseCameraControl(false);
    run("xdotool click --repeat 5 --delay 20 5");
    // A motion sent after the notches, once seen, tells that they have all been processed.
    ASSERT_TRUE(moveTo(120, 100));
    game.setMouseCameraControl(true);
    for (int i = 0; i < 5; ++i)
        game.update();
    expectNear(camera().getPosition(), {0, 0, 100}, 1e-12);

    run("xdotool click 5");
    ASSERT_TRUE(moveTo(100, 100));
    expectNear(camera().getPosition(), {0, 0, 105});
}
