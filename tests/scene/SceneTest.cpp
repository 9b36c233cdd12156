/*
 * Checks zt_Scene: its separate lists of models, lights and overlays, the camera with its
 * fallback, the projection it copies, and the background and fog settings. addModel sorts a model
 * by its shape, lights going to the light list. The projection version and fogChanged() tell a
 * reader of the scene that something has to be applied again. The ids come from zt_DisplayLink
 * and, unlike model ids, are reused once released.
 */
#include <zt/scene/Scene.h>

#include <zt/base/ErrorService.h>
#include <zt/scene/Light.h>
#include <zt/shape/Shape.h>

#include "support/Expect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using zt_test::expectColor;

using List = std::vector<zt_Model*>;

// The shapes are declared before the models that point at them, so they are destroyed after them.
// a and b share one shape, c has none, and lamp is the model that counts as a light.
class SceneLists : public testing::Test {
protected:
    zt_Scene scene;
    zt_Shape faces{TYPE_INDEXFACESET};
    zt_Light light{LIGHT_POINT};
    zt_Model a{&faces}, b{&faces}, c;
    zt_Model lamp{&light};
};

} // namespace

TEST_F(SceneLists, AddingAgainMovesAModelToTheEnd) {
    scene.addModel(&a);
    scene.addModel(&b);
    scene.addModel(&c);
    // Adding a again takes it from the front to the end, so a, b, c becomes b, c, a without a
    // second entry. The null that follows is ignored.
    scene.addModel(&a);
    scene.addModel(nullptr);
    EXPECT_EQ(scene.getModelList(), (List{&b, &c, &a}));
    EXPECT_TRUE(scene.getLightList().empty());
    scene.removeModel(&c);
    EXPECT_EQ(scene.getModelList(), (List{&b, &a}));

    scene.addOverlayModel(&a);
    scene.addOverlayModel(&b);
    scene.addOverlayModel(&a);
    EXPECT_EQ(scene.getOverlayList(), (List{&b, &a}));
    // The two kinds of list are separate.
    EXPECT_EQ(scene.getModelList(), (List{&b, &a}));
    scene.removeOverlayModel(&b);
    EXPECT_EQ(scene.getOverlayList(), (List{&a}));
    scene.clearOverlayModels();
    EXPECT_TRUE(scene.getOverlayList().empty());
    EXPECT_EQ(scene.getModelList(), (List{&b, &a}));
}

TEST_F(SceneLists, LightModelsGoOnlyToTheLightListAndNeverToTheOverlays) {
    scene.addModel(&lamp);
    scene.addModel(&a);
    // The second add leaves a single entry, so the light list holds no duplicates either.
    scene.addModel(&lamp);
    EXPECT_EQ(scene.getLightList(), (List{&lamp}));
    EXPECT_EQ(scene.getModelList(), (List{&a}));
    scene.addOverlayModel(&lamp);
    scene.addOverlayModel(nullptr);
    EXPECT_TRUE(scene.getOverlayList().empty());
    // removeModel covers the light list too; there is no separate call for lights.
    scene.removeModel(&lamp);
    EXPECT_TRUE(scene.getLightList().empty());

    scene.addModel(&lamp);
    scene.clearModels();
    EXPECT_TRUE(scene.getLightList().empty());
    EXPECT_TRUE(scene.getModelList().empty());
}

TEST_F(SceneLists, CameraFallsBackToTheOwnedDefault) {
    zt_Model* fallback = scene.getCamera();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, scene.getDefaultCamera());
    EXPECT_EQ(fallback->getShape(), nullptr);
    EXPECT_DOUBLE_EQ(fallback->getPosition().z, 0.0);
    EXPECT_DOUBLE_EQ(fallback->getVec().z, -1.0);
    scene.setCamera(&c);
    EXPECT_EQ(scene.getCamera(), &c);
    // Setting null does not leave the scene without a camera: it brings back the scene's own
    // default, the same object as before.
    scene.setCamera(nullptr);
    EXPECT_EQ(scene.getCamera(), fallback);

    scene.setCamera(&c);
    scene.addModel(&a);
    scene.addModel(&lamp);
    scene.addOverlayModel(&b);
    zt_Ortho box;
    scene.setProjection(&box);
    // Read after setProjection, so that the step of one expected below is due to clearAll alone.
    const int version = scene.getProjectionVersion();
    scene.clearAll();
    EXPECT_EQ(scene.getCamera(), fallback);
    EXPECT_TRUE(scene.getModelList().empty());
    EXPECT_TRUE(scene.getLightList().empty());
    EXPECT_TRUE(scene.getOverlayList().empty());
    EXPECT_EQ(scene.getProjection()->getMode(), PROJ_PERSPECTIVE);
    EXPECT_EQ(scene.getProjectionVersion(), version + 1);
}

TEST(SceneProjection, StartsWithTheDefaultPerspectiveAndCopiesWhatIsSet) {
    zt_Scene scene;
    EXPECT_EQ(scene.getProjectionVersion(), 0);
    const auto* start = dynamic_cast<const zt_Perspective*>(scene.getProjection());
    ASSERT_NE(start, nullptr);
    EXPECT_DOUBLE_EQ(start->getFovy(), 0.6981317007977318);
    EXPECT_DOUBLE_EQ(start->getNear(), 1.0);
    EXPECT_DOUBLE_EQ(start->getFar(), 6000.0);

    zt_Perspective wide(1.2, 2.0, 500.0);
    scene.setProjection(&wide);
    EXPECT_EQ(scene.getProjectionVersion(), 1);
    wide.setFovy(0.3);
    const auto* used = dynamic_cast<const zt_Perspective*>(scene.getProjection());
    ASSERT_NE(used, nullptr);
    EXPECT_NE(used, &wide);
    // wide was changed to 0.3 after it was set, but the scene keeps its own copy with 1.2.
    EXPECT_DOUBLE_EQ(used->getFovy(), 1.2);
    EXPECT_DOUBLE_EQ(used->getNear(), 2.0);
    scene.setProjection(&wide);
    EXPECT_EQ(scene.getProjectionVersion(), 2);
    // used still points at the scene's record: setting another perspective overwrites that object
    // in place, so the old pointer shows the new 0.3.
    EXPECT_DOUBLE_EQ(used->getFovy(), 0.3);

    zt_Frustum frustum(-1, 1, -2, 2, 3, 30);
    scene.setProjection(&frustum);
    const auto* box = dynamic_cast<const zt_Frustum*>(scene.getProjection());
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->getBottom(), -2.0);
    EXPECT_DOUBLE_EQ(box->getFar(), 30.0);
    zt_Ortho ortho(-5, 5, -5, 5, 0, 50);
    scene.setProjection(&ortho);
    ASSERT_EQ(scene.getProjection()->getMode(), PROJ_ORTHO);
    EXPECT_DOUBLE_EQ(dynamic_cast<const zt_Ortho*>(scene.getProjection())->getRight(), 5.0);
    EXPECT_EQ(scene.getProjectionVersion(), 4);

    // A record of no known kind, or one whose kind does not match its class, only counts.
    zt_ProjectBase none;
    scene.setProjection(&none);
    zt_ProjectBase mislabelled;
    mislabelled.setMode(PROJ_PERSPECTIVE);
    scene.setProjection(&mislabelled);
    scene.setProjection(nullptr);
    // The count goes from 4 to 6 for the two records that were not taken over; null does not
    // count. The orthographic projection stays in use.
    EXPECT_EQ(scene.getProjectionVersion(), 6);
    EXPECT_EQ(scene.getProjection()->getMode(), PROJ_ORTHO);
}

TEST(SceneSettings, NewSceneIsBlackWithoutBlendingOrFog) {
    zt_Scene scene;
    EXPECT_EQ(scene.getObjectType(), TYPE_SCENE);
    EXPECT_EQ(zt_DisplayLink().getObjectType(), TYPE_DISPLAYLINK);
    expectColor(scene.getBackgroundColor(), 0, 0, 0, 1);
    EXPECT_FALSE(scene.getBlending());
    EXPECT_EQ(scene.getFogMode(), FOG_NONE);
    EXPECT_EQ(scene.getFogHint(), FOG_HINT_DONT_CARE);
    EXPECT_DOUBLE_EQ(scene.getFogStart(), 1.0);
    EXPECT_DOUBLE_EQ(scene.getFogEnd(), 5.0);
    EXPECT_DOUBLE_EQ(scene.getFogDensity(), 0.35);
    expectColor(scene.getFogColor(), 0.5f, 0.5f, 0.5f, 1);
    // Marked changed once, so the engine applies the settings the first time.
    EXPECT_TRUE(scene.fogChanged());
    // Reading the flag also clears it, so a second call without a change in between gives false.
    EXPECT_FALSE(scene.fogChanged());
    scene.setFogRange(2, 8);
    EXPECT_TRUE(scene.fogChanged());
    EXPECT_DOUBLE_EQ(scene.getFogEnd(), 8.0);
    // Two changes before the next query still give one true, since the flag notes that something
    // changed and not how often.
    scene.setFogDensity(0.1);
    scene.setFogMode(FOG_EXP);
    EXPECT_TRUE(scene.fogChanged());
    EXPECT_FALSE(scene.fogChanged());
}

TEST(SceneSettings, BackgroundColourIsTestedAndKeptOnBadInput) {
    // Reports have to be queued for pendingReports() to show them; the end of the test empties the
    // queue and turns reporting off.
    setReportMode(REPORT_STDERR_QUEUED);
    clearReports();
    zt_Scene scene;
    EXPECT_TRUE(scene.setBackgroundColor(0.3, 0.6, 0.8));
    expectColor(scene.getBackgroundColor(), 0.3f, 0.6f, 0.8f, 1);
    // 1.5 lies above the limit of 1, and the whole colour is refused, the two valid components
    // included.
    EXPECT_FALSE(scene.setBackgroundColor(0.3, 1.5, 0.8));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().message, "Color Value Error,");
    expectColor(scene.getBackgroundColor(), 0.3f, 0.6f, 0.8f, 1);
    zt_Color translucent(1, 0, 0);
    ASSERT_TRUE(translucent.setA(0.25));
    EXPECT_TRUE(scene.setBackgroundColor(translucent));
    // The background keeps the alpha of the colour object, 0.25, where a model's line colour would
    // drop it.
    expectColor(scene.getBackgroundColor(), 1, 0, 0, 0.25f);
    scene.setBlending(true);
    EXPECT_TRUE(scene.getBlending());
    clearReports();
    setReportMode(REPORT_OFF);
}

TEST(DisplayLinkIds, ReleasedIdentifiersAreGivenAgain) {
    // In a fresh process the first two are 1 and 2 and the first released comes back.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A zt_DisplayLink and a zt_Scene draw on the same numbers, so the scene gets 2. Once first is
    // gone, third receives 1 again.
    EXPECT_EXIT(
        {
            auto first = std::make_unique<zt_DisplayLink>();
            zt_Scene second;
            const bool startOk = first->getID() == 1 && second.getID() == 2;
            first.reset();
            zt_DisplayLink third;
            std::exit(startOk && third.getID() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // Held by pointer so that it can be released while b still has its number. Other ids may be in
    // use in this process, so the test compares ids instead of expecting fixed ones.
    auto a = std::make_unique<zt_Scene>();
    zt_Scene b;
    EXPECT_NE(a->getID(), b.getID());
    const int released = a->getID();
    a.reset();
    zt_Scene c;
    EXPECT_EQ(c.getID(), released);
}
