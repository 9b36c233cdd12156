#include <zt/platform/Platform.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Platform, NativePathTurnsBackslashesOfRelativePathsIntoSlashes) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"BGM\\stage_01.ogg", "BGM/stage_01.ogg"},
        {"drum\\sub\\BDTIGHT2.wav", "drum/sub/BDTIGHT2.wav"},
        {"grp/hit.png", "grp/hit.png"},
        {"mixed\\a/b\\c", "mixed/a/b/c"},
        {"", ""},
        // Windows absolute paths stay as they are, for the font lookup to recognise.
        {"C:/WINDOWS/Fonts/Meiryo.ttc", "C:/WINDOWS/Fonts/Meiryo.ttc"},
        {"C:\\WINDOWS\\Fonts\\Meiryo.ttc", "C:\\WINDOWS\\Fonts\\Meiryo.ttc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zt_platform::nativePath(c.in), c.out) << c.in;
}

TEST(Platform, ProgramFolderIsTheFolderHoldingThisTestProgram) {
    const std::string folder = zt_platform::programFolder();
    const std::string path = zt_platform::programPath();
    EXPECT_EQ(fs::path(folder), fs::canonical(ZT_BINARY_DIR "/tests"));
    EXPECT_EQ(path, folder + "/test_platform");
    EXPECT_TRUE(zt_platform::fileExists(path));
}

TEST(Platform, SetCurrentFolderChangesTheWorkingDirectoryOrFailsLeavingIt) {
    const fs::path start = fs::current_path();
    const fs::path target = fs::canonical(fs::temp_directory_path());
    EXPECT_TRUE(zt_platform::setCurrentFolder(target.string()));
    EXPECT_EQ(fs::current_path(), target);
    EXPECT_FALSE(zt_platform::setCurrentFolder((target / "zt no such folder").string()));
    EXPECT_FALSE(zt_platform::setCurrentFolder(""));
    EXPECT_EQ(fs::current_path(), target);
    EXPECT_TRUE(zt_platform::setCurrentFolder(start.string()));
}

TEST(Platform, SleepUntilMillisecondReachesItsDeadlineAndIgnoresPastOnes) {
    const uint32_t start = zt_platform::clockMilliseconds();
    // Deadlines behind the clock, also by more than the clock has counted since its start,
    // return at once; read as unsigned distances they would sleep for weeks.
    zt_platform::sleepUntilMillisecond(start - 1);
    zt_platform::sleepUntilMillisecond(start - 0x7FFFFFFFu);
    zt_platform::sleepUntilMillisecond(start - 1000000u);

    const uint32_t deadline = zt_platform::clockMilliseconds() + 20;
    zt_platform::sleepUntilMillisecond(deadline);
    EXPECT_GE(int32_t(zt_platform::clockMilliseconds() - deadline), 0);
}

TEST(Platform, ClockNeverRunsBackwards) {
    uint32_t previous = zt_platform::clockMilliseconds();
    for (int i = 0; i < 10000; ++i) {
        const uint32_t now = zt_platform::clockMilliseconds();
        EXPECT_GE(int32_t(now - previous), 0);
        previous = now;
    }
}

TEST(Platform, OpenRegularFileOpensFilesAndRefusesFoldersPipesAndDevicesWithoutBlocking) {
    const std::string folder = testing::TempDir() + "zt_platform_open";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = folder + "/bytes.bin", pipe = folder + "/pipe";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("abc", out);
        std::fclose(out);
    }
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    std::FILE* opened = zt_platform::openRegularFile(file);
    ASSERT_NE(opened, nullptr);
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, opened), 3u);
    EXPECT_STREQ(bytes, "abc");
    std::fclose(opened);

    // A pipe with no writer would block a plain fopen for good.
    for (const std::string& refused :
         {pipe, folder, std::string("/dev/zero"), folder + "/missing.bin", std::string()}) {
        std::FILE* none = zt_platform::openRegularFile(refused);
        EXPECT_EQ(none, nullptr) << refused;
        if (none) std::fclose(none);
    }
    fs::remove_all(folder);
}
