// The debug GL check: a frame of the game's scene leaves GL without an error, and in builds with
// the check an error raised during a frame is reported with the pass that raised it.
#include <zt/render/GraphicsEngine.h>

#include "support/PngFixtures.h"
#include "support/RenderWindow.h"
#include <zt/app/GameWindow.h>
#include <zt/app/SpriteModel.h>
#include <zt/base/ErrorService.h>
#include <zt/scene/Model.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>
#include <zt/text/StrConverter.h>
#include <zt/util/CubicModel.h>

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shared by the game window and the window drawn into, so that overlays placed from the edges land
// where the game puts them.
constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;
const char* const GAME_FONT = "C:/WINDOWS/Fonts/Meiryo.ttc";

// Queues reports for the test and hands back those of the engine's GL check.
class GLReports : public testing::Test {
protected:
    // The report mode and queue are global. Clearing after the mode is set keeps reports left by
    // earlier tests out of this one, and TearDown does the same for those that follow.
    void SetUp() override {
        ZT_NEED_DISPLAY();
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
    }

    // Copies before clearing, because the pending reports are gone afterwards. Each call thus
    // returns only what has been reported since the last one.
    static std::vector<zt_Report> takeReports() {
        std::vector<zt_Report> reports(pendingReports().begin(), pendingReports().end());
        clearReports();
        return reports;
    }
};

// The game's scene as the game builds it: the game window's light, guides and background, the
// sphere, the ground and ten blocks, the camera hung on the sphere, and the three sprites over
// them (a picture, one cell of a font sheet, two lines of Japanese text).
struct GameScene {
    // The window is handed the addresses of the other members, so a scene has to stay where it was
    // built and must not be copied.
    ztut_GameWindow window;
    ztut_SphereModel sphere;
    ztut_BlockModel ground;
    ztut_BlockModel blocks[10];
    zt_Model camera;
    ztut_SpriteModel picture;
    ztut_SpriteModel glyph;
    ztut_SpriteModel text;

    // The folder has to exist already, as the picture is written into it. The checks are EXPECTs
    // because gtest's ASSERT macros return from the function, which a constructor does not allow.
    explicit GameScene(const fs::path& folder) {
        window.setSize(WIDTH, HEIGHT);
        window.setBackgroundColor(0.3, 0.6, 0.8);
        window.showGuides(15);
        sphere.setSphere(4, 10.0);
        sphere.setMaterial(MatAmber);
        window.addModel(&sphere);
        ground.setSize(1000, 1, 1000);
        ground.glMoveTo(0, -0.5, 0);
        ground.setMaterial(MatBrown);
        window.addModel(&ground);
        for (int i = 0; i < 10; ++i) {
            blocks[i].setSize(30, 60, 30);
            // The blocks stand 60 apart from x = -100 to 440 and are 30 wide, which leaves gaps of
            // 30.
            blocks[i].glMoveTo(60.0 * i - 100.0, 0, -50);
            blocks[i].setMaterial(MatGreen);
            window.addModel(&blocks[i]);
        }
        window.setCamera(&camera);
        camera.glMoveTo(0, 100, 400);
        camera.glFocus(0, 0, 0);
        camera.setParent(&sphere, false);

        const std::string png = (folder / "picture.png").string();
        // The left 48 columns are opaque and the right 48 fully transparent, so the sprites draw
        // both kinds of pixel. The largest colour values, 95 * 2 = 190 and 63 * 3 = 189, still fit
        // a byte.
        EXPECT_TRUE(zt_image_test::writeRgbaPng(png, 96, 64, [](int x, int y) {
            return zt_image_test::Rgba{uint8_t(x * 2), uint8_t(y * 3), 90,
                                       uint8_t(x < 48 ? 255 : 0)};
        }));
        EXPECT_TRUE(picture.loadImage(png));
        window.addOverlayModel(&picture);
        picture.glMoveTo(50, 50, 0);
        picture.setScale(2.0);
        EXPECT_TRUE(glyph.loadImage(png));
        glyph.setImageArea(28, 0, 28, 38);
        glyph.placeTopLeft(-WIDTH / 2.0, HEIGHT / 2.0);
        window.addOverlayModel(&glyph);
        EXPECT_TRUE(text.loadFont(GAME_FONT));
        text.getTextImage().setPointSize(36);
        // The literal is split before the A because A is a hexadecimal digit: joined, the escape
        // would read on as \x83A, which is too large for a char.
        text.writeText("\x83X\x83R\x83"
                       "A: 256 \n",
                       TEXT_CODE_SJIS);
        text.writeText("\x89~\x8e\xfc\x97\xa6: 3.140000", TEXT_CODE_SJIS);
        text.glTranslate(100, 0, 0);
        window.addOverlayModel(&text);
    }
};

// Raises GL_INVALID_ENUM from its draw hook.
class FaultyModel : public zt_Model {
public:
    using zt_Model::zt_Model;

protected:
    // GL ignores a call with an invalid enum apart from recording the error, so the rest of the
    // frame draws as usual.
    void beforeDraw() override { glEnable(GLenum(0x7fff)); }
};

} // namespace

TEST_F(GLReports, AFrameOfTheGamesSceneLeavesNoGLError) {
    const fs::path folder = fs::path(ZT_BINARY_DIR) / "test_fixtures" / "gl_check";
    fs::remove_all(folder);
    fs::create_directories(folder);
    GameScene game(folder);
    RenderWindow window(WIDTH, HEIGHT);
    window.widget().setScene(&game.window.getScene());
    // In each mode the first frame's error is not read here. GL keeps an error until it is asked
    // for, so the glGetError after the second frame covers both; where the engine's own check has
    // read it first, it turns up among the reports instead.
    for (bool arrays : {true, false}) {
        window.engine().setArrayMode(arrays);
        GLenum error = GL_NO_ERROR;
        ASSERT_TRUE(window.drawFrame());
        ASSERT_TRUE(window.drawFrame([&] { error = glGetError(); }));
        EXPECT_EQ(error, GLenum(GL_NO_ERROR)) << (arrays ? "array mode" : "immediate mode");
        for (const zt_Report& report : takeReports())
            ADD_FAILURE() << report.text();
    }
}

TEST_F(GLReports, AnErrorIsReportedWithThePassThatRaisedIt) {
    if (!zt_GraphicsEngine::isGLCheckOn()) GTEST_SKIP() << "built without the GL check";
    zt_Scene scene;
    zt_IndexFaceSet box;
    box.generateBlock(10.0, 10.0, 10.0);
    FaultyModel faulty(&box);
    faulty.glMoveTo(0.0, 0.0, -50.0);
    RenderWindow window(64, 64);
    window.widget().setScene(&scene);
    // Draws the empty scene once, so that an error from setting up GL would stop the test here and
    // not be counted in the first case.
    ASSERT_TRUE(window.drawFrame());
    ASSERT_TRUE(takeReports().empty());

    struct Case {
        const char* where;
        bool inModels;
        bool inOverlays;
        bool afterFrame;
        const char* method;
        int code;
    };
    // A hook's error is reported under the pass that ran it, with code 1. One raised between
    // frames belongs to no pass, so the next draw reports it under its own name with code 2.
    const Case cases[] = {
        {"model's hook", true, false, false, "drawModels", 1},
        {"overlay's hook", false, true, false, "drawOverlays", 1},
        {"between frames", false, false, true, "draw", 2},
    };
    for (const Case& c : cases) {
        if (c.inModels) scene.addModel(&faulty);
        if (c.inOverlays) scene.addOverlayModel(&faulty);
        // The callback runs after the frame's drawing, so in the last case its error waits for the
        // extra frame below to find it.
        ASSERT_TRUE(window.drawFrame([&] {
            if (c.afterFrame) glMatrixMode(GLenum(0x7fff));
        }));
        if (c.afterFrame) {
            ASSERT_TRUE(window.drawFrame());
        }
        // Removed from both lists whichever case it was, and before the closing frame, which would
        // otherwise raise the error again.
        scene.removeModel(&faulty);
        scene.removeOverlayModel(&faulty);
        const std::vector<zt_Report> reports = takeReports();
        // Exactly one report: later passes must not repeat the error. The assertion also guards
        // the reads of reports[0].
        ASSERT_EQ(reports.size(), 1u) << c.where;
        EXPECT_EQ(reports[0].className, "zt_GraphicsEngine") << c.where;
        EXPECT_EQ(reports[0].methodName, c.method) << c.where;
        EXPECT_EQ(reports[0].code, c.code) << c.where;
        EXPECT_EQ(reports[0].message, "GL Error: GL_INVALID_ENUM.") << c.where;
        // Each error is read once: the next frame is clean.
        ASSERT_TRUE(window.drawFrame());
        EXPECT_TRUE(takeReports().empty()) << c.where;
    }
}
