// Images that GL cannot take as textures: reported once, never drawn as an untextured quad, and
// tried again only once their storage changed; and the GL's largest texture side reaching the
// picture readers when a window opens.
#include <zt/render/TextureDraw.h>

#include "support/DisplayPolicy.h"
#include "support/RenderWindow.h"
#include <zt/base/ErrorService.h>
#include <zt/image/Image.h>
#include <zt/image/Texture.h>
#include <zt/material/Material.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int SIZE = 128;

// A white rectangle of 64 x 64 pixels in the middle of a black view: white where a texture
// failed and GL drew the bare quad, the picture's colour where it was drawn.
class TextureUploadTest : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
        scene.setProjection(&ortho);
        window->widget().setScene(&scene);
        white.setAmbient(1.0, 1.0, 1.0);
        white.setEmission(1.0, 1.0, 1.0);
        sprite.setMaterial(white);
        rect.setImage(&image);
        ASSERT_TRUE(rect.setRectSize(64, 64));
        sprite.glMoveTo(0.0, 0.0, -100.0);
        scene.addModel(&sprite);
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
        zt_Image::setMaxTextureSide(ZT_IMAGE_MAX_STORAGE);
    }

    // GL's largest texture side, asked within a frame.
    int maxTextureSide() {
        GLint side = 0;
        EXPECT_TRUE(window->drawFrame([&] { glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side); }));
        return side;
    }
    RenderPixel centre() const { return window->pixel(SIZE / 2, SIZE / 2); }

    zt_Scene scene;
    zt_Ortho ortho{-SIZE / 2.0, SIZE / 2.0, -SIZE / 2.0, SIZE / 2.0, 1.0, 1000.0};
    std::unique_ptr<RenderWindow> window = std::make_unique<RenderWindow>(SIZE, SIZE);
    zt_Material white;
    zt_Image image;
    zt_RectTexture rect;
    zt_Model sprite{&rect};
};

} // namespace

TEST_F(TextureUploadTest, ImageWiderThanTheLargestTextureIsReportedOnceAndNotDrawn) {
    const int side = maxTextureSide();
    ASSERT_GT(side, 0);
    // One pixel wider than GL holds: its storage is twice the largest side.
    ASSERT_TRUE(image.newImage(side + 1, 1));
    image.fillColor(0, 200, 0, 255);

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(window->drawFrame());
        const RenderPixel p = centre();
        EXPECT_EQ(p.r, 0);
        EXPECT_EQ(p.g, 0);
        EXPECT_EQ(p.b, 0);
        EXPECT_TRUE(zt_TextureDraw::isRefused(image));
        EXPECT_EQ(image.getTexName(), 0u);
        EXPECT_EQ(zt_TextureDraw::getTextureMemory(), 0);
    }
    // One report for both frames.
    ASSERT_EQ(pendingReports().size(), 1u);
    const zt_Report& report = pendingReports().front();
    EXPECT_EQ(report.className, "zt_TextureDraw");
    EXPECT_EQ(report.methodName, "uploadTexture");
    EXPECT_EQ(report.code, 1);
    EXPECT_EQ(report.message, "Texture Too Large Error.");
    clearReports();

    // Pixel writes leave it refused; new storage is tried again, and shown.
    ASSERT_TRUE(image.setRGB(0, 0, 1, 2, 3));
    ASSERT_TRUE(window->drawFrame());
    EXPECT_TRUE(pendingReports().empty());
    ASSERT_TRUE(image.newImage(64, 64));
    image.fillColor(0, 200, 0, 255);
    ASSERT_TRUE(window->drawFrame());
    EXPECT_FALSE(zt_TextureDraw::isRefused(image));
    const RenderPixel p = centre();
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 200);
    EXPECT_EQ(p.b, 0);
    EXPECT_NE(image.getTexName(), 0u);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(TextureUploadTest, RefusalsEndWithTheImageAndWithReleasingEveryTexture) {
    const int side = maxTextureSide();
    {
        zt_Image doomed(1, side + 1);
        rect.setImage(&doomed);
        ASSERT_TRUE(window->drawFrame());
        EXPECT_TRUE(zt_TextureDraw::isRefused(doomed));
        rect.setImage(&image);
    }
    // An image made where the refused one lived is not taken for it.
    zt_Image fresh(64, 64);
    fresh.fillColor(0, 0, 180, 255);
    rect.setImage(&fresh);
    ASSERT_TRUE(window->drawFrame());
    EXPECT_FALSE(zt_TextureDraw::isRefused(fresh));
    EXPECT_EQ(centre().b, 180);

    ASSERT_TRUE(image.newImage(side + 1, 1));
    rect.setImage(&image);
    ASSERT_TRUE(window->drawFrame());
    ASSERT_TRUE(zt_TextureDraw::isRefused(image));
    window->drawFrame([] { zt_TextureDraw::releaseAllTextures(); });
    EXPECT_FALSE(zt_TextureDraw::isRefused(image));
    EXPECT_EQ(pendingReports().size(), 2u);
}

// The readers learn the limit as the window opens, so that a program that reads its pictures
// after opening its window has them refused as they are read.
TEST_F(TextureUploadTest, AShownWindowGivesThePictureReadersItsLargestTextureSide) {
    zt_Image::setMaxTextureSide(ZT_IMAGE_MAX_STORAGE);
    const int side = maxTextureSide();
    ASSERT_GT(side, 0);
    EXPECT_EQ(zt_Image::getMaxTextureSide(), std::min(side, ZT_IMAGE_MAX_STORAGE));
    zt_Image::setMaxTextureSide(ZT_IMAGE_MAX_STORAGE);
    EXPECT_EQ(window->drawFrame([] { zt_TextureDraw::adoptTextureLimit(); }), true);
    EXPECT_EQ(zt_Image::getMaxTextureSide(), std::min(side, ZT_IMAGE_MAX_STORAGE));
}
