// The game's scene and sprites as its window draws them, read back from GL in this process and
// held against the README's screenshot, which the end-to-end game test takes of the running game
// under Xvfb. Where screenshots show no GL widget (Wine on Xvfb), this is how the drawing of the
// Windows build is compared with the Linux one.
#include "FrameStep.h"
#include "GameState.h"

#include <zt/app/GameWindow.h>
#include <zt/app/Window.h>

#include "support/AudioFixtures.h"
#include "support/GameKeyScript.h"

#include <FL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
// Text layout, GL rounding and the two builds' FreeType versions may move a few edges: a pixel
// counts as differing when a channel is off by more than this, and at most 2 % may differ.
constexpr int CHANNEL_TOLERANCE = 32;
constexpr double DIFFERING_SHARE = 0.02;

// RGB rows from the top.
std::vector<unsigned char> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (image.width != WIDTH || image.height != HEIGHT ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

bool writePng(const std::string& path, const std::vector<unsigned char>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = WIDTH;
    image.height = HEIGHT;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

} // namespace

TEST(GameFrame, TheFirstFramesLookAsTheReadmeScreenshot) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    const std::vector<unsigned char> expected =
        readPng((fs::path(ZT_SOURCE_DIR) / "docs" / "screenshot.png").string());
    ASSERT_FALSE(expected.empty());

    // As the game's entry sets the window up; its pictures come from a folder of their own,
    // made current after the window has made the program's folder current.
    ztut_GameWindow window;
    window.setSize(WIDTH, HEIGHT);
    window.setBackgroundColor(0.3, 0.6, 0.8);
    window.showGuides(15);
    window.open();
    const fs::path previous = fs::current_path();
    const std::string folder = zt_audio_test::makeTempFolder("game_frame");
    fs::create_directories(fs::path(folder) / "grp");
    for (const char* name : {"grp/hit.png", "grp/pop_font.png"})
        fs::copy_file(fs::path(ZT_BINARY_DIR) / name, fs::path(folder) / name);
    fs::current_path(folder);
    GameState game;
    setupScene(game, window);
    std::vector<std::string> alerts;
    setupSprites(game, window, [&](const char* text) { alerts.emplace_back(text); });
    EXPECT_TRUE(alerts.empty()) << alerts.front();

    // A loaded machine may take seconds over the first GL frame; a few frames more let the
    // camera settle behind the sphere as it does in the running game.
    GameKeyScript keys;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int framesDrawn = 0;
    while (framesDrawn < 5 && std::chrono::steady_clock::now() < giveUp && window.update()) {
        keys.next("");
        frameStep(game, keys);
        if (window.widget().wasDrawn()) ++framesDrawn;
    }
    ASSERT_TRUE(window.widget().wasDrawn());

    // What the last frame left in the back buffer, rows turned to run from the top.
    window.widget().make_current();
    std::vector<unsigned char> bottomUp(std::size_t(WIDTH) * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> frame(bottomUp.size());
    const std::size_t row = std::size_t(WIDTH) * 3;
    for (int y = 0; y < HEIGHT; ++y)
        std::copy_n(&bottomUp[std::size_t(HEIGHT - 1 - y) * row], row,
                    &frame[std::size_t(y) * row]);
    fs::current_path(previous);
    fs::remove_all(folder);
    fs::create_directories(fs::path(ZT_BINARY_DIR) / "screenshots");
    EXPECT_TRUE(
        writePng((fs::path(ZT_BINARY_DIR) / "screenshots" / "game-frame.png").string(), frame));

    int differing = 0;
    for (std::size_t i = 0; i < frame.size(); i += 3)
        for (std::size_t c = i; c < i + 3; ++c)
            if (std::abs(int(frame[c]) - int(expected[c])) > CHANNEL_TOLERANCE) {
                ++differing;
                break;
            }
    EXPECT_LE(differing, int(DIFFERING_SHARE * WIDTH * HEIGHT))
        << "pixels differ from docs/screenshot.png; the frame is in screenshots/game-frame.png";
}
