// The guides as the line drawer puts them on the screen: the red, green and blue axes where they
// project, and the grid's lines on the ground plane with the ground showing between them.
#include "support/RenderWindow.h"
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>
#include <zt/util/GuideSet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int WINDOW_SIZE = 400;

// The camera sits at (100, 100, 100) looking at the origin with no bank, under an orthographic
// view of one unit per pixel. Its right vector is (1, 0, -1) / sqrt 2 and its up vector
// (-1, 2, -1) / sqrt 6, so a world point lands at the window's centre plus these offsets.
double screenX(double x, double, double z) {
    return WINDOW_SIZE / 2.0 + (x - z) / std::sqrt(2.0);
}
double screenY(double x, double y, double z) {
    return WINDOW_SIZE / 2.0 + (-x + 2 * y - z) / std::sqrt(6.0);
}

class GuideDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        // Axes 100 units long, grid lines every 10 units from -100 to 100.
        guides.setScale(10.0);
        guides.enterGuides(scene, GUIDE_X_AXIS | GUIDE_Y_AXIS | GUIDE_Z_AXIS | GUIDE_XZ_GRID);
        camera.glMoveTo(100.0, 100.0, 100.0);
        camera.glFocus(0.0, 0.0, 0.0);
        scene.setCamera(&camera);
        scene.setProjection(&ortho);
        window.widget().setScene(&scene);
        ASSERT_TRUE(window.drawFrame());
    }

    // Whether a pixel within one step of the point's projection passes the test.
    bool nearPoint(double x, double y, double z, const std::function<bool(RenderPixel)>& test) {
        const int column = int(screenX(x, y, z)), row = int(screenY(x, y, z));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (test(window.pixel(column + dx, row + dy))) return true;
        return false;
    }

    zt_Scene scene;
    ztut_GuideSet guides;
    zt_Model camera;
    zt_Ortho ortho{
        -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, 1.0, 1000.0};
    RenderWindow window{WINDOW_SIZE, WINDOW_SIZE};
};

bool isRed(RenderPixel p) {
    return p.r > 200 && p.g < 60 && p.b < 60;
}
bool isGreen(RenderPixel p) {
    return p.g > 200 && p.r < 60 && p.b < 60;
}
bool isBlue(RenderPixel p) {
    return p.b > 200 && p.r < 60 && p.g < 60;
}
bool isBackground(RenderPixel p) {
    return p.r == 0 && p.g == 0 && p.b == 0;
}

} // namespace

TEST_F(GuideDrawTest, AxesShowInTheirColoursWhereTheyProject) {
    EXPECT_TRUE(nearPoint(60, 0, 0, isRed)) << "x axis";
    EXPECT_TRUE(nearPoint(0, 60, 0, isGreen)) << "y axis";
    EXPECT_TRUE(nearPoint(0, 0, 60, isBlue)) << "z axis";
    // Past their 100-unit ends the axes stop: no colour of theirs further out.
    EXPECT_FALSE(nearPoint(0, 130, 0, isGreen)) << "y axis beyond its end";
}

TEST_F(GuideDrawTest, GridLinesLieOnTheGroundPlaneWithTheBackgroundBetweenThem) {
    // On the line x = -50, between the crossings at z = 30 and z = 40.
    EXPECT_TRUE(nearPoint(-50, 0, 35, [](RenderPixel p) { return !isBackground(p); }));
    // The middle of the cell (-60 .. -50, 30 .. 40) is 3.5 pixels from its nearest line.
    EXPECT_TRUE(isBackground(window.pixel(int(screenX(-55, 0, 35)), int(screenY(-55, 0, 35)))));
    // Beyond the grid's edge at 100 nothing is drawn.
    EXPECT_TRUE(isBackground(window.pixel(int(screenX(-50, 0, 115)), int(screenY(-50, 0, 115)))));
}
