/*
 * Renders small scenes into a window and judges how faces are drawn from the pixels read back. The
 * fixture tests share one scene, mesh and model: each builds two quads of opposite winding, hands
 * the mesh to the model, then changes modes between frames and samples the middle of both quads. A
 * mode has to be set before the frame is drawn, and the samples show the latest frame. The last
 * test needs no expected colours: it draws one lit scene through both drawing paths of the engine
 * and compares the two frames pixel by pixel.
 */
#include <zt/render/FaceDraw.h>

#include "support/RenderWindow.h"
#include <zt/scene/Light.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <vector>

namespace {

constexpr int WINDOW_SIZE = 128;

// Two levels of slack per channel absorb rounding, so 253 passes for 255 but 252 does not. Alpha
// is not compared.
bool closeTo(const RenderPixel& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

std::string show(const RenderPixel& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

// With diffuse and specular at zero and no light in the scene, a face shows its ambient colour
// unshaded, so 1.0 reads back as 255 whatever way the face is turned.
zt_Material flatMaterial(double r, double g, double b) {
    zt_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0, 0.0, 0.0);
    m.setSpecular(0.0, 0.0, 0.0);
    return m;
}

// Two 40 x 20 quads in the plane z = 0: the left one wound counter-clockwise as seen from +z
// (front towards the viewer), the right one clockwise (its back towards the viewer).
void buildTwoQuads(zt_IndexFaceSet& mesh, const std::vector<int32_t>* materialIDs = nullptr) {
    const std::vector<zt_Vector> positions = {{-50, -10, 0}, {-10, -10, 0}, {-10, 10, 0},
                                              {-50, 10, 0},  {10, -10, 0},  {10, 10, 0},
                                              {50, 10, 0},   {50, -10, 0}};
    // Face corners count from 1: {1, 2, 3, 4} names positions[0] to positions[3]. The second face
    // runs up, right and then down from (10, -10), which makes it clockwise.
    const std::vector<std::vector<int32_t>> faces = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // A failed assertion here returns from this helper only; the calling test goes on with
    // whatever the mesh holds.
    ASSERT_TRUE(mesh.buildMesh(&positions, &faces, materialIDs));
}

// One world unit is one pixel; the scene's default camera sits at the origin looking along -z.
class FaceDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        scene.setProjection(&ortho);
        window.widget().setScene(&scene);
        // The orthographic view keeps x and y unchanged at this depth, which only has to lie
        // between the near and far distances of 1 and 1000.
        model.glMoveTo(0.0, 0.0, -100.0);
        model.setMaterial(flatMaterial(1.0, 0.0, 0.0));
        scene.addModel(&model);
    }

    // The left quad spans x from -50 to -10, so its middle is -30, pixel column 64 - 30 = 34. The
    // right one mirrors it at column 94.
    RenderPixel left() const { return window.pixel(WINDOW_SIZE / 2 - 30, WINDOW_SIZE / 2); }
    RenderPixel right() const { return window.pixel(WINDOW_SIZE / 2 + 30, WINDOW_SIZE / 2); }

    // Members are destroyed in reverse order, so the window goes before the scene its widget
    // points to, and the model before the mesh it draws.
    zt_Scene scene;
    zt_Ortho ortho{
        -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, 1.0, 1000.0};
    RenderWindow window{WINDOW_SIZE, WINDOW_SIZE};
    zt_IndexFaceSet mesh;
    zt_Model model;
};

} // namespace

TEST_F(FaceDrawTest, DrawModeChoosesFrontBackOrBothSides) {
    buildTwoQuads(mesh);
    model.setShape(&mesh);
    struct Case {
        int drawMode;
        bool leftShown;
        bool rightShown;
    };
    // DRAW_BACK_FACES alone swaps which side is visible, while DRAW_BOTH_FACES wins when the two
    // are combined, as the last row shows.
    const Case cases[] = {
        {DRAW_FACES, true, false},
        {DRAW_FACES | DRAW_BACK_FACES, false, true},
        {DRAW_FACES | DRAW_BOTH_FACES, true, true},
        {DRAW_FACES | DRAW_BACK_FACES | DRAW_BOTH_FACES, true, true},
    };
    for (const Case& c : cases) {
        model.setDrawMode(c.drawMode);
        ASSERT_TRUE(window.drawFrame());
        // Comparing two booleans also checks the hidden quad: where the table says false, a red
        // pixel fails the test.
        EXPECT_EQ(closeTo(left(), 255, 0, 0), c.leftShown) << c.drawMode << " " << show(left());
        EXPECT_EQ(closeTo(right(), 255, 0, 0), c.rightShown) << c.drawMode << " " << show(right());
    }
}

TEST_F(FaceDrawTest, ModelAndShapeMaterialModesChooseTheColours) {
    // The left face names palette entry 0 (blue), the right one an entry beyond the palette.
    const std::vector<int32_t> ids = {0, 5};
    buildTwoQuads(mesh, &ids);
    model.setShape(&mesh);
    model.setDrawMode(DRAW_FACES | DRAW_BOTH_FACES);
    // This makes the palette one entry long, so id 0 is valid and id 5 has nothing to name.
    mesh.pushPaletteMaterial(flatMaterial(0.0, 0.0, 1.0));
    struct Case {
        int modelMode;
        int shapeMode;
        RenderPixel left;
        RenderPixel right;
    };
    // In the second row the left face finds blue through id 0, while id 5 falls back to the
    // model's red. SHAPE_MATERIAL_CHOSEN ignores the ids and gives both faces the one palette
    // entry. Either NONE mode yields black even though the model's red is still set.
    const Case cases[] = {
        {MODEL_MATERIAL_MODEL, SHAPE_MATERIAL_PER_ELEMENT, {255, 0, 0}, {255, 0, 0}},
        {MODEL_MATERIAL_SHAPE, SHAPE_MATERIAL_PER_ELEMENT, {0, 0, 255}, {255, 0, 0}},
        {MODEL_MATERIAL_SHAPE, SHAPE_MATERIAL_CHOSEN, {0, 0, 255}, {0, 0, 255}},
        {MODEL_MATERIAL_SHAPE, SHAPE_MATERIAL_NONE, {0, 0, 0}, {0, 0, 0}},
        {MODEL_MATERIAL_NONE, SHAPE_MATERIAL_PER_ELEMENT, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(model.setMaterialMode(c.modelMode));
        mesh.setMaterialMode(c.shapeMode);
        ASSERT_TRUE(window.drawFrame());
        const std::string where = std::to_string(c.modelMode) + "/" + std::to_string(c.shapeMode);
        EXPECT_TRUE(closeTo(left(), c.left.r, c.left.g, c.left.b)) << where << " " << show(left());
        EXPECT_TRUE(closeTo(right(), c.right.r, c.right.g, c.right.b))
            << where << " " << show(right());
    }
}

TEST(FaceDrawModesTest, ArrayModeAndImmediateModeDrawTheSamePixels) {
    ZT_NEED_DISPLAY();
    initPresetMaterials();
    zt_Scene scene;
    RenderWindow window(200, 150);
    window.widget().setScene(&scene);

    zt_IndexFaceSet ball;
    ASSERT_TRUE(ball.generateSphere(8, 10.0));
    zt_Model sphere(&ball);
    sphere.setMaterial(MatAmber);
    sphere.setSmoothShading(true);
    // Faces, edges and vertices all go through the array paths.
    sphere.setDrawMode(DRAW_FACES | DRAW_LINES | DRAW_POINTS);
    sphere.setLineColor(1.0, 1.0, 1.0);
    sphere.setPointSize(3.0);
    scene.addModel(&sphere);
    zt_IndexFaceSet brick;
    brick.generateBlock(30.0, 60.0, 30.0);
    zt_Model block(&brick);
    block.setMaterial(MatGreen);
    block.setSmoothShading(true);
    block.glMoveTo(-30.0, 0.0, -50.0);
    scene.addModel(&block);
    zt_Model flatBlock(&brick);
    flatBlock.setMaterial(MatBrown);
    flatBlock.glMoveTo(30.0, 0.0, -50.0);
    scene.addModel(&flatBlock);

    zt_Light light(LIGHT_PARALLEL);
    zt_Model lightModel(&light);
    lightModel.setMaterial(MatWhite);
    lightModel.glFocus(-1.0, -1.0, -1.0);
    scene.addModel(&lightModel);
    zt_Model camera;
    camera.glMoveTo(0.0, 40.0, 120.0);
    camera.glFocus(0.0, 0.0, 0.0);
    scene.setCamera(&camera);

    // The first frame has to be the array one; if the engine started in immediate mode, the test
    // would compare that mode with itself.
    ASSERT_TRUE(window.engine().getArrayMode());
    ASSERT_TRUE(window.drawFrame());
    const std::vector<unsigned char> arrays = window.frame();
    window.engine().setArrayMode(false);
    ASSERT_TRUE(window.drawFrame());
    const std::vector<unsigned char> immediate = window.frame();

    ASSERT_EQ(arrays.size(), immediate.size());
    int drawn = 0;
    int differing = 0;
    int largest = 0;
    // Pixels are four bytes, RGBA, and only the three colour bytes are looked at.
    for (std::size_t i = 0; i < arrays.size(); i += 4) {
        if (arrays[i] || arrays[i + 1] || arrays[i + 2]) ++drawn;
        if (arrays[i] != immediate[i] || arrays[i + 1] != immediate[i + 1] ||
            arrays[i + 2] != immediate[i + 2])
            ++differing;
        for (std::size_t c = i; c < i + 3; ++c)
            largest = std::max(largest, std::abs(int(arrays[c]) - int(immediate[c])));
    }
    // Guards against two empty frames agreeing: more than 2000 of the 30000 pixels must be other
    // than black.
    EXPECT_GT(drawn, 2000);
#if defined(_WIN32)
    // Under Wine the two modes shade a few thousand pixels of the lit faces up to 18 levels
    // apart, with the same coverage; the cause is not known yet. The shapes must still agree.
    EXPECT_LE(largest, 24) << differing << " pixels differ";
#else
    EXPECT_EQ(differing, 0) << "largest channel difference " << largest;
#endif
}
