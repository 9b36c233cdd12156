// Where a font path leads: each case resolved in a fresh run of this program whose fontconfig
// knows only the fonts of one folder, because fontconfig reads its configuration once per
// process.
#include <zt/platform/Platform.h>

#include "support/GameProcess.h"
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The installed font fontconfig picks for the pattern, as its own command finds it with the
// system's configuration, also in the fresh runs.
std::string installedFont(const std::string& pattern) {
    // The variable is dropped for this command because the fresh runs inherit it. With it they
    // would see only the one-font folder and work out other paths than the first run did.
    return zt_game_test::run("env -u FONTCONFIG_FILE fc-match -f '%{file}' '" + pattern + "'");
}

// A folder shared with the fresh runs: they find it through the environment and keep what the
// first run made there.
std::string sharedFolder() {
    // If the variable is set, this is a fresh run, and it must not clear the folder its parent is
    // using.
    if (const char* folder = std::getenv("ZT_FONT_PATH_FOLDER")) return folder;
    // The process id keeps test programs running at the same time out of each other's folders.
    const std::string folder =
        testing::TempDir() + "zt_font_path_" + std::to_string(zt_test::processId());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Child processes inherit the environment, so this has to happen before the first death test
    // starts.
    zt_test::setEnvironment("ZT_FONT_PATH_FOLDER", folder);
    return folder;
}

// A fontconfig configuration whose one font folder holds a link to `font`; its path.
std::string configWith(const std::string& folder, const std::string& name,
                       const std::string& font) {
    const std::string fonts = folder + "/" + name;
    const std::string config = folder + "/" + name + ".conf";
    // An existing configuration means that a fresh run came here again; creating the link a second
    // time would throw.
    if (!fs::exists(config)) {
        fs::create_directories(fonts);
        // The link keeps the font's file name, from which the test builds the paths it expects.
        fs::create_symlink(font, fs::path(fonts) / fs::path(font).filename());
        std::ofstream(config) << "<fontconfig><dir>" << fonts << "</dir><cachedir>" << folder
                              << "/cache</cachedir></fontconfig>\n";
    }
    return config;
}

} // namespace

TEST(FontPath, OnlyWindowsFontFolderPathsMapToAnInstalledFontOfTheirLanguage) {
    // In this style the program is started anew for each death test and runs this test from the
    // top up to the case in question. The setup below must therefore give the same result when
    // repeated.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string japanese = installedFont(":lang=ja");
    const std::string latin = installedFont("sans:lang=en");
    // An empty answer from fontconfig is no regular file, so the test stops here when no suitable
    // font is installed.
    ASSERT_TRUE(fs::is_regular_file(japanese)) << japanese;
    ASSERT_TRUE(fs::is_regular_file(latin)) << latin;
    // The Latin font must not claim Japanese, or the configuration meant to lack a Japanese font
    // would offer one.
    ASSERT_EQ(zt_game_test::run("fc-query -f '%{lang}' '" + latin + "'").find("ja"),
              std::string::npos);

    const std::string folder = sharedFolder();
    const std::string withJapanese = configWith(folder, "japanese", japanese);
    const std::string latinOnly = configWith(folder, "latin", latin);
    // fontconfig reports a font by its path in the configured folder, so the link is expected and
    // not the file it points to.
    const std::string linkedJapanese =
        folder + "/japanese/" + fs::path(japanese).filename().string();
    const std::string linkedLatin = folder + "/latin/" + fs::path(latin).filename().string();
    const std::string pipe = folder + "/pipe.ttf";
    // The fresh runs find the pipe already made, and making it again would fail.
    if (!fs::exists(pipe)) {
        ASSERT_TRUE(zt_test::makeNamedPipe(pipe));
    }

    struct Case {
        const char* what;
        std::string path;
        std::string config;
        std::string expected;
    };
    // A path that cannot be mapped comes back unchanged, while something that exists but is not a
    // regular file gives an empty string.
    const Case cases[] = {
        {"an existing file", linkedLatin, withJapanese, linkedLatin},
        {"a missing relative path", "fonts/Meiryo.ttc", withJapanese, "fonts/Meiryo.ttc"},
        {"a relative Windows\\Fonts without a drive", "Windows/Fonts/meiryo.ttc", withJapanese,
         "Windows/Fonts/meiryo.ttc"},
        {"the game's font with a Japanese font installed", "C:/WINDOWS/Fonts/Meiryo.ttc",
         withJapanese, linkedJapanese},
        {"backslashes, another drive, any case", "d:\\windows\\FONTS\\MSGOTHIC.TTC", withJapanese,
         linkedJapanese},
        {"mixed separators", "C:\\Windows/Fonts\\meiryo.ttc", withJapanese, linkedJapanese},
        {"the game's font without a Japanese font", "C:/WINDOWS/Fonts/Meiryo.ttc", latinOnly,
         "C:/WINDOWS/Fonts/Meiryo.ttc"},
        {"a Latin Windows font with a Latin font installed", "C:/Windows/Fonts/arial.ttf",
         latinOnly, linkedLatin},
        {"a font Windows does not ship", "C:/Windows/Fonts/zt-unknown.ttf", withJapanese,
         "C:/Windows/Fonts/zt-unknown.ttf"},
        {"a subfolder of the font folder", "C:/Windows/Fonts/old/meiryo.ttc", withJapanese,
         "C:/Windows/Fonts/old/meiryo.ttc"},
        {"another Windows folder", "C:/Users/player/meiryo.ttc", withJapanese,
         "C:/Users/player/meiryo.ttc"},
        {"a missing POSIX path", "/usr/share/fonts/zt-missing/Meiryo.ttc", withJapanese,
         "/usr/share/fonts/zt-missing/Meiryo.ttc"},
        {"a named pipe", pipe, withJapanese, ""},
        {"a folder", folder + "/japanese", withJapanese, ""},
    };
    for (const Case& c : cases) {
        // Set in the parent before the child starts, so the child's fontconfig finds it on its
        // first use.
        zt_test::setEnvironment("FONTCONFIG_FILE", c.config);
        // The child reports through its exit code, 0 for the expected path, and prints the
        // resolved path to stderr for the failure message. _Exit ends it on the spot, so only the
        // parent reaches the cleanup below.
        EXPECT_EXIT(
            {
                const std::string resolved = zt_platform::resolveFontPath(c.path);
                std::fprintf(stderr, "resolved to \"%s\"\n", resolved.c_str());
                std::_Exit(resolved == c.expected ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.what << ": " << c.path << " should resolve to \"" << c.expected << "\"";
    }
    // The variables go before the folder does, so that later code in this process is not pointed
    // at a configuration that no longer exists.
    zt_test::unsetEnvironment("FONTCONFIG_FILE");
    zt_test::unsetEnvironment("ZT_FONT_PATH_FOLDER");
    fs::remove_all(folder);
}
