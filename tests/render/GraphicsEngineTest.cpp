#include <zt/render/GraphicsEngine.h>

#include "support/FreshProcess.h"
#include "support/RenderWindow.h"
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int WINDOW_SIZE = 128;

// Expected channel values are worked out by hand and allowed 2 steps of rounding.
void expectPixel(const RenderPixel& p, int r, int g, int b, const char* where) {
    EXPECT_LE(std::abs(p.r - r), 2) << where << " red " << p.r;
    EXPECT_LE(std::abs(p.g - g), 2) << where << " green " << p.g;
    EXPECT_LE(std::abs(p.b - b), 2) << where << " blue " << p.b;
}

// Pixel column or row whose centre lies nearest to world coordinate v under the fixture's
// one-unit-one-pixel orthographic view.
int pixelAt(double v) {
    return static_cast<int>(v + WINDOW_SIZE / 2.0);
}

zt_Material flatMaterial(double r, double g, double b) {
    zt_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0, 0.0, 0.0);
    m.setSpecular(0.0, 0.0, 0.0);
    return m;
}

// One world unit is one pixel; the scene's default camera sits at the origin looking along -z.
class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        scene.setProjection(&ortho);
        window.widget().setScene(&scene);
    }

    zt_Scene scene;
    zt_Ortho ortho{
        -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, 1.0, 1000.0};
    RenderWindow window{WINDOW_SIZE, WINDOW_SIZE};
};

} // namespace

TEST_F(EngineTest, ClearsToTheBackgroundWithAlphaOneAndToBlackWithoutAScene) {
    ASSERT_TRUE(scene.setBackgroundColor(zt_Color(0.2, 0.6, 0.8)));
    GLfloat clear[4] = {0, 0, 0, 0};
    ASSERT_TRUE(window.drawFrame([&] { glGetFloatv(GL_COLOR_CLEAR_VALUE, clear); }));
    expectPixel(window.pixel(5, 5), 51, 153, 204, "background");
    EXPECT_FLOAT_EQ(clear[3], 1.0f);

    window.widget().setScene(nullptr);
    ASSERT_TRUE(window.drawFrame());
    expectPixel(window.pixel(5, 5), 0, 0, 0, "no scene");
}

// Material ambient A = (0.2, 0.4, 0.6), diffuse D = (0.6, 0.4, 0.2), no specular; the light's
// ambient is 0.5 grey and its diffuse white, GL's global ambient 0.2 grey. Facing the light:
// A * (0.2 + 0.5) + D = (0.74, 0.68, 0.62); turned away: A * 0.7 = (0.14, 0.28, 0.42); without
// lights the faces show A itself.
class LitSphereTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(mesh.generateSphere(16, 40.0));
        zt_Material m;
        m.setAmbient(0.2, 0.4, 0.6);
        m.setDiffuse(0.6, 0.4, 0.2);
        m.setSpecular(0.0, 0.0, 0.0);
        sphere.setMaterial(m);
        sphere.setSmoothShading(true);
        sphere.glMoveTo(0.0, 0.0, -200.0);
        scene.addModel(&sphere);

        zt_Material lightColors;
        lightColors.setAmbient(0.5, 0.5, 0.5);
        lightColors.setDiffuse(1.0, 1.0, 1.0);
        lightColors.setSpecular(0.0, 0.0, 0.0);
        lightModel.setMaterial(lightColors);
        // Shining along (-1, 0, -1): the light comes from the right and from the viewer.
        lightModel.glFocus(-1.0, 0.0, -1.0);
    }

    // The sphere point whose normal is (1, 0, 1) / sqrt 2 lies 40 / sqrt 2 right of the centre.
    RenderPixel lit() const { return window.pixel(pixelAt(28.28), pixelAt(0.0)); }
    RenderPixel unlit() const { return window.pixel(pixelAt(-28.28), pixelAt(0.0)); }

    zt_IndexFaceSet mesh;
    zt_Model sphere{&mesh};
    zt_Light light{LIGHT_PARALLEL};
    zt_Model lightModel{&light};
};

TEST_F(LitSphereTest, SideFacingTheLightIsDiffuseLitAndTheOtherSideAmbient) {
    scene.addModel(&lightModel);
    ASSERT_TRUE(window.drawFrame());
    expectPixel(lit(), 189, 173, 158, "lit side");
    expectPixel(unlit(), 36, 71, 107, "dark side");
}

TEST_F(LitSphereTest, WithoutLightsFacesShowTheFlatAmbientColour) {
    // A frame with the light first, so that its GL light has to be switched off again.
    scene.addModel(&lightModel);
    ASSERT_TRUE(window.drawFrame());
    scene.removeModel(&lightModel);
    GLboolean lightOn[ZT_ENGINE_MAX_LIGHTS + 1] = {};
    ASSERT_TRUE(window.drawFrame([&] {
        for (int i = 0; i < ZT_ENGINE_MAX_LIGHTS; ++i)
            lightOn[i] = glIsEnabled(GL_LIGHT0 + i);
        lightOn[ZT_ENGINE_MAX_LIGHTS] = glIsEnabled(GL_LIGHTING);
    }));
    expectPixel(lit(), 51, 102, 153, "right side");
    expectPixel(unlit(), 51, 102, 153, "left side");
    for (GLboolean on : lightOn)
        EXPECT_FALSE(on);
}

TEST_F(LitSphereTest, OnlyTheFirstEightLightsOfTheListShine) {
    // Eight dark lights first: the ninth, the bright one, must not reach the sphere.
    zt_Light dark[8] = {zt_Light(LIGHT_PARALLEL), zt_Light(LIGHT_PARALLEL),
                        zt_Light(LIGHT_PARALLEL), zt_Light(LIGHT_PARALLEL),
                        zt_Light(LIGHT_PARALLEL), zt_Light(LIGHT_PARALLEL),
                        zt_Light(LIGHT_PARALLEL), zt_Light(LIGHT_PARALLEL)};
    zt_Model darkModels[8];
    for (int i = 0; i < 8; ++i) {
        darkModels[i].setShape(&dark[i]);
        darkModels[i].setMaterial(flatMaterial(0.0, 0.0, 0.0));
        scene.addModel(&darkModels[i]);
    }
    scene.addModel(&lightModel);
    ASSERT_EQ(scene.getLightList().size(), 9u);
    ASSERT_TRUE(window.drawFrame());
    // Lighting is on, with the global ambient 0.2 alone: A * 0.2.
    expectPixel(lit(), 10, 20, 31, "right side");
}

TEST_F(EngineTest, ChildrenMoveWithTheirParentAndTheCameraWithItsParent) {
    zt_IndexFaceSet box;
    box.generateBlock(10.0, 10.0, 10.0);
    zt_Model parent;
    zt_Model child(&box);
    child.setMaterial(flatMaterial(1.0, 0.0, 0.0));
    ASSERT_TRUE(child.setParent(&parent, false));
    child.glMoveTo(10.0, 0.0, 0.0);
    parent.glMoveTo(-30.0, 0.0, -100.0);
    scene.addModel(&child);

    ASSERT_TRUE(window.drawFrame());
    expectPixel(window.pixel(pixelAt(-20.0), pixelAt(0.0)), 255, 0, 0, "child under parent");

    parent.glMoveTo(30.0, 0.0, -100.0);
    ASSERT_TRUE(window.drawFrame());
    expectPixel(window.pixel(pixelAt(-20.0), pixelAt(0.0)), 0, 0, 0, "old place");
    expectPixel(window.pixel(pixelAt(40.0), pixelAt(0.0)), 255, 0, 0, "moved parent");

    // The parent's scale reaches the child's offset and size: 10 units become 20.
    ASSERT_TRUE(parent.setScale(2.0));
    ASSERT_TRUE(window.drawFrame());
    expectPixel(window.pixel(pixelAt(50.0), pixelAt(8.0)), 255, 0, 0, "scaled child");

    ASSERT_TRUE(parent.setScale(1.0));
    zt_Model rig;
    zt_Model camera;
    ASSERT_TRUE(camera.setParent(&rig, false));
    rig.glMoveTo(25.0, 0.0, 0.0);
    scene.setCamera(&camera);
    ASSERT_TRUE(window.drawFrame());
    expectPixel(window.pixel(pixelAt(15.0), pixelAt(0.0)), 255, 0, 0, "camera moved right");
    expectPixel(window.pixel(pixelAt(40.0), pixelAt(0.0)), 0, 0, 0, "camera moved right");
}

TEST_F(EngineTest, AnOverlayDrawsOverASceneModelAtTheSameDepth) {
    zt_IndexFaceSet box;
    box.generateBlock(40.0, 40.0, 40.0);
    zt_Model first(&box);
    zt_Model second(&box);
    first.setMaterial(flatMaterial(1.0, 0.0, 0.0));
    second.setMaterial(flatMaterial(0.0, 1.0, 0.0));
    first.glMoveTo(0.0, 0.0, -100.0);
    second.glMoveTo(0.0, 0.0, -100.0);
    scene.addModel(&first);

    // As a second scene model it loses the depth test at equal depth.
    scene.addModel(&second);
    ASSERT_TRUE(window.drawFrame());
    expectPixel(window.pixel(pixelAt(0.0), pixelAt(0.0)), 255, 0, 0, "second scene model");

    scene.removeModel(&second);
    scene.addOverlayModel(&second);
    GLboolean depthAfter = GL_FALSE;
    ASSERT_TRUE(window.drawFrame([&] { depthAfter = glIsEnabled(GL_DEPTH_TEST); }));
    expectPixel(window.pixel(pixelAt(0.0), pixelAt(0.0)), 0, 255, 0, "overlay");
    EXPECT_TRUE(depthAfter);
}

TEST(EngineResizeTest, ResizeWindowGivesTheViewportAndTheAspect) {
    ZT_NEED_DISPLAY();
    zt_Scene scene;
    RenderWindow window(128, 128);
    window.widget().setScene(&scene);
    ASSERT_TRUE(window.drawFrame());
    window.resize(800, 600);
    GLint viewport[4] = {0, 0, 0, 0};
    GLdouble projection[16] = {};
    ASSERT_TRUE(window.drawFrame([&] {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
    }));
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    // gluPerspective puts f / aspect and f on the diagonal; f = 1 / tan(20 degrees).
    EXPECT_NEAR(projection[5] / projection[0], 800.0 / 600.0, 1e-6);
    EXPECT_NEAR(projection[5], 1.0 / std::tan(20.0 * 3.14159265358979323846 / 180.0), 1e-6);
}

TEST(EngineProjectionTest, AnUnchangedSceneDoesNotLoadTheProjectionAgain) {
    ZT_NEED_DISPLAY();
    // A second engine in the process re-applies every frame, so this one must be the first.
    ZT_RUN_IN_FRESH_PROCESS();
    zt_Scene scene;
    RenderWindow window(64, 64);
    window.widget().setScene(&scene);
    ASSERT_EQ(zt_GraphicsEngine::getEngineGeneration(), 2) << "not the only engine";
    // A marker in the projection matrix survives frames that change nothing, and goes once the
    // scene's projection is set anew.
    const auto mark = [] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    };
    GLdouble projection[16] = {};
    const auto read = [&] { glGetDoublev(GL_PROJECTION_MATRIX, projection); };
    ASSERT_TRUE(window.drawFrame(mark));
    ASSERT_TRUE(window.drawFrame(read));
    EXPECT_DOUBLE_EQ(projection[0], 1.0);
    EXPECT_DOUBLE_EQ(projection[11], 0.0);

    zt_Perspective wide(1.0, 1.0, 100.0);
    scene.setProjection(&wide);
    ASSERT_TRUE(window.drawFrame(read));
    EXPECT_DOUBLE_EQ(projection[11], -1.0);
}

namespace {

// A 40 x 40 square in the plane z = 0, its front towards +z.
void buildSquare(zt_IndexFaceSet& mesh) {
    const std::vector<zt_Vector> positions = {
        {-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
    const std::vector<std::vector<int32_t>> faces = {{1, 2, 3, 4}};
    ASSERT_TRUE(mesh.buildMesh(&positions, &faces, nullptr));
}

} // namespace

// GL's fog factor f at eye distance z: linear (end - z) / (end - start), exp e^(-density z),
// exp2 e^(-(density z)^2), clamped to 0..1; the pixel is f * colour + (1 - f) * fog colour.
// A red square without lights, blue fog, the square facing the eye so that z is its distance.
TEST_F(EngineTest, FogKindsBlendTheFogColourByGLsFactor) {
    zt_IndexFaceSet square;
    buildSquare(square);
    zt_Model model(&square);
    model.setMaterial(flatMaterial(1.0, 0.0, 0.0));
    scene.addModel(&model);
    ASSERT_TRUE(scene.setFogColor(zt_Color(0.0, 0.0, 1.0)));
    scene.setFogHint(FOG_HINT_NICEST);
    struct Case {
        int mode;
        double start, end, density, distance;
        int r, b;
    };
    const Case cases[] = {
        // f = 150 / 200 = 0.75
        {FOG_LINEAR, 100.0, 300.0, 0.0, 150.0, 191, 64},
        // Beyond the end f = 0: the fog colour alone.
        {FOG_LINEAR, 100.0, 300.0, 0.0, 350.0, 0, 255},
        // Nearer than the start f = 1: no fog.
        {FOG_LINEAR, 100.0, 300.0, 0.0, 50.0, 255, 0},
        // f = e^-1 = 0.368
        {FOG_EXP, 1.0, 5.0, 0.01, 100.0, 94, 161},
        // f = e^-0.25 = 0.779
        {FOG_EXP2, 1.0, 5.0, 0.01, 50.0, 199, 56},
        // f = e^-(0.2^2) = 0.961 against e^-0.2 = 0.819 for exp at the same distance
        {FOG_EXP2, 1.0, 5.0, 0.002, 100.0, 245, 10},
        {FOG_NONE, 1.0, 5.0, 0.01, 100.0, 255, 0},
    };
    for (const Case& c : cases) {
        scene.setFogMode(c.mode);
        scene.setFogRange(c.start, c.end);
        scene.setFogDensity(c.density);
        model.glMoveTo(0.0, 0.0, -c.distance);
        GLboolean fogOn = GL_FALSE;
        ASSERT_TRUE(window.drawFrame([&] { fogOn = glIsEnabled(GL_FOG); }));
        const std::string where =
            "mode " + std::to_string(c.mode) + " at " + std::to_string(int(c.distance));
        expectPixel(window.pixel(pixelAt(0.0), pixelAt(0.0)), c.r, 0, c.b, where.c_str());
        EXPECT_EQ(fogOn != GL_FALSE, c.mode != FOG_NONE) << where;
    }
}

namespace {

// After it has been drawn, leaves GL in the state a careless hook would: flat shading, culling
// off, outlines, no lighting, a glowing material and the vertex array pointing elsewhere.
class CarelessModel : public zt_Model {
public:
    using zt_Model::zt_Model;
    bool careless = false;

protected:
    void afterDraw() override {
        if (!careless) return;
        static const GLfloat elsewhere[3 * 64] = {};
        static const GLfloat glow[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glShadeModel(GL_FLAT);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_LIGHTING);
        glMaterialfv(GL_FRONT, GL_EMISSION, glow);
        glDisableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, elsewhere);
    }
};

} // namespace

TEST_F(LitSphereTest, StateLeftByAModelsHooksDoesNotReachTheModelsAfterIt) {
    scene.addModel(&lightModel);
    zt_IndexFaceSet box;
    box.generateBlock(16.0, 16.0, 16.0);
    CarelessModel careless(&box);
    careless.setMaterial(flatMaterial(1.0, 1.0, 0.0));
    careless.glMoveTo(-50.0, 40.0, -200.0);
    scene.removeModel(&sphere);
    scene.addModel(&careless);
    scene.addModel(&sphere);
    // More models of the sphere's mesh and material, drawn like it one after another.
    zt_Model more[3] = {zt_Model(&mesh), zt_Model(&mesh), zt_Model(&mesh)};
    for (int i = 0; i < 3; ++i) {
        more[i].setMaterial(*sphere.getMaterial());
        more[i].setSmoothShading(true);
        more[i].setScale(0.3);
        more[i].glMoveTo(-40.0 + 40.0 * i, -45.0, -150.0);
        scene.addModel(&more[i]);
    }
    ASSERT_TRUE(window.drawFrame());
    const std::vector<unsigned char> tidy = window.frame();
    careless.careless = true;
    ASSERT_TRUE(window.drawFrame());
    ASSERT_EQ(window.frame().size(), tidy.size());
    int differing = 0;
    for (std::size_t i = 0; i < tidy.size(); i += 4)
        if (std::memcmp(&tidy[i], &window.frame()[i], 3) != 0) ++differing;
    EXPECT_EQ(differing, 0);
}

namespace {

// Reads point and line smoothing in its hooks, as a hook that draws lines or points of its own
// would rely on.
class SmoothingReader : public zt_Model {
public:
    using zt_Model::zt_Model;
    std::vector<int> seen;

protected:
    void beforeDraw() override { read(); }
    void afterDraw() override { read(); }

private:
    void read() {
        seen.push_back(glIsEnabled(GL_POINT_SMOOTH));
        seen.push_back(glIsEnabled(GL_LINE_SMOOTH));
    }
};

} // namespace

TEST_F(EngineTest, HooksRunWithSmoothingAsInitGLLeftIt) {
    zt_IndexFaceSet box;
    box.generateBlock(16.0, 16.0, 16.0);
    // Faces before the reader, the reader's own faces, faces after it, and a reader of no faces.
    zt_Model before(&box), after(&box);
    SmoothingReader reader(&box), empty(&box);
    empty.setDrawMode(0);
    for (zt_Model* m :
         {&before, static_cast<zt_Model*>(&reader), &after, static_cast<zt_Model*>(&empty)})
        scene.addModel(m);
    for (const bool arrays : {true, false}) {
        SCOPED_TRACE(arrays ? "array mode" : "immediate mode");
        window.engine().setArrayMode(arrays);
        reader.seen.clear();
        empty.seen.clear();
        ASSERT_TRUE(window.drawFrame([] {
            EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
            EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
        }));
        // A frame may be drawn more than once; every reading counts.
        for (const SmoothingReader* m : {&reader, &empty}) {
            EXPECT_FALSE(m->seen.empty());
            EXPECT_EQ(std::count(m->seen.begin(), m->seen.end(), GL_TRUE), long(m->seen.size()));
        }
    }
}
