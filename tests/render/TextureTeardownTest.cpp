// The game's sprites in a real window: whichever goes first, the window or the sprites, no GL
// texture and no registry entry is left behind, and rewriting a text between frames keeps only
// the texture of the text shown.
#include <zt/render/TextureDraw.h>

#include "support/RenderWindow.h"
#include <zt/app/SpriteModel.h>
#include <zt/scene/Scene.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* const GAME_FONT = "C:/WINDOWS/Fonts/Meiryo.ttc";

// Bytes of a texture made from an image with this storage size.
int storageBytes(const zt_Image& image) {
    return 4 * image.getBufWidth() * image.getBufHeight();
}

enum class FirstGone { WINDOW, SPRITES };

class TextureTeardown : public testing::TestWithParam<FirstGone> {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        ASSERT_EQ(zt_TextureDraw::getRegistrySize(), 0);
        window->widget().setScene(&scene);
        ASSERT_TRUE(picture->loadImage(ZT_BINARY_DIR "/grp/hit.png"));
        ASSERT_TRUE(text->loadFont(GAME_FONT));
        text->writeText("score", 1);
        scene.addModel(picture.get());
        scene.addModel(text.get());
    }

    zt_Scene scene;
    std::unique_ptr<RenderWindow> window = std::make_unique<RenderWindow>(160, 120);
    std::unique_ptr<ztut_SpriteModel> picture = std::make_unique<ztut_SpriteModel>();
    std::unique_ptr<ztut_SpriteModel> text = std::make_unique<ztut_SpriteModel>();
};

TEST_P(TextureTeardown, NothingIsLeftWhicheverGoesFirst) {
    ASSERT_TRUE(window->drawFrame());
    const zt_Image* pictureImage = picture->getTexture().getImage();
    ASSERT_NE(pictureImage, nullptr);
    EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 2);
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(),
              storageBytes(*pictureImage) + storageBytes(text->getTextImage()));

    // A longer text needs a larger image: the old texture is retired, not kept beside the new.
    text->writeText("a much longer line of score text\nand a second one", 1);
    ASSERT_TRUE(window->drawFrame());
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(),
              storageBytes(*pictureImage) + storageBytes(text->getTextImage()));

    if (GetParam() == FirstGone::WINDOW) {
        window.reset();
        EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 0);
        EXPECT_EQ(zt_TextureDraw::getTextureMemory(), 0);
        EXPECT_EQ(text->getTextImage().getTexName(), 0u);
        scene.removeModel(picture.get());
        scene.removeModel(text.get());
        picture.reset();
        text.reset();
    } else {
        scene.removeModel(picture.get());
        scene.removeModel(text.get());
        picture.reset();
        text.reset();
        EXPECT_EQ(zt_TextureDraw::getTextureMemory(), 0);
        window.reset();
    }
    EXPECT_EQ(zt_TextureDraw::getRegistrySize(), 0);
    EXPECT_EQ(zt_TextureDraw::getTextureMemory(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, TextureTeardown,
                         testing::Values(FirstGone::WINDOW, FirstGone::SPRITES),
                         [](const testing::TestParamInfo<FirstGone>& info) {
                             return std::string(info.param == FirstGone::WINDOW ? "WindowFirst"
                                                                                : "SpritesFirst");
                         });

} // namespace
