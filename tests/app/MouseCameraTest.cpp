/*
 * Checks that the pan, zoom and turn steps do nothing when the controller has no window or no
 * camera.
 */
#include <zt/app/MouseCamera.h>

#include <zt/app/Window.h>
#include <zt/scene/Model.h>

#include <gtest/gtest.h>

TEST(MouseCameraTest, StepsWithoutAWindowOrACameraLeaveEverythingAlone) {
    zt_Model camera;
    camera.glMoveTo(0, 0, 100);
    ztut_MouseCamera noWindow(nullptr, &camera);
    zt_Window widget(0, 0, 64, 64, "idle");
    ztut_MouseCamera noCamera(&widget, nullptr);
    // Without a camera there is nothing to compare; returning normally is the check.
    for (ztut_MouseCamera* controller : {&noWindow, &noCamera}) {
        controller->panStep();
        controller->zoomStep();
        controller->turnStep();
    }
    EXPECT_DOUBLE_EQ(camera.getPosition().z, 100.0);
}
