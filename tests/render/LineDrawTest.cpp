/*
 * Checks line and point drawing by rendering into a small window and reading pixels back. The
 * fixture puts one model before the scene's default camera; a test gives it a shape, widths,
 * colours and a material mode, draws a frame and samples the result. World (x, y) lands at pixel
 * (x + 64, y + 64) with rows counted from the bottom, so an edge at y = 20 is looked for around
 * row 84. A change to the model or its shape shows only after another drawFrame.
 */
#include <zt/render/LineDraw.h>

#include "support/RenderWindow.h"
#include <zt/render/PointDraw.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>
#include <zt/shape/Line.h>
#include <zt/shape/Point.h>

#include <gtest/gtest.h>

namespace {

constexpr int WINDOW_SIZE = 128;

// Lines take their colour from the ambient part, so nothing else is set here.
zt_Material flatMaterial(double r, double g, double b) {
    zt_Material m;
    m.setAmbient(r, g, b);
    return m;
}

// One world unit is one pixel; the scene's default camera sits at the origin looking along -z.
class LineDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        scene.setProjection(&ortho);
        window.widget().setScene(&scene);
        // Depth 100 lies between the near plane at 1 and the far plane at 1000; left at the
        // origin, the model would be clipped.
        model.glMoveTo(0.0, 0.0, -100.0);
        scene.addModel(&model);
    }

    // Rows of pixel column x, between rows low and high, where the red channel exceeds half.
    int redRows(int x, int low, int high) const {
        // Counts both end rows, so the result is a horizontal line's thickness at column x.
        int rows = 0;
        for (int y = low; y <= high; ++y)
            if (window.pixel(x, y).r > 128) ++rows;
        return rows;
    }

    zt_Scene scene;
    zt_Ortho ortho{
        -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, 1.0, 1000.0};
    RenderWindow window{WINDOW_SIZE, WINDOW_SIZE};
    zt_Model model;
};

} // namespace

TEST_F(LineDrawTest, EdgesTakeTheirOwnWidthAndTheParentsLineColour) {
    zt_Line line;
    line.addSegment({-40, 20, 0}, {40, 20, 0});
    const zt_LineEdge& wide = line.addSegment({-40, -20, 0}, {40, -20, 0});
    // Only this edge gets its own width; the other one falls back to the model's 1.0.
    ASSERT_TRUE(line.setEdgeWidth(wide.id, 4.0));
    model.setShape(&line);
    model.setLineWidth(1.0);
    // The model is given no line colour itself, so red can only come through the parent link.
    zt_Model parent;
    ASSERT_TRUE(parent.setLineColor(1.0, 0.0, 0.0));
    ASSERT_TRUE(model.setParent(&parent, false));
    ASSERT_TRUE(window.drawFrame());

    const int column = WINDOW_SIZE / 2;
    // An edge at y = 20 runs along the boundary between rows 83 and 84, so one extra row is
    // tolerated: 1 to 2 for width 1, 4 to 5 for width 4.
    EXPECT_GE(redRows(column, WINDOW_SIZE / 2 + 10, WINDOW_SIZE / 2 + 30), 1);
    EXPECT_LE(redRows(column, WINDOW_SIZE / 2 + 10, WINDOW_SIZE / 2 + 30), 2);
    EXPECT_GE(redRows(column, WINDOW_SIZE / 2 - 30, WINDOW_SIZE / 2 - 10), 4);
    EXPECT_LE(redRows(column, WINDOW_SIZE / 2 - 30, WINDOW_SIZE / 2 - 10), 5);
    // The parent's colour, not the grey ambient of the model's default material.
    EXPECT_EQ(window.pixel(column, WINDOW_SIZE / 2 - 20).g, 0);
}

TEST_F(LineDrawTest, PerEdgeColoursComeFromThePaletteAndSkipEdgesWithoutMaterial) {
    zt_Line line;
    const zt_LineEdge& top = line.addSegment({-40, 20, 0}, {40, 20, 0});
    const zt_LineEdge& middle = line.addSegment({-40, 0, 0}, {40, 0, 0});
    const zt_LineEdge& bottom = line.addSegment({-40, -20, 0}, {40, -20, 0});
    // The palette's single entry has index 0, which puts the 7 used below out of range.
    line.pushPaletteMaterial(flatMaterial(0.0, 1.0, 0.0));
    ASSERT_TRUE(line.setEdgeMaterial(top.id, 0, 1));
    // The last argument 0 turns the edge off, although its palette entry exists.
    ASSERT_TRUE(line.setEdgeMaterial(middle.id, 0, 0));
    ASSERT_TRUE(line.setEdgeMaterial(bottom.id, 7, 1));
    model.setShape(&line);
    // Three pixels wide, so the sampled row is covered whichever way the line's centre is rounded.
    model.setLineWidth(3.0);
    ASSERT_TRUE(model.setLineColor(1.0, 0.0, 0.0));
    ASSERT_TRUE(model.setMaterialMode(MODEL_MATERIAL_SHAPE));
    ASSERT_TRUE(window.drawFrame());

    const int x = WINDOW_SIZE / 2;
    EXPECT_GT(window.pixel(x, WINDOW_SIZE / 2 + 20).g, 200) << "palette entry 0";
    EXPECT_EQ(window.pixel(x, WINDOW_SIZE / 2 + 20).r, 0);
    EXPECT_EQ(window.pixel(x, WINDOW_SIZE / 2).r + window.pixel(x, WINDOW_SIZE / 2).g, 0)
        << "skipped";
    // An identifier outside the palette falls back to the model's colour.
    EXPECT_GT(window.pixel(x, WINDOW_SIZE / 2 - 20).r, 200);
    EXPECT_EQ(window.pixel(x, WINDOW_SIZE / 2 - 20).g, 0);

    ASSERT_TRUE(model.setMaterialMode(MODEL_MATERIAL_NONE));
    ASSERT_TRUE(window.drawFrame());
    EXPECT_EQ(window.pixel(x, WINDOW_SIZE / 2 + 20).g, 0) << "material mode 0 draws nothing";
    EXPECT_EQ(window.pixel(x, WINDOW_SIZE / 2 - 20).r, 0) << "material mode 0 draws nothing";
}

TEST_F(LineDrawTest, PointSetsDrawEveryPointInUseWithOrWithoutGaps) {
    zt_Point points;
    const int a = points.addPoint({-30, 0, 0});
    const int b = points.addPoint({0, 0, 0});
    points.addPoint({30, 0, 0});
    model.setShape(&points);
    ASSERT_EQ(model.getDrawMode(), DRAW_POINTS);
    model.setPointSize(5.0);
    ASSERT_TRUE(model.setPointColor(0.0, 0.0, 1.0));
    // Samples row 64, where y = 0 falls; x = -30 reads column 34.
    const auto blueAt = [&](double x) {
        return window.pixel(int(x + WINDOW_SIZE / 2), WINDOW_SIZE / 2).b;
    };

    ASSERT_TRUE(window.drawFrame());
    EXPECT_GT(blueAt(-30), 200);
    EXPECT_GT(blueAt(0), 200);
    EXPECT_GT(blueAt(30), 200);

    // With a gap the points go one by one; the removed one is not drawn.
    ASSERT_TRUE(points.removePoint(b));
    ASSERT_FALSE(points.isContiguous());
    // Five pixels around column 44 do not reach the old column 34, so that one must turn black.
    ASSERT_TRUE(points.setPointPosition(a, {-20, 0, 0}));
    ASSERT_TRUE(window.drawFrame());
    EXPECT_GT(blueAt(-20), 200);
    EXPECT_EQ(blueAt(-30), 0);
    EXPECT_EQ(blueAt(0), 0);
    EXPECT_GT(blueAt(30), 200);
}
