// The model viewer started as a user would, on a textured glTF and on an OBJ with its MTL: its
// window shows the model in the file's colours, Escape ends it with 0; a missing or unreadable
// file is named in one line and ends it with 1.
#include "MeshFixtures.h"
#include "support/DisplayPolicy.h"
#include "support/FrameWait.h"
#include "support/GameProcess.h"
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zt_game_test;

namespace {

const char* const TITLE = "ZT model viewer";

class ModelViewer : public testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("zt_model_viewer_" + std::to_string(zt_test::processId()));
        fs::create_directories(folder);
    }
    void TearDown() override { zt_test::removeFolder(folder.string()); }

    std::string write(const std::string& name, const zt_fixture::Bytes& bytes) const {
        EXPECT_TRUE(zt_fixture::writeFile((folder / name).string(), bytes));
        return (folder / name).string();
    }
    std::string write(const std::string& name, const std::string& text) const {
        return write(name, zt_fixture::Bytes(text.begin(), text.end()));
    }
    std::string log() const {
        std::ifstream in(folder / "viewer.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Shows the file, waits until a screenshot satisfies `shows` (where screenshots show GL
    // widgets), then presses Escape; the exit code.
    int showAndQuit(const std::string& file, const std::function<bool(const Screenshot&)>& shows) {
        GameProcess viewer(ZT_MODEL_VIEWER_PATH, {}, (folder / "viewer.log").string(), {file});
        EXPECT_TRUE(viewer.started());
        const std::string id = waitForWindow(TITLE, 10);
        EXPECT_FALSE(id.empty()) << "no window named " << TITLE << "; log: " << log();
        if (id.empty()) return -1;
        const std::string shotPath = (folder / "shot.png").string();
        Screenshot shot;
        const bool showsGl = screenShowsGlWidgets();
        zt_test::waitForFrame([&] { return !shot.empty() && (!showsGl || shows(shot)); },
                              [&] { shot = grabWindow(id, shotPath); });
        EXPECT_FALSE(shot.empty());
        if (showsGl && !shot.empty()) {
            EXPECT_TRUE(shows(shot)) << "screenshot in " << shotPath;
        }
        focus(id);
        run("xdotool key --clearmodifiers Escape");
        return viewer.waitForExit(std::chrono::seconds(5));
    }

    fs::path folder;
};

bool near(const Rgb& p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

// Whether some pixel of the row through the middle is dominated by each channel in turn.
bool rowShowsRedGreenAndBlue(const Screenshot& shot, int y) {
    bool red = false, green = false, blue = false;
    for (int x = 0; x < shot.width; ++x) {
        const Rgb& p = shot.at(x, y);
        red = red || (p.r > 150 && p.g < 60 && p.b < 60);
        green = green || (p.g > 150 && p.r < 60 && p.b < 60);
        blue = blue || (p.b > 150 && p.r < 60 && p.g < 60);
    }
    return red && green && blue;
}

} // namespace

TEST_F(ModelViewer, ShowsATexturedGlbAndEndsWithZeroOnEscape) {
    ZT_NEED_DISPLAY();
    const std::string glb =
        write("scene.glb", zt_fixture::gltfScene(zt_fixture::GltfStorage::BINARY_CHUNK).main);
    // The square stands turned a quarter, its picture's top row going up its left side: red at
    // the bottom, blue above the middle, modulated by the material's base colour.
    EXPECT_EQ(showAndQuit(glb,
                          [](const Screenshot& s) {
                              const int x = s.width / 2 - 60;
                              return s.at(x, s.height / 2 + 140).r > 150 &&
                                     s.at(x, s.height / 2 + 140).g < 60 &&
                                     !near(s.at(x, s.height / 2 - 60), 64, 71, 82, 6);
                          }),
              0)
        << log();
}

TEST_F(ModelViewer, ShowsAnObjWithItsMtlAndPicture) {
    ZT_NEED_DISPLAY();
    write("quad picture.png", zt_fixture::meshPicturePng());
    write("quad.mtl", zt_fixture::texturedQuadMtl("quad picture.png"));
    const std::string obj = write("quad.obj", zt_fixture::texturedQuadObj("quad.mtl"));
    EXPECT_EQ(
        showAndQuit(
            obj, [](const Screenshot& s) { return rowShowsRedGreenAndBlue(s, s.height / 2 - 80); }),
        0)
        << log();
}

TEST_F(ModelViewer, AMissingOrUnreadableFileIsNamedInOneLineAndEndsWithOne) {
    ZT_NEED_DISPLAY();
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {(folder / "missing.gltf").string(), "File Open Error."},
        {write("broken.glb", std::string("glTF\x02\0\0\0", 8) + "garbage"), "Format Error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GameProcess viewer(ZT_MODEL_VIEWER_PATH, {}, (folder / "viewer.log").string(), {c.file});
        ASSERT_TRUE(viewer.started());
        EXPECT_EQ(viewer.waitForExit(std::chrono::seconds(10)), 1);
        const std::string text = log();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("cannot show"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}
