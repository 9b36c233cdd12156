#include <zt/app/GameWindow.h>

#include <zt/scene/Light.h>
#include <zt/util/GuideSet.h>

#include "support/DisplayPolicy.h"
#include "support/Expect.h"
#include "support/FrameWait.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using zt_test::expectColor;
using zt_test::expectVector;

class GameWindowTest : public testing::Test {
protected:
    void SetUp() override { ZT_NEED_DISPLAY(); }
};

void wakeUp(void*) {}

} // namespace

TEST_F(GameWindowTest, ConstructionBuildsHiddenWindowsInTheProgramFolder) {
    ztut_GameWindow game;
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
    EXPECT_EQ(game.widget().recordedWidth(), 320);
    EXPECT_EQ(game.widget().recordedHeight(), 240);
    EXPECT_EQ(game.widget().w(), 320);
    ASSERT_TRUE(game.open()) << game.openFailure();
    EXPECT_EQ(game.openFailure(), "");
    // The context is made by open(), before the first frame.
    EXPECT_NE(game.widget().context(), nullptr);
    EXPECT_TRUE(game.window().shown());
    EXPECT_TRUE(game.widget().shown());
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
    other.end();
    other.show();
    game.window().hide();
    // The pass blocks for one event; a timer gives it one.
    Fl::add_timeout(0.05, wakeUp);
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

    ASSERT_EQ(scene.getLightList().size(), 1u);
    const zt_Model* lamp = scene.getLightList().front();
    const auto* light = dynamic_cast<const zt_Light*>(lamp->getShape());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getLightType(), LIGHT_PARALLEL);
    // MatWhite with ambient and diffuse raised to full white.
    const zt_Material* m = lamp->getInheritedMaterial();
    expectColor(m->getAmbient(), 1, 1, 1);
    expectColor(m->getDiffuse(), 1, 1, 1);
    expectColor(m->getSpecular(), 0.1f, 0.1f, 0.1f);
    expectVector(lamp->getGlobalPosition(), 0, 0, 0);
    const double k = 1 / std::sqrt(3.0);
    expectVector(lamp->getGlobalVec(), -k, -k, -k);

    zt_Model* camera = game.getCamera();
    EXPECT_EQ(camera, &game.getDefaultCamera());
    EXPECT_EQ(scene.getCamera(), camera);
    expectVector(camera->getGlobalPosition(), 0, 0, 100);
    expectVector(camera->getGlobalVec(), 0, 0, -1);
    expectVector(camera->getGlobalUpvec(), 0, 1, 0);
}

TEST_F(GameWindowTest, ModelsCameraAndBackgroundGoToTheScene) {
    ztut_GameWindow game;
    zt_Model ball, follower;
    game.addModel(&ball);
    EXPECT_EQ(game.getScene().getModelList(), std::vector<zt_Model*>{&ball});
    game.setCamera(&follower);
    EXPECT_EQ(game.getCamera(), &follower);
    EXPECT_EQ(game.getScene().getCamera(), &follower);
    // Null returns to the game window's own camera, not the scene's fallback at the origin.
    game.setCamera(nullptr);
    EXPECT_EQ(game.getCamera(), &game.getDefaultCamera());
    EXPECT_EQ(game.getScene().getCamera(), &game.getDefaultCamera());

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
    game.showGuides(15);
    const std::vector<zt_Model*> shown = {&guides.getAxisModel(0), &guides.getAxisModel(1),
                                          &guides.getAxisModel(2),
                                          &guides.getGridModel(GUIDE_GRID_XZ)};
    EXPECT_EQ(game.getScene().getModelList(), shown);
    EXPECT_EQ(game.getScene().getLightList().size(), 1u) << "the default light stays alone";
    game.showGuides(0);
    EXPECT_EQ(game.getScene().getModelList(), shown);
}
