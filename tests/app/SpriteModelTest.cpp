/*
 * Checks a sprite that hangs under an anchor model, where the anchor is made a child of the camera
 * and scaled so that one sprite unit covers one pixel. The fitting tests carry sprite points
 * through the model matrices into the camera's frame and project them with their own arithmetic,
 * so the expected pixels do not come from the code under test. The picture and text tests follow
 * what is bound to the sprite's texture, its rectangle and its texture coordinates, also after a
 * refused load or write. The last group adds sprites to a game window as overlays. Report mode,
 * image budget and default reader are process-wide, so the fixtures that change them put them
 * back.
 */
#include <zt/app/SpriteModel.h>

#include "FixtureWriter.h"
#include "support/DisplayPolicy.h"
#include "support/FrameWait.h"
#include "support/GameProcess.h"
#include "support/PngFixtures.h"
#include <zt/app/GameWindow.h>
#include <zt/app/Window.h>
#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>
#include <zt/render/TextureDraw.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns the degrees of the cases into the radians that zt_Perspective takes.
const double PI = 3.14159265358979323846;
// tan(20 degrees), half the default field of view.
const double TAN20 = 0.36397023426620234;
// The game's font path: missing here, it resolves to the installed Japanese font.
const char* const GAME_FONT = "C:/WINDOWS/Fonts/Meiryo.ttc";
// The font fontconfig itself finds for that path's family and language.
const char* const GAME_FONT_MATCH = "fc-match -f '%{file}' 'Meiryo:lang=ja'";

// An 8-bit RGBA PNG of the given size, every pixel a colour of its column.
void writePng(const std::string& path, int width, int height) {
    // ASSERT_TRUE needs a function that returns void, which is why picture(), which returns a
    // path, leaves the writing to this one. The red value is the column modulo 256, so column 256
    // is 0 again.
    ASSERT_TRUE(zt_image_test::writeRgbaPng(path, width, height, [](int x, int) {
        return zt_image_test::Rgba{uint8_t(x), 10, 20, 255};
    })) << path;
}

// A point of the sprite's own plane (sprite units) in the camera's frame.
zt_HVector inCameraFrame(const ztut_SpriteModel& sprite, const zt_Model& camera, double x,
                         double y) {
    // Read from the right: the sprite's global matrix takes the point into the world, through the
    // anchor and whatever that hangs under, and the camera's inverse takes it from there into the
    // camera's frame. The 1.0 in w makes the translations count.
    return camera.getGlobalInvMatrix() * (sprite.getGlobalMatrix() * zt_HVector(x, y, 0.0, 1.0));
}

// Where OpenGL puts a camera-frame point, in pixels right of and above the viewport's centre.
struct Pixel {
    double x, y;
};

// The usual perspective formula, with the camera looking along -z, so that -p.z is the distance.
// With 40 degrees, 800 x 600 and a point 2 away, x = y = 0.12132 gives f = 2.7475, then 2.7475 *
// 0.12132 / 2 * 300 = 50 pixels up and, after the division by the aspect of 4 / 3 and half the
// width of 400, 50 to the right.
Pixel projectPerspective(const zt_HVector& p, double fovy, double width, double height) {
    const double f = 1.0 / std::tan(fovy / 2.0);
    const double aspect = width / height;
    return {f / aspect * p.x / -p.z * width / 2.0, f * p.y / -p.z * height / 2.0};
}

// As above, but with bounds that may lie off the centre, which the p.z terms account for. With 0
// .. 8 at near 2, the point x = 6, z = -3 gives (0.5 * 6 + 1 * -3) / 3 = 0, the middle of the
// window.
Pixel projectFrustum(const zt_HVector& p, const zt_Frustum& f, double width, double height) {
    const double l = f.getLeft(), r = f.getRight(), b = f.getBottom(), t = f.getTop();
    const double n = f.getNear();
    const double ndcX = (2.0 * n / (r - l) * p.x + (r + l) / (r - l) * p.z) / -p.z;
    const double ndcY = (2.0 * n / (t - b) * p.y + (t + b) / (t - b) * p.z) / -p.z;
    return {ndcX * width / 2.0, ndcY * height / 2.0};
}

// There is no division by depth here, so p.z plays no part. With -100 .. 100 on a width of 800, x
// = -50 gives -0.5 and so -200 pixels.
Pixel projectOrtho(const zt_HVector& p, const zt_Ortho& o, double width, double height) {
    const double l = o.getLeft(), r = o.getRight(), b = o.getBottom(), t = o.getTop();
    const double ndcX = 2.0 / (r - l) * p.x - (r + l) / (r - l);
    const double ndcY = 2.0 / (t - b) * p.y - (t + b) / (t - b);
    return {ndcX * width / 2.0, ndcY * height / 2.0};
}

// Compares x, y and z; w is not looked at.
void expectPosition(const zt_HVector& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

// The scale in effect along an axis is the model's overall scale times that axis's own. Checking
// the product leaves open how the two share it. The z scale has to stay 1, since a pixel size has
// no meaning along the depth.
void expectAnchorScale(const zt_Model& anchor, double sx, double sy) {
    EXPECT_NEAR(anchor.getScale() * anchor.getScale(AXIS_X), sx, 1e-12);
    EXPECT_NEAR(anchor.getScale() * anchor.getScale(AXIS_Y), sy, 1e-12);
    EXPECT_NEAR(anchor.getScale() * anchor.getScale(AXIS_Z), 1.0, 1e-12);
}

// The tolerance leaves room for fractions such as 0.2 and 0.3, which have no exact binary form.
void expectCoord(const zt_TexCoord& c, double s, double t) {
    EXPECT_NEAR(c.s, s, 1e-6);
    EXPECT_NEAR(c.t, t, 1e-6);
}

// A widget and a scene whose camera sits off the axes and looks back at the origin, so that
// the sprite's placement is checked through a turned camera.
class SpriteFit : public testing::Test {
protected:
    // The queued mode keeps reports where a test can count them, and clearing drops what an
    // earlier test may have left.
    void SetUp() override {
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
        camera.glMoveTo(30.0, 40.0, 120.0);
        camera.glFocus(0.0, 5.0, 0.0);
        // No projection is set, so a test that sets none is fitted to the scene's default view of
        // 40 degrees with its near plane at 1.
        scene.setCamera(&camera);
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
    }

    zt_Window widget{0, 0, 800, 600, "sprite"};
    zt_Scene scene;
    zt_Model camera;
    // Declared after the camera and so destroyed before it, while the anchor may still be the
    // camera's child.
    ztut_SpriteModel sprite;
};

// Each test writes its pictures into a folder of its own, so tests may run side by side.
class SpritePicture : public testing::Test {
protected:
    // The folder is named after the running test and emptied first, so files of an earlier run
    // can't stand in for ones this run failed to write.
    void SetUp() override {
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(ZT_BINARY_DIR) / "test_fixtures" / "sprite" / info->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
        // A default of 0 selects the built-in budget, ZT_IMAGE_DEFAULT_MAX_PIXELS. Without these
        // two resets, the budget and reader one test sets would govern the loads of the next.
        zt_Image::setDefaultMaxPixels(0);
        zt_Image::setDefaultReader(IMAGE_READER_BASIC);
    }
    // Writes a picture of the given size and returns its path. The size is also the file name, so
    // asking twice for one size in a test writes the same file again.
    std::string picture(int width, int height) {
        const std::string path =
            (folder / (std::to_string(width) + "x" + std::to_string(height) + ".png")).string();
        writePng(path, width, height);
        return path;
    }

    fs::path folder;
    ztut_SpriteModel sprite;
};

} // namespace

// ---- construction ---------------------------------------------------------------------------

TEST(SpriteModel, HangsUnderItsAnchorWithAnEmissiveMaterialAndLinearModulatedTexture) {
    ztut_SpriteModel sprite;
    // Moving the sprite leaves the anchor alone, and fitting works on the anchor, so the two can
    // be done in either order.
    EXPECT_EQ(sprite.getParent(), &sprite.getAnchor());
    EXPECT_EQ(sprite.getAnchor().getParent(), nullptr);
    EXPECT_EQ(sprite.getShape(), &sprite.getTexture());
    EXPECT_EQ(sprite.getTexture().getImage(), nullptr);
    EXPECT_EQ(sprite.getTexture().getTextureFunction(), TEXFUNC_MODULATE);
    EXPECT_EQ(sprite.getTexture().getFilterMode(), FILTER_LINEAR);
    // The draw mode is a set of flags, so the texture flag is tested by itself and others may be
    // set beside it.
    EXPECT_NE(sprite.getDrawMode() & DRAW_TEXTURE, 0);
    const zt_Material* m = sprite.getMaterial();
    EXPECT_FLOAT_EQ(m->getAmbient()->getR(), 0.0f);
    EXPECT_FLOAT_EQ(m->getDiffuse()->getG(), 0.0f);
    // Black ambient and diffuse with full white emission make the sprite's colour independent of
    // the scene's lights.
    EXPECT_FLOAT_EQ(m->getEmission()->getR(), 1.0f);
    EXPECT_FLOAT_EQ(m->getEmission()->getG(), 1.0f);
    EXPECT_FLOAT_EQ(m->getEmission()->getB(), 1.0f);
    EXPECT_FLOAT_EQ(m->getAlpha(), 1.0f);
    // The material is the sprite's own, not inherited from the anchor.
    EXPECT_EQ(sprite.getInheritedMaterial(), sprite.getMaterial());
    EXPECT_FALSE(sprite.isFontReady());
    EXPECT_EQ(sprite.getText().getCodeCount(), 0);
}

// The fit hangs the anchor under a camera that lives longer than the sprite, so the sprite's
// destruction has to take the anchor off again. Otherwise the camera would keep a pointer to a
// model that is gone.
TEST(SpriteModel, DestroyedBeforeItsCameraLeavesTheCameraWithoutChildren) {
    zt_Window widget(0, 0, 800, 600, "sprite");
    zt_Scene scene;
    zt_Model camera;
    scene.setCamera(&camera);
    {
        // The inner block ends the sprite's life while camera, scene and widget are still there.
        ztut_SpriteModel sprite;
        sprite.fitToView(&widget, &scene);
        EXPECT_EQ(camera.nextChild(nullptr), &sprite.getAnchor());
    }
    EXPECT_EQ(camera.nextChild(nullptr), nullptr);
}

// ---- fitting to the view --------------------------------------------------------------------

TEST_F(SpriteFit, PerspectiveMakesOneSpriteUnitOnePixel) {
    // The anchor goes to the distance d = near + 1, where the view is 2 * d * tan(fovy / 2) high.
    // Dividing that by the widget's height gives the size of a pixel, used for both axes because
    // the aspect follows the widget.
    struct Case {
        double fovy, nearPlane;
        int width, height;
        double distance, scale;
    };
    const Case cases[] = {
        // The game's view: 40 degrees, near 1, 800 x 600: d = 2, s = tan 20 * 4 / 600.
        {40.0 * PI / 180.0, 1.0, 800, 600, 2.0, TAN20 * 4.0 / 600.0},
        // 90 degrees, near 3, 640 x 480: d = 4, s = 1 * 8 / 480.
        {PI / 2.0, 3.0, 640, 480, 4.0, 1.0 / 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fovy " << c.fovy << " near " << c.nearPlane);
        zt_Perspective projection(c.fovy, c.nearPlane, 6000.0);
        scene.setProjection(&projection);
        // Changes the size between the cases, so the second scale can't come out right from the
        // first one's 600 rows.
        widget.resizeWindow(0, 0, c.width, c.height);
        // In sprite units, which the fit turns into pixels: 50 to the right of the window's centre
        // and 50 above it.
        sprite.glMoveTo(50.0, 50.0, 0.0);
        sprite.fitToView(&widget, &scene);

        const zt_Model& anchor = sprite.getAnchor();
        EXPECT_EQ(anchor.getParent(), &camera);
        expectPosition(anchor.getPosition(), 0.0, 0.0, -c.distance);
        expectAnchorScale(anchor, c.scale, c.scale);

        // Takes the sprite's own origin all the way to the screen, which checks anchor, scale and
        // the turned camera together.
        const zt_HVector centre = inCameraFrame(sprite, camera, 0.0, 0.0);
        EXPECT_NEAR(centre.z, -c.distance, 1e-9) << "one unit beyond the near plane";
        const Pixel p = projectPerspective(centre, c.fovy, c.width, c.height);
        EXPECT_NEAR(p.x, 50.0, 1e-6);
        EXPECT_NEAR(p.y, 50.0, 1e-6);
    }
}

// placeTopLeft is given the corner in pixels from the window's centre and has to place the
// sprite's middle. Half of 28 x 38 is 14 x 19, so the corner (-400, 300) puts the middle at (-386,
// 281).
TEST_F(SpriteFit, TopLeftPlacementTouchesTheWindowsTopLeftCorner) {
    sprite.setDisplaySize(28.0, 38.0);
    // The display size is set first, since the middle is worked out from it.
    sprite.placeTopLeft(-400.0, 300.0);
    expectPosition(sprite.getPosition(), -386.0, 281.0, 0.0);
    sprite.fitToView(&widget, &scene);
    // The point (-14, 19) is the rectangle's top left corner in the sprite's own units; the
    // opposite one has to land 28 pixels right of it and 38 below.
    const Pixel corner =
        projectPerspective(inCameraFrame(sprite, camera, -14.0, 19.0), 40.0 * PI / 180.0, 800, 600);
    EXPECT_NEAR(corner.x, -400.0, 1e-6);
    EXPECT_NEAR(corner.y, 300.0, 1e-6);
    const Pixel opposite =
        projectPerspective(inCameraFrame(sprite, camera, 14.0, -19.0), 40.0 * PI / 180.0, 800, 600);
    EXPECT_NEAR(opposite.x, -400.0 + 28.0, 1e-6);
    EXPECT_NEAR(opposite.y, 300.0 - 38.0, 1e-6);
}

// A frustum's bounds are given at the near plane and grow with distance, so at d = near + 1 they
// are multiplied by d / near. The anchor goes to the middle of the grown bounds, and each axis has
// a scale of its own: the extent there divided by the widget's pixels, 12 / 800 = 0.015 and 9 /
// 600 = 0.015 in the first case.
TEST_F(SpriteFit, FrustumCentresTheAnchorOnTheViewAtThePlaneBeyondNear) {
    struct Case {
        zt_Frustum frustum;
        double x, y, z, sx, sy;
    };
    const Case cases[] = {
        // Near 2, so d = 3 and the bounds grow by 3 / 2: -6 .. 6 and -4.5 .. 4.5 at z = -3.
        {zt_Frustum(-4.0, 4.0, -3.0, 3.0, 2.0, 100.0), 0.0, 0.0, -3.0, 0.015, 0.015},
        // Off-centre: 0 .. 12 and 0 .. 9 at z = -3; the window's centre is at (6, 4.5).
        {zt_Frustum(0.0, 8.0, 0.0, 6.0, 2.0, 100.0), 6.0, 4.5, -3.0, 0.015, 0.015},
        // Near 0.5, d = 1.5: -0.75 .. 0.75 by -1.5 .. 1.5, so a pixel is taller than wide.
        {zt_Frustum(-0.25, 0.25, -0.5, 0.5, 0.5, 100.0), 0.0, 0.0, -1.5, 1.5 / 800.0, 3.0 / 600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "near " << c.frustum.getNear() << " left " << c.frustum.getLeft());
        scene.setProjection(&c.frustum);
        // Different amounts along x and y, with opposite signs, so that swapped axes or a wrong
        // sign would show.
        sprite.glMoveTo(50.0, -120.0, 0.0);
        sprite.fitToView(&widget, &scene);
        expectPosition(sprite.getAnchor().getPosition(), c.x, c.y, c.z);
        expectAnchorScale(sprite.getAnchor(), c.sx, c.sy);
        const Pixel p =
            projectFrustum(inCameraFrame(sprite, camera, 0.0, 0.0), c.frustum, 800, 600);
        EXPECT_NEAR(p.x, 50.0, 1e-6);
        EXPECT_NEAR(p.y, -120.0, 1e-6);
    }
}

// A box has the same extent at every depth, so its bounds are divided by the widget's size as they
// are. The distance, again near + 1, affects the depth alone: near 0, 5 and 2 give z = -1, -6 and
// -3.
TEST_F(SpriteFit, OrthoScalesTheBoxToTheWidget) {
    struct Case {
        zt_Ortho ortho;
        double z, sx, sy;
    };
    // In the last case 200 units over 800 pixels make 0.25 along x and 600 over 600 make 1 along
    // y, so an x offset of -200 pixels is 50 units in the camera's frame.
    const Case cases[] = {
        {zt_Ortho(-400.0, 400.0, -300.0, 300.0, 0.0, 1000.0), -1.0, 1.0, 1.0},
        {zt_Ortho(-1.0, 1.0, -0.75, 0.75, 5.0, 100.0), -6.0, 2.0 / 800.0, 1.5 / 600.0},
        {zt_Ortho(-100.0, 100.0, -300.0, 300.0, 2.0, 100.0), -3.0, 0.25, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.ortho.getLeft());
        scene.setProjection(&c.ortho);
        sprite.glMoveTo(-200.0, 75.0, 0.0);
        sprite.fitToView(&widget, &scene);
        expectPosition(sprite.getAnchor().getPosition(), 0.0, 0.0, c.z);
        expectAnchorScale(sprite.getAnchor(), c.sx, c.sy);
        const Pixel p = projectOrtho(inCameraFrame(sprite, camera, 0.0, 0.0), c.ortho, 800, 600);
        EXPECT_NEAR(p.x, -200.0, 1e-6);
        EXPECT_NEAR(p.y, 75.0, 1e-6);
    }
}

// A fit has to clear the anchor's own rotation as well as set its place and scale; a turn left in
// it would tilt the sprite against the screen.
TEST_F(SpriteFit, FacesTheCameraWhateverTheAnchorWasTurnedTo) {
    sprite.getAnchor().setAngle(0.4, -0.2, 1.0);
    sprite.fitToView(&widget, &scene);
    const zt_Angle a = sprite.getAnchor().getAngle();
    EXPECT_NEAR(a.h, 0.0, 1e-12);
    EXPECT_NEAR(a.p, 0.0, 1e-12);
    EXPECT_NEAR(a.b, 0.0, 1e-12);
    // The sprite's +x runs along the camera's +x.
    const zt_HVector right = inCameraFrame(sprite, camera, 1.0, 0.0);
    // The difference of the two points removes the anchor's position and leaves the direction and
    // length of one sprite unit, which is one pixel's size at this distance.
    const zt_HVector centre = inCameraFrame(sprite, camera, 0.0, 0.0);
    EXPECT_NEAR(right.x - centre.x, TAN20 * 4.0 / 600.0, 1e-12);
    EXPECT_NEAR(right.y - centre.y, 0.0, 1e-12);
}

// A fit is a snapshot: neither a new widget size nor a new projection reaches the anchor until
// fitToView is called again.
TEST_F(SpriteFit, IsComputedOnceAndKeptUntilFittedAgain) {
    sprite.fitToView(&widget, &scene);
    widget.resizeWindow(0, 0, 400, 300);
    zt_Perspective wide(PI / 2.0, 1.0, 100.0);
    scene.setProjection(&wide);
    // Still the values for 40 degrees and 600 rows, although widget and projection have changed
    // since.
    expectAnchorScale(sprite.getAnchor(), TAN20 * 4.0 / 600.0, TAN20 * 4.0 / 600.0);
    sprite.fitToView(&widget, &scene);
    // 90 degrees with near 1 give d = 2 and a view 2 * 2 * tan(45 degrees) = 4 high, now over 300
    // rows.
    expectAnchorScale(sprite.getAnchor(), 4.0 / 300.0, 4.0 / 300.0);
}

// Makes three calls that can't be fitted and then checks once that none of them left a trace. With
// a widget of no size there is nothing to divide the view's extent by.
TEST_F(SpriteFit, WithoutSceneOrWidgetSizeTheAnchorIsUntouched) {
    zt_Model& anchor = sprite.getAnchor();
    // A position that a fit would not produce, so a change to it can be seen.
    anchor.glMoveTo(1.0, 2.0, 3.0);
    sprite.fitToView(&widget, nullptr);
    sprite.fitToView(nullptr, &scene);
    zt_Window empty(0, 0, 0, 0, "empty");
    sprite.fitToView(&empty, &scene);
    EXPECT_EQ(anchor.getParent(), nullptr);
    expectPosition(anchor.getPosition(), 1.0, 2.0, 3.0);
    // The scale mode is still off, so no scale has been set, not even one of 1.
    EXPECT_FALSE(anchor.getScaleMode());
    EXPECT_TRUE(pendingReports().empty());
}

// With near at 0 the growth of the bounds, d / near, has no value. Unlike the refusals above, the
// anchor is still hung under the camera here; its position and scale stay as they were.
TEST_F(SpriteFit, AFrustumWithoutNearPlaneMovesAndScalesNothing) {
    zt_Frustum flat(-1.0, 1.0, -1.0, 1.0, 0.0, 100.0);
    scene.setProjection(&flat);
    sprite.getAnchor().glMoveTo(1.0, 2.0, 3.0);
    sprite.fitToView(&widget, &scene);
    EXPECT_EQ(sprite.getAnchor().getParent(), &camera);
    expectPosition(sprite.getAnchor().getPosition(), 1.0, 2.0, 3.0);
    EXPECT_FALSE(sprite.getAnchor().getScaleMode());
}

// ---- pictures -------------------------------------------------------------------------------

TEST_F(SpritePicture, LoadedPictureSizesTheRectangleAndShowsItWhole) {
    EXPECT_TRUE(sprite.loadImage(picture(64, 32)));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 64.0f);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), 32.0f);
    // The texture holds two corners: 0 is the bottom left and 1 the top right of the part shown,
    // so (0, 0) and (1, 1) take in the whole picture.
    expectCoord(sprite.getTexture().getTextureCoord(0), 0.0, 0.0);
    expectCoord(sprite.getTexture().getTextureCoord(1), 1.0, 1.0);
    ASSERT_NE(sprite.getTexture().getImage(), nullptr);
    EXPECT_EQ(sprite.getTexture().getImage()->getWidth(), 64);

    // A negative extent takes the picture's; a given one is kept.
    EXPECT_TRUE(sprite.setDisplaySize(-1.0, 10.0));
    // The 64 comes from the loaded picture and the 10 from the call, so each extent is settled by
    // itself.
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 64.0f);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), 10.0f);
}

// A sprite reads on its user's behalf: it follows the process-wide pixel budget and reader, and
// its user can raise its own budget or choose its reader through the texture's image.
TEST_F(SpritePicture, ReadsWithTheProcessWideBudgetAndReaderOrItsOwn) {
    const std::string wide = picture(200, 100); // stored as 256 x 128
    // The budget counts the stored size: 256 * 128 = 32768 is over 128 * 128 = 16384, while the
    // picture's own 200 * 100 = 20000 plays no part in the limit set next.
    zt_Image::setDefaultMaxPixels(128 * 128);
    EXPECT_FALSE(sprite.loadImage(wide));
    zt_Image& own = sprite.getTexture().getOwnImage();
    // Exactly the stored size, which shows that a picture may fill its budget.
    own.setMaxPixels(256 * 128);
    EXPECT_TRUE(sprite.loadImage(wide));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 200.0f);
    // A budget of -1 gives up the image's own value and follows the process-wide one again, also
    // when that changes later, as the next lines check.
    own.setMaxPixels(-1);
    EXPECT_EQ(own.getMaxPixels(), 128 * 128);
    zt_Image::setDefaultMaxPixels(0);
    EXPECT_EQ(own.getMaxPixels(), ZT_IMAGE_DEFAULT_MAX_PIXELS);
    EXPECT_TRUE(sprite.loadImage(wide));

    // A grey PNG with alpha is not a classic layout; the full reader takes it.
    const std::string grey = (folder / "grey_alpha.png").string();
    // Grey runs from 0 to 160 across the nine columns, and alpha is 128 throughout, so the value
    // read back below can't be mistaken for full opacity.
    ASSERT_TRUE(zt_fixture::writePng(
        grey, zt_fixture::samplePicture(9, 8, zt_fixture::PNG_TYPE_GREY_ALPHA, 8, [](int x, int) {
            return std::vector<int>{x * 20, 128};
        })));
    EXPECT_FALSE(sprite.loadImage(grey));
    zt_Image::setDefaultReader(IMAGE_READER_FULL);
    EXPECT_TRUE(sprite.loadImage(grey));
    EXPECT_EQ(own.getA(3, 3), 128);
    // Back to the basic default, so that the next load can succeed only through the image's own
    // choice of reader.
    zt_Image::setDefaultReader(IMAGE_READER_BASIC);
    own.setReader(IMAGE_READER_FULL);
    EXPECT_TRUE(sprite.loadImage(grey));
    // Drops that choice; with the basic default in force, the same file is refused again.
    own.setReader(IMAGE_READER_DEFAULT);
    EXPECT_FALSE(sprite.loadImage(grey));
    clearReports();
}

// loadImage takes PNG alone, while loadPicture also takes this run-length coded BMP. After a
// failed load the rectangle keeps the size set before it.
TEST_F(SpritePicture, LoadPictureTakesAnyFormatAndSizesTheRectangle) {
    const std::string bmp = (folder / "cell.bmp").string();
    // The palette has one colour, 0x102030, and each pixel is index 0, so the red read back below
    // is 0x10.
    const zt_fixture::Bytes file =
        zt_fixture::encodeBmp(zt_fixture::BmpPicture{28,
                                                     38,
                                                     8,
                                                     zt_fixture::BMP_CODING_RLE8,
                                                     zt_fixture::BMP_INFO_HEADER,
                                                     {},
                                                     {0x102030},
                                                     [](int, int) { return 0u; }});
    ASSERT_TRUE(zt_fixture::writeFile(bmp, file));
    EXPECT_FALSE(sprite.loadImage(bmp));
    EXPECT_TRUE(sprite.loadPicture(bmp));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 28.0f);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), 38.0f);
    EXPECT_EQ(sprite.getTexture().getImage()->getR(5, 5), 0x10);
    // Differs from the picture's 28 x 38, so the check after the failed load can tell a kept
    // rectangle from one set again from the old picture.
    sprite.setDisplaySize(10.0, 20.0);
    EXPECT_FALSE(sprite.loadPicture((folder / "missing.bmp").string()));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 10.0f);
}

// The rectangle may change only after a picture has been read, so a failed load leaves a size the
// caller chose.
TEST_F(SpritePicture, MissingPictureFailsAndKeepsTheRectangle) {
    sprite.setDisplaySize(10.0, 20.0);
    EXPECT_FALSE(sprite.loadImage((folder / "missing.png").string()));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 10.0f);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), 20.0f);
}

// A negative extent asks for the picture's, and without a picture the call fails as a whole. The
// second call shows this: its valid width of 5 is not taken, and the rectangle keeps the width of
// 2 it had from the start.
TEST_F(SpritePicture, DisplaySizeFromAMissingImageFails) {
    EXPECT_FALSE(sprite.setDisplaySize(-1.0, 5.0));
    EXPECT_FALSE(sprite.setDisplaySize(5.0, -1.0));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 2.0f);
    // With both extents given, no picture is needed.
    EXPECT_TRUE(sprite.setDisplaySize(28.0, 38.0));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), 38.0f);
}

// The area is given in pixels from the top left, but t runs from the bottom up: s0 = x / width, s1
// = (x + w) / width, t0 = 1 - (y + h) / height and t1 = 1 - y / height. For 38 rows at the top of
// 64, t0 = 1 - 38 / 64 = 26 / 64 and t1 = 1.
TEST_F(SpritePicture, ImageAreaShowsOneCellAtItsPixelSize) {
    struct Case {
        int width, height;
        double x, y, w, h;
        double s0, t0, s1, t1;
    };
    const Case cases[] = {
        // The game's glyph cell on a 280 x 38 sheet: columns 56 .. 83, all 38 rows.
        {280, 38, 56, 0, 28, 38, 0.2, 0.0, 0.3, 1.0},
        // On a 256 x 64 sheet the cell is the top 38 rows: t from 26 / 64 up to 1.
        {256, 64, 56, 0, 28, 38, 56.0 / 256.0, 26.0 / 64.0, 84.0 / 256.0, 1.0},
        // A negative width mirrors the cell; the rectangle keeps its size.
        {256, 64, 84, 0, -28, 38, 84.0 / 256.0, 26.0 / 64.0, 56.0 / 256.0, 1.0},
        // The bottom-right 16 x 8 block.
        {256, 64, 240, 56, 16, 8, 240.0 / 256.0, 0.0, 1.0, 8.0 / 64.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x);
        // A new sprite for each case, so that no coordinates or rectangle carry over from the one
        // before.
        ztut_SpriteModel cell;
        ASSERT_TRUE(cell.loadImage(picture(c.width, c.height)));
        EXPECT_TRUE(cell.setImageArea(c.x, c.y, c.w, c.h));
        expectCoord(cell.getTexture().getTextureCoord(0), c.s0, c.t0);
        expectCoord(cell.getTexture().getTextureCoord(1), c.s1, c.t1);
        // Mirroring shows in the order of s0 and s1, so the rectangle takes the width without its
        // sign.
        EXPECT_FLOAT_EQ(cell.getTexture().getRectWidth(), float(std::fabs(c.w)));
        EXPECT_FLOAT_EQ(cell.getTexture().getRectHeight(), float(c.h));
    }
    // Coordinates are relative to the picture, not to its power-of-two storage.
    ztut_SpriteModel sheet;
    // Stored as 512 x 64, yet the cell at column 56 starts at s = 56 / 280 = 0.2 and not at 56 /
    // 512.
    ASSERT_TRUE(sheet.loadImage(picture(280, 38)));
    EXPECT_EQ(sheet.getTexture().getBufWidth(), 512);
    EXPECT_EQ(sheet.getTexture().getBufHeight(), 64);
    EXPECT_TRUE(pendingReports().empty());
}

// Separates two kinds of refusal. An area or picture under 8 pixels along a side is turned down
// without a report, and an area that leaves the picture is reported by the texture. In both kinds
// the sprite keeps what it showed.
TEST_F(SpritePicture, ImageAreaRefusesSmallAreasSmallPicturesAndAreasOutside) {
    EXPECT_FALSE(sprite.setImageArea(0, 0, 28, 38)) << "no picture";
    ASSERT_TRUE(sprite.loadImage(picture(256, 64)));
    EXPECT_FALSE(sprite.setImageArea(0, 0, 4, 4));
    EXPECT_FALSE(sprite.setImageArea(0, 0, 28, 7.5));
    // The limit applies to the width without its sign, so a mirrored cell of 7 columns is too
    // small as well.
    EXPECT_FALSE(sprite.setImageArea(0, 0, -7, 38));
    EXPECT_TRUE(pendingReports().empty());

    // Past the right edge: the texture reports code 2, and nothing of the sprite changes.
    EXPECT_FALSE(sprite.setImageArea(240, 0, 28, 38));
    // 240 + 28 = 268 is past the width of 256. The assertion guards the index into the queue on
    // the next line.
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].code, 2);
    expectCoord(sprite.getTexture().getTextureCoord(0), 0.0, 0.0);
    expectCoord(sprite.getTexture().getTextureCoord(1), 1.0, 1.0);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 256.0f);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), 64.0f);

    ztut_SpriteModel tiny;
    // The area of 8 x 8 would be large enough, but the picture has just 7 rows.
    ASSERT_TRUE(tiny.loadImage(picture(64, 7)));
    EXPECT_FALSE(tiny.setImageArea(0, 0, 8, 8));
    EXPECT_FLOAT_EQ(tiny.getTexture().getRectHeight(), 7.0f);
}

// ---- text -----------------------------------------------------------------------------------

namespace {

// The game's four writes as Shift_JIS bytes.
const char* const FIRST_WRITE =
    "\x82\xe0\x82\xb6\x82\xe0\x82\xb6\x82\xbe\x81\x5b\n"; // もじもじだー
const char* const SECOND_WRITE = "\x92\xc7\x89\xc1\x82\xb7\x82\xe9\x82\xbc\x81\x5b"; // 追加するぞー
const char* const SCORE_FORMAT = "\x83\x58\x83\x52\x83\x41: %d \n"; // スコア: %d
const char* const PI_FORMAT = "\x89\x7e\x8e\xfc\x97\xa6: %f";       // 円周率: %f

// Gives the text as UTF-16 units, to be compared with u"" literals. A character outside the basic
// plane takes up two of them.
std::u16string codesOf(const zt_UniStr& text) {
    std::u16string out;
    for (int32_t c : text.getCodes())
        out.push_back(char16_t(c));
    return out;
}

// Declared apart from its definition because GCC does not accept the attribute on a definition. It
// lets the compiler check the arguments against the format, as it does for printf.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Builds the string that the game's formatted writes would pass. vsnprintf cuts at 1023 bytes and
// ends the buffer with a zero, so a longer result would be shortened and not overrun it.
std::string formatted(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// 300 letters of kana and kanji in UTF-8: at 36 pt and 96 dpi a line over 8192 pixels wide.
std::string longUtf8Line() {
    // Strings and not single chars, since each letter takes three bytes in UTF-8. The eight repeat
    // until there are 300.
    const char* const letters[] = {"ス", "コ", "ア", "円", "周", "率", "あ", "い"};
    std::string line;
    for (size_t i = 0; i < 300; ++i)
        line += letters[i % 8];
    return line;
}

// Puts the image budget back after each test, because the write tests lower it for the whole
// process and a text image lays out within it.
class SpriteText : public testing::Test {
protected:
    void SetUp() override {
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
    }
    void TearDown() override {
        zt_Image::setDefaultMaxPixels(ZT_IMAGE_DEFAULT_MAX_PIXELS);
        clearReports();
        setReportMode(REPORT_OFF);
    }
    ztut_SpriteModel sprite;
};

} // namespace

TEST_F(SpriteText, FontSetsTheTextLookAndShowsTheTextImage) {
    const std::string resolved = zt_platform::resolveFontPath(GAME_FONT);
    // Checked before the font is loaded, so a machine without a suitable font fails here with the
    // path in the message and not later in a text check.
    ASSERT_TRUE(fs::is_regular_file(resolved)) << resolved;
#ifdef _WIN32
    // Windows has the game's font, or its stand-in, in one of the system's own font folders.
    const std::string folder = resolved.substr(0, resolved.find_last_of('\\') + 1);
    const std::vector<std::string> folders = zt_platform::fontFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), folder), folders.end()) << resolved;
#else
    // Asks fontconfig's own command-line tool, so the expected path does not depend on the
    // resolver being tested.
    ASSERT_EQ(resolved, zt_game_test::run(GAME_FONT_MATCH));
#endif
    ASSERT_TRUE(sprite.loadFont(GAME_FONT));
    EXPECT_TRUE(sprite.isFontReady());
    zt_TextImage& image = sprite.getTextImage();
    // Nothing has been set on the text image before this, so these values are the ones a sprite's
    // font load leaves: white text on half-transparent black, centred.
    EXPECT_EQ(image.getResolution(), 96);
    EXPECT_EQ(image.getPointSize(), 18);
    EXPECT_FLOAT_EQ(image.getTextColor().getR(), 1.0f);
    EXPECT_FLOAT_EQ(image.getTextColor().getA(), 1.0f);
    EXPECT_FLOAT_EQ(image.getBackgroundColor().getR(), 0.0f);
    EXPECT_FLOAT_EQ(image.getBackgroundColor().getA(), 0.5f);
    EXPECT_EQ(image.getAlignment(), ALIGN_CENTER);
    EXPECT_EQ(sprite.getTexture().getImage(), &image);
    // No text yet: an empty image and an empty rectangle.
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 0.0f);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), 0.0f);
}

// Plays the sequence of two appended writes, one that clears first and one appended to that. The
// line breaks inside the strings make the lines: the first and third writes end in one, so the
// second and fourth start a new line.
TEST_F(SpriteText, TheGamesFourWritesLeaveTwoLines) {
    ASSERT_TRUE(sprite.loadFont(GAME_FONT));
    sprite.getTextImage().setPointSize(36);
    sprite.writeText(FIRST_WRITE, TEXT_CODE_SJIS);
    sprite.writeText(SECOND_WRITE, TEXT_CODE_SJIS);
    EXPECT_EQ(codesOf(sprite.getText()), u"\u3082\u3058\u3082\u3058\u3060\u30fc\n"
                                         u"\u8ffd\u52a0\u3059\u308b\u305e\u30fc");
    EXPECT_EQ(sprite.getTextImage().getLineCount(), 2);
    sprite.writeText(formatted(SCORE_FORMAT, 256), true, TEXT_CODE_SJIS);
    sprite.writeText(formatted(PI_FORMAT, 3.14), TEXT_CODE_SJIS);

    EXPECT_EQ(codesOf(sprite.getText()), u"\u30b9\u30b3\u30a2: 256 \n\u5186\u5468\u7387: 3.140000");
    const zt_TextImage& image = sprite.getTextImage();
    EXPECT_EQ(image.getLineCount(), 2);
    // The break is not counted: three kana, a colon, a space, 256 and a space make 9. The second
    // line has three kanji, a colon, a space and the eight characters of 3.140000, which is 13.
    EXPECT_EQ(image.getLineCharCount(0), 9);
    EXPECT_EQ(image.getLineCharCount(1), 13);
    EXPECT_GT(image.getWidth(), 0);
    EXPECT_GT(image.getHeight(), 0);
    EXPECT_EQ(sprite.getTexture().getImage(), &image);
    // The rectangle follows the text image's size, so after a fit the text is shown pixel for
    // pixel.
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), float(image.getWidth()));
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectHeight(), float(image.getHeight()));
    EXPECT_TRUE(pendingReports().empty());
}

// Without clearFirst a write goes on after the text that is there; with it the text, the line
// count and the rectangle start again from the new string.
TEST_F(SpriteText, AppendedLinesStackAndClearingStartsAfresh) {
    ASSERT_TRUE(sprite.loadFont(GAME_FONT));
    sprite.writeText("a\n", TEXT_CODE_SJIS);
    sprite.writeText("b", false, TEXT_CODE_SJIS);
    const zt_TextImage& image = sprite.getTextImage();
    ASSERT_EQ(image.getLineCount(), 2);
    // The boxes' y grows downwards, so the first line has the smaller value.
    EXPECT_LT(image.getLineBox(0).y, image.getLineBox(1).y) << "a above b";
    const float twoLines = sprite.getTexture().getRectHeight();

    sprite.writeText("c", true, TEXT_CODE_SJIS);
    EXPECT_EQ(codesOf(sprite.getText()), u"c");
    EXPECT_EQ(image.getLineCount(), 1);
    EXPECT_LT(sprite.getTexture().getRectHeight(), twoLines);

    // UTF-16LE text replaces what was written, without clearFirst.
    sprite.writeText(std::string("d\0", 2), TEXT_CODE_UTF16LE);
    // The string is given with its length of 2 because the second byte of the UTF-16LE letter is
    // zero. Had the text been appended, this would read "cd".
    EXPECT_EQ(codesOf(sprite.getText()), u"d");
}

// A write without a font is dropped and not kept for later, so the text is still empty after it
// and no image is bound.
TEST_F(SpriteText, WritesWithoutALoadedFontAreIgnored) {
    sprite.writeText(FIRST_WRITE, TEXT_CODE_SJIS);
    sprite.writeText(SECOND_WRITE, true, TEXT_CODE_SJIS);
    EXPECT_EQ(sprite.getText().getCodeCount(), 0);
    EXPECT_EQ(sprite.getTexture().getImage(), nullptr);

    // A relative path is not looked up among the installed fonts.
    EXPECT_FALSE(sprite.loadFont("fonts/no_such_font.ttf"));
    EXPECT_FALSE(sprite.isFontReady());
    sprite.writeText(FIRST_WRITE, TEXT_CODE_SJIS);
    EXPECT_EQ(sprite.getText().getCodeCount(), 0);

    // A failed load after a good one drops the font too.
    ASSERT_TRUE(sprite.loadFont(GAME_FONT));
    sprite.writeText("a", TEXT_CODE_SJIS);
    EXPECT_FALSE(sprite.loadFont("fonts/no_such_font.ttf"));
    sprite.writeText("b", TEXT_CODE_SJIS);
    // The failed load takes away the font but not the text: the earlier "a" stays, and "b" is
    // dropped as if no font had ever been loaded.
    EXPECT_EQ(codesOf(sprite.getText()), u"a");
    EXPECT_EQ(sprite.getTextImage().getCharCount(), 1);
}

// Mixes kana, ASCII and a kanji outside the basic plane. The backslash and tilde are there because
// they have to come through UTF-8 unchanged.
TEST_F(SpriteText, Utf8TextIsWrittenAsItsCharacters) {
    ASSERT_TRUE(sprite.loadFont(GAME_FONT));
    EXPECT_TRUE(sprite.writeText("スコア: 256 \\~\n", TEXT_CODE_UTF8));
    EXPECT_TRUE(sprite.writeText("𠮟る", TEXT_CODE_UTF8));
    EXPECT_EQ(codesOf(sprite.getText()), u"スコア: 256 \\~\n𠮟る");
    // The line break is not counted, which leaves 11.
    EXPECT_EQ(sprite.getTextImage().getLineCharCount(0), 11);
    // The first character is a surrogate pair, so the line holds three UTF-16 units but counts as
    // 2 characters.
    EXPECT_EQ(sprite.getTextImage().getLineCharCount(1), 2);
    EXPECT_TRUE(pendingReports().empty());
}

// A write takes effect as a whole or not at all. The test refuses one for lack of a font, one that
// appends and one that clears first, and after the last two it checks that the earlier text is
// still there and can be added to.
TEST_F(SpriteText, AWriteTheTextImageCannotTakeFailsAndKeepsTheTextShown) {
    EXPECT_FALSE(sprite.writeText("a", TEXT_CODE_UTF8)) << "no font";
    EXPECT_TRUE(pendingReports().empty());
    ASSERT_TRUE(sprite.loadFont(GAME_FONT));
    ASSERT_TRUE(sprite.writeText("a", TEXT_CODE_UTF8));
    // Kept to show that the refused write below leaves the rectangle alone as well.
    const float width = sprite.getTexture().getRectWidth();
    // Sprites lay out within the text images' process-wide budget: one storage of 64 x 64.
    zt_Image::setDefaultMaxPixels(64 * 64);
    EXPECT_FALSE(sprite.writeText(" and a line far wider than 64 pixels", TEXT_CODE_UTF8));
    // One refused write files one report; the assertion also guards the indexing below.
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].className, "zt_TextImage");
    EXPECT_EQ(pendingReports()[0].code, 3);
    clearReports();
    EXPECT_EQ(codesOf(sprite.getText()), u"a") << "the text shown";
    EXPECT_EQ(sprite.getTextImage().getCharCount(), 1);
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), width);
    EXPECT_TRUE(sprite.writeText("b", TEXT_CODE_UTF8)) << "the next write is not refused";
    EXPECT_EQ(codesOf(sprite.getText()), u"ab");
    EXPECT_FALSE(sprite.writeText(longUtf8Line(), true, TEXT_CODE_UTF8));
    clearReports();
    // Had the clearing been done before the layout was tried, the text would be empty here.
    EXPECT_EQ(codesOf(sprite.getText()), u"ab") << "clearing is part of the refused write";

    // With the usual budget back, the line that was just refused is accepted, so the refusal came
    // from the limit and not from the text.
    zt_Image::setDefaultMaxPixels(ZT_IMAGE_DEFAULT_MAX_PIXELS);
    sprite.getTextImage().setPointSize(36);
    EXPECT_TRUE(sprite.writeText(longUtf8Line(), true, TEXT_CODE_UTF8));
    EXPECT_GT(sprite.getTexture().getRectWidth(), 8192.0f);
}

// The sprite has one texture, which shows either its picture or its text image. A load binds the
// picture and a write binds the text image, and the rectangle takes the size of whichever came
// last.
TEST_F(SpriteText, WhicheverWasBoundLastIsShown) {
    // This fixture has no picture folder of its own, so the test makes one next to those of the
    // picture tests.
    const fs::path folder = fs::path(ZT_BINARY_DIR) / "test_fixtures" / "sprite" / "last_bound";
    fs::create_directories(folder);
    const std::string path = (folder / "picture.png").string();
    writePng(path, 64, 32);
    ASSERT_TRUE(sprite.loadFont(GAME_FONT));
    sprite.writeText("a", TEXT_CODE_SJIS);
    ASSERT_TRUE(sprite.loadImage(path));
    EXPECT_NE(sprite.getTexture().getImage(), &sprite.getTextImage());
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), 64.0f);
    // Binds the text image again without a new font load: the font outlasts the picture.
    sprite.writeText("b", TEXT_CODE_SJIS);
    EXPECT_EQ(sprite.getTexture().getImage(), &sprite.getTextImage());
    EXPECT_FLOAT_EQ(sprite.getTexture().getRectWidth(), float(sprite.getTextImage().getWidth()));
}

// ---- the game window's overlay --------------------------------------------------------------

namespace {

// These tests make a real game window, so the fixture checks for a display first.
class SpriteOverlay : public testing::Test {
protected:
    void SetUp() override { ZT_NEED_DISPLAY(); }
};

} // namespace

// Adding an overlay fits it at once to the camera and size the game has at that moment. The sprite
// is moved only afterwards and still lands on its pixel, because the fit works on the anchor and
// not on the sprite.
TEST_F(SpriteOverlay, GameWindowFitsToTheCurrentCameraAndSizeThenOverlays) {
    ztut_GameWindow game;
    game.setSize(800, 600);
    zt_Model camera;
    camera.glMoveTo(0.0, 30.0, 60.0);
    camera.glFocus(0.0, 0.0, 0.0);
    game.setCamera(&camera);
    ztut_SpriteModel picture;
    game.addOverlayModel(&picture);
    picture.glMoveTo(50.0, 50.0, 0.0);

    ASSERT_EQ(game.getScene().getOverlayList().size(), 1u);
    EXPECT_EQ(game.getScene().getOverlayList()[0], &picture);
    // An overlay goes into a list of its own and must not turn up among the scene's ordinary
    // models.
    EXPECT_TRUE(game.getScene().getModelList().empty());
    EXPECT_EQ(picture.getAnchor().getParent(), &camera);
    const double s = TAN20 * 4.0 / 600.0;
    expectAnchorScale(picture.getAnchor(), s, s);
    const Pixel p =
        projectPerspective(inCameraFrame(picture, camera, 0.0, 0.0), 40.0 * PI / 180.0, 800, 600);
    EXPECT_NEAR(p.x, 50.0, 1e-6);
    EXPECT_NEAR(p.y, 50.0, 1e-6);
    // A null model is ignored and adds no entry.
    game.addOverlayModel(nullptr);
    EXPECT_EQ(game.getScene().getOverlayList().size(), 1u);
}

// Takes an over-long line through layout, overlay and upload in a running window. Reaching the
// texture takes drawn frames, so the test pumps updates until the image has a texture name.
TEST_F(SpriteOverlay, ALineWiderThan8192PixelsIsDrawnAsOneTexture) {
    ztut_GameWindow game;
    game.setSize(800, 600);
    ASSERT_TRUE(game.open()) << game.openFailure();
    ztut_SpriteModel text;
    ASSERT_TRUE(text.loadFont(GAME_FONT));
    text.getTextImage().setPointSize(36);
    const zt_TextImage& image = text.getTextImage();
    // The window told the image layer its GL's largest texture, which the line needs.
    const bool fits = zt_Image::getMaxTextureSide() >= 16384;
    // 36 pt at 96 dpi is 48 pixels, so 300 letters of about that width come to some 14400 and need
    // storage 16384 wide. Where GL holds less, the write has to fail, and the rest is skipped.
    ASSERT_EQ(text.writeText(longUtf8Line(), TEXT_CODE_UTF8), fits);
    if (!fits) GTEST_SKIP() << "this GL holds textures of " << zt_Image::getMaxTextureSide();
    EXPECT_GT(image.getWidth(), 8192);
    game.addOverlayModel(&text);
    bool open = true;
    // The wait also ends when the window closes, so that it can't run on without frames; the
    // assertion after it tells the two endings apart.
    EXPECT_TRUE(zt_test::waitForFrame([&] { return !open || image.getTexName() != 0; },
                                      [&] { open = game.update(); }));
    ASSERT_TRUE(open);
    EXPECT_FALSE(zt_TextureDraw::isRefused(image));
    EXPECT_FALSE(image.getUpdate()) << "uploaded whole";
}

// The fit made on adding is not repeated by setSize. The scale is therefore that of the height the
// window had before, 512 rows, and not 4 / 600 of the new one. With no camera set, the anchor
// hangs under the default camera.
TEST_F(SpriteOverlay, ASpriteAddedBeforeSetSizeKeepsItsScale) {
    ztut_GameWindow game;
    ztut_SpriteModel early;
    game.addOverlayModel(&early);
    game.setSize(800, 600);
    EXPECT_EQ(early.getAnchor().getParent(), &game.getDefaultCamera());
    const double s = TAN20 * 4.0 / 512.0;
    expectAnchorScale(early.getAnchor(), s, s);
}
