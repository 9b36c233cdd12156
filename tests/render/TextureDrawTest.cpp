/*
 * Checks how images become GL textures by comparing screen pixels, texels and the drawer's
 * counters with a known picture. The first drawFrame uploads the image, gives it a texture name
 * and clears its update flag; later frames send pixels again only after a change. The counters
 * belong to zt_TextureDraw and not to a window, so the expected totals rely on earlier tests
 * having released their textures. GL queries run in the callback given to drawFrame, where the
 * context is current.
 */
#include <zt/render/TextureDraw.h>

#include "support/RenderWindow.h"
#include <zt/image/Image.h>
#include <zt/image/Texture.h>
#include <zt/scene/Model.h>
#include <zt/scene/Projection.h>
#include <zt/scene/Scene.h>
#include <zt/shape/IndexFaceSet.h>

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int WINDOW_SIZE = 128;
constexpr int PICTURE_W = 100;
constexpr int PICTURE_H = 50;
// 100 x 50 rounded up to powers of two, at four bytes a pixel: 32768.
constexpr int STORAGE_BYTES = 128 * 64 * 4;

struct Rgb {
    int r, g, b;
};

// A colour that differs for every pixel of the picture.
Rgb patternAt(int x, int y) {
    // The largest values, 198 and 245, still fit a byte. Blue at 128 differs from both the
    // padding's 255 and the background's 0.
    return {x * 2, y * 5, 128};
}

// Texels of the bound texture's level 0, rows bottom-up.
std::vector<unsigned char> readTexture(unsigned int name, int width, int height) {
    // glGetTexImage writes the whole level whatever the buffer's size, so width and height must be
    // those of the storage, 128 x 64, not of the picture.
    std::vector<unsigned char> texels(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// A 100 x 50 picture (128 x 64 storage, padding blue) on a rectangle of the same size in
// pixels: one world unit is one pixel, the scene's default camera looks along -z.
class TextureDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        scene.setProjection(&ortho);
        window->widget().setScene(&scene);
        ASSERT_TRUE(image.newImage(PICTURE_W, PICTURE_H));
        image.fillColor(0, 0, 255, 255);
        for (int y = 0; y < PICTURE_H; ++y)
            for (int x = 0; x < PICTURE_W; ++x) {
                const Rgb c = patternAt(x, y);
                image.setRGBA(x, y, c.r, c.g, c.b, 255);
            }
        rect.setImage(&image);
        // Texels replace the material's colour, so the screen can be compared exactly with the
        // pattern.
        rect.setTextureFunction(TEXFUNC_REPLACE);
        ASSERT_TRUE(rect.setRectSize(PICTURE_W, PICTURE_H));
        sprite.glMoveTo(0.0, 0.0, -100.0);
        scene.addModel(&sprite);
    }

    // The screen pixel showing picture pixel (x, y), y from the top row.
    RenderPixel shown(int x, int y) const {
        // Flips y, as window rows count from the bottom: picture (0, 0) is at column 14, row 88,
        // and (99, 49) at column 113, row 39.
        return window->pixel(WINDOW_SIZE / 2 - PICTURE_W / 2 + x,
                             WINDOW_SIZE / 2 + PICTURE_H / 2 - 1 - y);
    }

    zt_Scene scene;
    zt_Ortho ortho{
        -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, -WINDOW_SIZE / 2.0, WINDOW_SIZE / 2.0, 1.0, 1000.0};
    // Held by pointer so that a test can destroy the window while the image is still alive.
    std::unique_ptr<RenderWindow> window = std::make_unique<RenderWindow>(WINDOW_SIZE, WINDOW_SIZE);
    zt_Image image;
    zt_RectTexture rect;
    zt_Model sprite{&rect};
};

} // namespace

TEST_F(TextureDrawTest, PaddedPictureIsShownPixelForPixelWithoutItsPadding) {
    ASSERT_TRUE(window->drawFrame());
    int wrong = 0;
    for (int y = 0; y < PICTURE_H; ++y)
        for (int x = 0; x < PICTURE_W; ++x) {
            const RenderPixel p = shown(x, y);
            const Rgb c = patternAt(x, y);
            if (p.r != c.r || p.g != c.g || p.b != c.b) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // Just outside the rectangle nothing was drawn.
    EXPECT_EQ(shown(PICTURE_W, 0).b, 0);
    EXPECT_EQ(shown(0, -1).b, 0);
}

TEST_F(TextureDrawTest, AMeshAfterATextureIsDrawnWithTexturingOff) {
    // The model is told the name it was drawn with.
    class Watched : public zt_Model {
    public:
        using zt_Model::zt_Model;
        unsigned int bound = 0;
        void onTextureBind(unsigned int name) override { bound = name; }
    };
    Watched watched(&rect);
    watched.glMoveTo(0.0, 0.0, -100.0);
    scene.removeModel(&sprite);
    scene.addModel(&watched);
    zt_IndexFaceSet box;
    box.generateBlock(10.0, 10.0, 10.0);
    zt_Model block(&box);
    zt_Material yellow;
    yellow.setAmbient(1.0, 1.0, 0.0);
    block.setMaterial(yellow);
    // The block is sampled at row 109, clear of the textured rectangle, whose top row is 88.
    block.glMoveTo(0.0, 45.0, -50.0);
    scene.addModel(&block);
    // Starts true so that the test fails if the callback never runs.
    GLboolean texturing = GL_TRUE;
    ASSERT_TRUE(window->drawFrame([&] { texturing = glIsEnabled(GL_TEXTURE_2D); }));
    EXPECT_FALSE(texturing);
    EXPECT_EQ(watched.bound, image.getTexName());
    const RenderPixel p = window->pixel(WINDOW_SIZE / 2, WINDOW_SIZE / 2 + 45);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.b, 0);
}

TEST_F(TextureDrawTest, UploadsOnceAndResendsTheWholeImageAfterAPixelChange) {
    ASSERT_TRUE(window->drawFrame());
    const unsigned int name = image.getTexName();
    EXPECT_NE(name, 0u);
    EXPECT_FALSE(image.getUpdate());
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), STORAGE_BYTES);
    ASSERT_TRUE(window->drawFrame());
    EXPECT_EQ(image.getTexName(), name);
    EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 1);
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), STORAGE_BYTES);

    // This pixel was (140, 200, 128), so white on the screen proves that the change reached the
    // existing texture.
    ASSERT_TRUE(image.setRGB(70, 40, 255, 255, 255));
    ASSERT_TRUE(image.getUpdate());
    ASSERT_TRUE(window->drawFrame());
    const RenderPixel p = shown(70, 40);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.b, 255);
    EXPECT_EQ(image.getTexName(), name);
    EXPECT_FALSE(image.getUpdate());
    EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 1);
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), STORAGE_BYTES);
}

TEST_F(TextureDrawTest, AnUpdateAreaSendsOnlyThatBlock) {
    ASSERT_TRUE(window->drawFrame());
    // White inside the area (10, 5, 4, 2) and just around it; only the inside may arrive.
    for (int y = 4; y <= 7; ++y)
        for (int x = 9; x <= 14; ++x)
            image.setRGB(x, y, 255, 255, 255);
    // Narrows the pending upload to columns 10 to 13 of picture rows 5 and 6. The white ring
    // around them stays in the image and must not show up in the texture.
    image.setUpdateArea(10, 5, 4, 2);
    std::vector<unsigned char> texels;
    ASSERT_TRUE(window->drawFrame([&] { texels = readTexture(image.getTexName(), 128, 64); }));
    // Guards the indexing below, as texels stays empty if the callback did not run.
    ASSERT_EQ(texels.size(), std::size_t(STORAGE_BYTES));
    // The block lands at storage column 10, row 43 (= 50 - 5 - 2), 4 x 2 texels.
    for (int row = 42; row <= 45; ++row)
        for (int col = 9; col <= 14; ++col) {
            const bool inside = row >= 43 && row <= 44 && col >= 10 && col <= 13;
            const unsigned char* t = &texels[(std::size_t(row) * 128 + col) * 4];
            // Texture rows run upwards: row 42 is picture row 7, row 45 is picture row 4.
            const Rgb old = patternAt(col, PICTURE_H - 1 - row);
            if (inside)
                EXPECT_EQ(t[2], 255) << col << ", " << row;
            else
                EXPECT_EQ(t[2], old.b) << col << ", " << row;
            EXPECT_EQ(t[0], inside ? 255 : old.r) << col << ", " << row;
        }
}

TEST_F(TextureDrawTest, NewImageDeletesTheTextureAndItsMemory) {
    ASSERT_TRUE(window->drawFrame());
    const unsigned int name = image.getTexName();
    ASSERT_NE(name, 0u);
    ASSERT_EQ(zt_TextureDraw::getTextureMemory(), STORAGE_BYTES);

    ASSERT_TRUE(image.newImage(200, 100));
    // The name and its memory go at once, without another frame, but the registry entry still
    // counts. The next upload adds a second entry, so the registry reaches 2 while memory covers
    // just the new texture.
    EXPECT_EQ(image.getTexName(), 0u);
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), 0);
    EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 1);
    // GL may give the freed name to the new texture, and then glIsTexture is rightly true; a live
    // old name counts as a failure only when the image now has another.
    GLboolean stillThere = GL_TRUE;
    ASSERT_TRUE(window->drawFrame([&] { stillThere = glIsTexture(name); }));
    // That frame uploaded the new 256 x 128 storage afresh.
    EXPECT_FALSE(stillThere && image.getTexName() != name);
    EXPECT_NE(image.getTexName(), 0u);
    EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 2);
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), 256 * 128 * 4);
}

TEST_F(TextureDrawTest, DestroyingAnImageOrTheWindowReleasesItsTexture) {
    auto other = std::make_unique<zt_Image>(64, 64);
    zt_RectTexture otherRect(other.get());
    zt_Model otherSprite(&otherRect);
    otherSprite.glMoveTo(0.0, 40.0, -100.0);
    scene.addModel(&otherSprite);
    ASSERT_TRUE(window->drawFrame());
    ASSERT_EQ(zt_TextureDraw::getTextureMemory(), STORAGE_BYTES + 64 * 64 * 4);

    otherRect.setImage(nullptr);
    other.reset();
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), STORAGE_BYTES);

    // The image outlives the window here, so the window's end has to reset the image's texture
    // name as well as the counters.
    window.reset();
    EXPECT_EQ(image.getTexName(), 0u);
    EXPECT_FALSE(image.getUpdate());
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), 0);
    EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 0);
}
