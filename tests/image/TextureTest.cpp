/*
 * Checks zt_RectTexture from construction through loading: its defaults, the limits its setters
 * enforce, the calls it forwards to a bound zt_Image, and who owns that image. The tests share a
 * fixture built on QueuedReports, so a refused call can be checked by its return value, its queued
 * report and the state it left behind. Each test builds its own texture, and the steps inside a
 * test build on one another, so their order matters. The file-reading test writes its PNG to the
 * build directory and removes it at the end.
 */
#include <zt/image/Texture.h>

#include <zt/base/ErrorService.h>

#include "support/PngFixtures.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A width x height RGBA PNG whose top-left pixel is (10, 20, 30, 40), the rest white.
bool writePng(const std::string& path, int width, int height) {
    // The one odd pixel makes a flipped or shifted read visible, and its four different values
    // expose swapped channels.
    return zt_image_test::writeRgbaPng(path, width, height, [](int x, int y) {
        return x == 0 && y == 0 ? zt_image_test::Rgba{10, 20, 30, 40}
                                : zt_image_test::Rgba{255, 255, 255, 255};
    });
}

class TextureTest : public QueuedReports {
protected:
    // Fixes the class name, so a caller gives just the method, code and message.
    static void expectRectTextureReport(const char* method, int code, const char* message) {
        expectOnlyReport("zt_RectTexture", method, code, message);
    }

    // Compares within a few float steps, which is still fine enough to tell -1e-8 from 0.
    static void expectCoord(const zt_TexCoord& c, float s, float t) {
        EXPECT_FLOAT_EQ(c.s, s);
        EXPECT_FLOAT_EQ(c.t, t);
    }
};

} // namespace

TEST_F(TextureTest, NewRectangleShowsTheWholePictureOnTwoByTwo) {
    zt_RectTexture texture;
    EXPECT_EQ(texture.getObjectType(), TYPE_RECTTEXTURE);
    EXPECT_EQ(texture.getImage(), nullptr);
    // The start values differ from the expected ones, so a getter that wrote nothing would fail
    // the checks.
    float w = 0, h = 0;
    texture.getRectSize(w, h);
    EXPECT_EQ(w, 2.0f);
    EXPECT_EQ(h, 2.0f);
    EXPECT_FALSE(texture.getRepeatMode());
    float u = 0, v = 0;
    texture.getRepeatCount(u, v);
    EXPECT_EQ(u, 1.0f);
    EXPECT_EQ(v, 1.0f);
    expectCoord(texture.getTextureCoord(0), 0, 0);
    expectCoord(texture.getTextureCoord(1), 1, 1);
    EXPECT_EQ(texture.getTextureFunction(), TEXFUNC_MODULATE);
    EXPECT_EQ(texture.getFilterMode(), FILTER_NEAREST);
    EXPECT_EQ(texture.getMaterialMode(), 2);
    EXPECT_NE(texture.getPalette(), nullptr);
    EXPECT_TRUE(pendingReports().empty());

    zt_Texture base;
    EXPECT_EQ(base.getObjectType(), TYPE_TEXTURE);
}

TEST_F(TextureTest, TextureCoordinatesMustLieInTheUnitRange) {
    zt_RectTexture texture;
    // The range has a small tolerance: an overshoot of 1e-8 passes here, while 1e-7 is refused
    // below.
    EXPECT_TRUE(texture.setTextureCoord(0, 0, 1.00000001, 1));
    EXPECT_TRUE(texture.setTextureCoord(-1e-8, 0.25, 0.5, 0.75));
    // The slightly negative value is stored as given, not clamped to 0.
    expectCoord(texture.getTextureCoord(0), -1e-8f, 0.25f);
    expectCoord(texture.getTextureCoord(1), 0.5f, 0.75f);

    struct Case {
        double s0, t0, s1, t1;
    };
    // Each case breaks one bound: s1 too high, s0 too low, t0 too low, t1 too high. The last one
    // still fails as a float, because 1.0000001 rounds to about 1.00000012 and not to 1.
    for (const Case& k : {Case{0, 0, 1.5, 1}, Case{-0.5, 0, 1, 1}, Case{0, -1e-7, 1, 1},
                          Case{0, 0, 1, 1.0000001}}) {
        EXPECT_FALSE(texture.setTextureCoord(k.s0, k.t0, k.s1, k.t1));
        expectRectTextureReport("setTextureCoord", 1, "Texture Coord Error.");
        // The overload taking zt_TexCoord reports code 2, where the one taking four doubles
        // reports 1.
        EXPECT_FALSE(texture.setTextureCoord(zt_TexCoord{float(k.s0), float(k.t0)},
                                             zt_TexCoord{float(k.s1), float(k.t1)}));
        expectRectTextureReport("setTextureCoord", 2, "Texture Coord Error.");
        // A refused call must leave both corners as the last accepted call set them.
        expectCoord(texture.getTextureCoord(0), -1e-8f, 0.25f);
        expectCoord(texture.getTextureCoord(1), 0.5f, 0.75f);
    }

    EXPECT_TRUE(texture.setTextureCoord(zt_TexCoord{0.125f, 0.5f}, zt_TexCoord{1.0f, 1.0f}));
    expectCoord(texture.getTextureCoord(0), 0.125f, 0.5f);

    // Valid indexes are 0 and 1. Others give (0, 0) and a report.
    for (int index : {2, -1}) {
        expectCoord(texture.getTextureCoord(index), 0, 0);
        expectRectTextureReport("getTextureCoord", 1, "ID Error");
    }
}

TEST_F(TextureTest, RectSizeAcceptsZeroButNotNegative) {
    zt_RectTexture texture;
    EXPECT_TRUE(texture.setRectSize(0, 10));
    EXPECT_EQ(texture.getRectWidth(), 0.0f);
    EXPECT_EQ(texture.getRectHeight(), 10.0f);
    // A tiny negative width passes as zero would. The height of 3 then serves as a marker, since
    // no refused size below uses it.
    EXPECT_TRUE(texture.setRectSize(-1e-9, 3));
    // The last case has a NaN width, which must be refused although it is not less than zero.
    for (const auto& size : {std::pair<double, double>{-1, 10}, {10, -0.001}, {0.0 / 0.0, 1}}) {
        EXPECT_FALSE(texture.setRectSize(size.first, size.second));
        EXPECT_EQ(texture.getRectHeight(), 3.0f);
    }
    texture.setRepeatMode(true);
    // Repeat counts have no such limit, so -3 is read back unchanged.
    texture.setRepeatCount(-3, 2.5);
    float u = 0, v = 0;
    texture.getRepeatCount(u, v);
    EXPECT_EQ(u, -3.0f);
    EXPECT_EQ(v, 2.5f);
    EXPECT_TRUE(texture.getRepeatMode());
    // This also covers the three refused sizes: setRectSize returns false without queuing a
    // report.
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(TextureTest, PassThroughsReachTheBoundImageAndAreHarmlessWithout) {
    zt_RectTexture texture;
    EXPECT_EQ(texture.getBufPointer(), nullptr);
    EXPECT_EQ(texture.getImageWidth(), 0);
    EXPECT_EQ(texture.getBufHeight(), 0);
    EXPECT_EQ(texture.getTexName(), 0u);
    EXPECT_FALSE(texture.getUpdate());
    // With no image bound, these setters have nothing to act on and must simply return.
    texture.setTexName(5);
    texture.setUpdate(true);
    texture.fillColor(zt_Color(1, 0, 0));

    // A 100 x 50 picture in 128 x 64 storage: the drawer scales (1, 1) to (100/128, 50/64).
    zt_Image image(100, 50);
    texture.setImage(&image);
    EXPECT_EQ(texture.getImage(), &image);
    EXPECT_EQ(texture.getImageWidth(), 100);
    EXPECT_EQ(texture.getImageHeight(), 50);
    EXPECT_EQ(texture.getBufWidth(), 128);
    EXPECT_EQ(texture.getBufHeight(), 64);
    EXPECT_EQ(texture.getBufPointer(), image.getBufPointer());
    texture.setTexName(7);
    EXPECT_EQ(image.getTexName(), 7u);
    // Cleared first, so that the true value seen after fillColor can come only from the fill.
    texture.setUpdate(false);
    EXPECT_FALSE(image.getUpdate());
    EXPECT_FALSE(texture.getUpdate());

    // (int)((c + 1e-8) * 255): 0.5 gives 127, 1 gives 255.
    texture.fillColor(zt_Color(0.5, 1, 0));
    // (99, 49) is the last pixel of the 100 x 50 picture, so the fill must reach its far corner.
    EXPECT_EQ(image.getR(99, 49), 127);
    EXPECT_EQ(image.getG(0, 0), 255);
    EXPECT_EQ(image.getB(0, 0), 0);
    EXPECT_EQ(image.getA(0, 0), 255);
    EXPECT_TRUE(texture.getUpdate());
    texture.fillColor(1, 2, 3, 4);
    EXPECT_EQ(image.getA(10, 10), 4);
}

TEST_F(TextureTest, ResetUnbindsAndClearsAndTheCallersImageOutlivesTheTexture) {
    zt_Image image(10, 10);
    image.setRGBA(3, 4, 9, 8, 7, 6);
    {
        auto texture = std::make_unique<zt_RectTexture>(&image);
        EXPECT_EQ(texture->getImage(), &image);
        // Moves the state away from its defaults, so the checks after resetTexture can't pass by
        // accident.
        texture->setTextureFunction(TEXFUNC_DECAL);
        texture->setFilterMode(FILTER_LINEAR);
        texture->setMaterialID(0);
        texture->pushPaletteMaterial(zt_Material());
        texture->attributes().set(1, 2);
        texture->resetTexture();
        EXPECT_EQ(texture->getImage(), nullptr);
        EXPECT_EQ(texture->getTextureFunction(), TEXFUNC_MODULATE);
        EXPECT_EQ(texture->getFilterMode(), FILTER_NEAREST);
        EXPECT_EQ(texture->getMaterialMode(), 2);
        EXPECT_EQ(texture->getPaletteSize(), 0);
        EXPECT_EQ(texture->getMaterialID(), -1);
        EXPECT_EQ(texture->findAttributes(), nullptr);
        // Binds the image again, because after the reset the destructor would have no image to
        // mishandle. The image lives on the stack and belongs to the test, so the texture must not
        // delete it.
        texture->setImage(&image);
    }
    EXPECT_EQ(image.getWidth(), 10);
    EXPECT_EQ(image.getR(3, 4), 9);
    EXPECT_EQ(image.getA(3, 4), 6);
}

TEST_F(TextureTest, FileReadersBindTheOwnImageEvenWhenTheyFail) {
    zt_Image caller(4, 4);
    zt_RectTexture texture(&caller);
    const std::string missing = std::string(ZT_BINARY_DIR) + "/no_such_picture.png";
    EXPECT_FALSE(texture.loadPNGFile(missing));
    // An assertion that stops the test, since later lines dereference this pointer.
    ASSERT_NE(texture.getImage(), nullptr);
    EXPECT_NE(texture.getImage(), &caller);
    // The failed load leaves an empty image bound in place of the caller's, which keeps its width
    // of 4.
    EXPECT_EQ(texture.getImageWidth(), 0);
    EXPECT_FALSE(texture.loadBMPFile(missing));
    EXPECT_FALSE(texture.loadJPEGFile(missing));
    EXPECT_EQ(caller.getWidth(), 4);
    // Drops whatever the failed loads queued before the successful load is tried.
    clearReports();

    const std::string picture = std::string(ZT_BINARY_DIR) + "/texture_picture.png";
    ASSERT_TRUE(writePng(picture, 100, 50));
    EXPECT_TRUE(texture.loadPNGFile(picture));
    EXPECT_EQ(texture.getImageWidth(), 100);
    EXPECT_EQ(texture.getImageHeight(), 50);
    EXPECT_EQ(texture.getBufWidth(), 128);
    EXPECT_EQ(texture.getBufHeight(), 64);
    // Alpha 40 at (0, 0) shows that row 0 is the top of the picture; a flipped read would give
    // 255.
    EXPECT_EQ(texture.getImage()->getA(0, 0), 40);
    EXPECT_EQ(texture.getImage()->getR(1, 0), 255);
    std::remove(picture.c_str());
}
