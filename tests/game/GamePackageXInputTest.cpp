// The game as a Debian user gets it: its package unpacked into an empty root and started from
// there, it finds its music, samples and pictures through the links beside the program, shows
// its window and no alert, and ends with 0 on Escape.
#include "support/DisplayPolicy.h"
#include "support/GameProcess.h"
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace zt_game_test;

namespace {

// The one game package among the packages that cpack made.
std::filesystem::path gamePackage() {
    for (const auto& entry : std::filesystem::directory_iterator(ZT_PACKAGE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ztgame_", 0) == 0 && entry.path().extension() == ".deb")
            return entry.path();
    }
    return {};
}

} // namespace

TEST(GamePackage, RunsFromAnEmptyRootWithItsAssetsAndNoAlert) {
    ZT_NEED_DISPLAY();
    const std::filesystem::path package = gamePackage();
    ASSERT_FALSE(package.empty()) << "no ztgame_*.deb in " << ZT_PACKAGE_DIR;
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("zt_game_package_" + std::to_string(zt_test::processId()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    run("dpkg-deb -x '" + package.string() + "' '" + root.string() + "'");

    // The program's folder holds links to the assets, which lie where Debian keeps game data.
    const std::filesystem::path program = root / "usr/lib/games/ztgame";
    for (const char* folder : {"BGM", "drum", "SE", "grp"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(program / folder)) << folder;
        EXPECT_TRUE(std::filesystem::is_directory(root / "usr/share/games/ztgame" / folder))
            << folder;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(program / "grp/hit.png"));
    ASSERT_TRUE(std::filesystem::is_symlink(root / "usr/games/ztgame"));

    // Started through the link a player's PATH finds, from a folder that holds nothing.
    const std::filesystem::path log = root / "game.log";
    std::filesystem::current_path(root);
    GameProcess game((root / "usr/games/ztgame").string(), {}, log.string());
    ASSERT_TRUE(game.started());
    const std::string id = waitForWindow("ZTUT Window", 10);
    ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";

    // A missing asset would show its alert while the game sets up its sounds and sprites.
    EXPECT_EQ(closeNextAlert(game, "ZTUT Window", 3), "") << "an alert came up";
    EXPECT_TRUE(game.running());

    focus(id);
    run("xdotool key --clearmodifiers Escape");
    EXPECT_EQ(game.waitForExit(std::chrono::seconds(5)), 0);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root);
}
