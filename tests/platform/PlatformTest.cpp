#include <zt/platform/Platform.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char* const PROGRAM_NAME = "test_platform.exe";
#else
const char* const PROGRAM_NAME = "test_platform";
#endif

// A folder of this test's own under the temporary folder, empty at the start.
fs::path freshFolder(const std::string& name) {
    const fs::path folder = fs::path(testing::TempDir()) / name;
    // The name is the same in every run, so files left by a broken-off one have to go first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A failed ASSERT in here leaves only this helper; the calling test goes on.
void writeFile(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the bytes as given, without newline translation on Windows.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path.u8string();
}

} // namespace

TEST(Platform, NativePathTurnsBackslashesOfRelativePathsIntoThisSystemsSeparators) {
    struct Case {
        const char* in;
        const char* out;
    };
#ifdef _WIN32
    // Windows reads either separator.
    const Case cases[] = {
        {"BGM\\stage_01.ogg", "BGM\\stage_01.ogg"},
        {"grp/hit.png", "grp/hit.png"},
        {"", ""},
        {"C:/WINDOWS/Fonts/Meiryo.ttc", "C:/WINDOWS/Fonts/Meiryo.ttc"},
    };
#else
    // Only relative paths are converted. A path that starts with a drive keeps its backslashes,
    // even though they are no separators on this system.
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
#endif
    for (const Case& c : cases)
        EXPECT_EQ(zt_platform::nativePath(c.in), c.out) << c.in;
}

TEST(Platform, ProgramFolderIsTheFolderHoldingThisTestProgram) {
    const std::string folder = zt_platform::programFolder();
    const std::string path = zt_platform::programPath();
    // canonical() resolves links in the build folder's path, so programFolder() is expected to
    // return the resolved form too.
    EXPECT_EQ(fs::path(folder), fs::canonical(ZT_BINARY_DIR "/tests"));
    EXPECT_EQ(fs::path(path), fs::path(folder) / PROGRAM_NAME);
    EXPECT_TRUE(zt_platform::fileExists(path));
}

TEST(Platform, SetCurrentFolderChangesTheWorkingDirectoryOrFailsLeavingIt) {
    const fs::path start = fs::current_path();
    // The system may report the working directory with links resolved, so the target is resolved
    // before the two are compared.
    const fs::path target = fs::canonical(fs::temp_directory_path());
    EXPECT_TRUE(zt_platform::setCurrentFolder(target.string()));
    EXPECT_EQ(fs::current_path(), target);
    EXPECT_FALSE(zt_platform::setCurrentFolder((target / "zt no such folder").string()));
    EXPECT_FALSE(zt_platform::setCurrentFolder(""));
    // Neither the missing folder nor the empty path may have moved the working directory.
    EXPECT_EQ(fs::current_path(), target);
    // Later tests in this process rely on the directory they were started in.
    EXPECT_TRUE(zt_platform::setCurrentFolder(start.string()));
}

TEST(Platform, AFolderDeeperThanTheOldPathLimitCanBeMadeCurrent) {
    // A game unpacked deep in a user's folders; 260 characters were once all Windows allowed.
    const fs::path start = fs::current_path();
    const fs::path top = fs::absolute(fs::path(testing::TempDir()) / "zt_platform_deep");
#ifdef _WIN32
    // The C++ library's own file calls still stop at that limit unless given the long form.
    const fs::path removable = "\\\\?\\" + top.u8string();
#else
    const fs::path removable = top;
#endif
    std::error_code error;
    fs::remove_all(removable, error);
    fs::path deep = top;
    while (deep.u8string().size() <= 300)
        deep /= "a folder of the game's installation";
#ifdef _WIN32
    fs::create_directories("\\\\?\\" + deep.u8string(), error);
#else
    fs::create_directories(deep, error);
#endif
    if (error) GTEST_SKIP() << "this system keeps paths to 260 characters: " << error.message();
    EXPECT_TRUE(zt_platform::setCurrentFolder(deep.u8string()));
#ifdef _WIN32
    std::vector<wchar_t> current(32768);
    current.resize(GetCurrentDirectoryW(DWORD(current.size()), current.data()));
    EXPECT_EQ(fs::path(std::wstring(current.begin(), current.end())), deep);
#else
    EXPECT_EQ(fs::current_path(), deep);
#endif
    EXPECT_TRUE(zt_platform::setCurrentFolder(start.string()));
    fs::remove_all(removable, error);
}

TEST(Platform, SleepUntilReachesItsDeadlineAndIgnoresPastOnes) {
    zt_platform::Clock& clock = zt_platform::systemClock();
    const uint32_t start = clock.milliseconds();
    // Deadlines behind the clock, also by more than the clock has counted since its start,
    // return at once; read as unsigned distances they would sleep for weeks.
    clock.sleepUntil(start - 1);
    clock.sleepUntil(start - 0x7FFFFFFFu);
    clock.sleepUntil(start - 1000000u);

    const uint32_t deadline = clock.milliseconds() + 20;
    clock.sleepUntil(deadline);
    EXPECT_GE(int32_t(clock.milliseconds() - deadline), 0);
}

TEST(Platform, SleepsGoInMillisecondStepsAndTheTimerPeriodIsEndedOnlyAsOftenAsItWasRaised) {
    zt_platform::Clock& clock = zt_platform::systemClock();
    // Each deadline one millisecond on: a step may take longer, never less than the clock's own.
    const uint32_t start = clock.milliseconds();
    for (int i = 0; i < 20; ++i)
        clock.sleepUntil(clock.milliseconds() + 1);
    EXPECT_GE(int32_t(clock.milliseconds() - start), 20);

    // Ends beyond the raises restore nothing; where there is no period to raise none is counted.
    const bool raised = clock.beginTimerPeriod();
    clock.endTimerPeriod();
    clock.endTimerPeriod();
    if (raised) {
        EXPECT_TRUE(clock.beginTimerPeriod());
        clock.endTimerPeriod();
    }
#ifdef _WIN32
    EXPECT_TRUE(raised);
#else
    EXPECT_FALSE(raised);
#endif
}

TEST(Platform, ClockNeverRunsBackwards) {
    zt_platform::Clock& clock = zt_platform::systemClock();
    uint32_t previous = clock.milliseconds();
    uint64_t previousMicroseconds = clock.microseconds();
    for (int i = 0; i < 10000; ++i) {
        const uint32_t now = clock.milliseconds();
        EXPECT_GE(int32_t(now - previous), 0);
        previous = now;
        const uint64_t nowMicroseconds = clock.microseconds();
        EXPECT_GE(nowMicroseconds, previousMicroseconds);
        previousMicroseconds = nowMicroseconds;
    }
}

TEST(Platform, MicrosecondsCountTheTimeTheMillisecondsDo) {
    zt_platform::Clock& clock = zt_platform::systemClock();
    const uint64_t start = clock.microseconds();
    const uint32_t deadline = clock.milliseconds() + 20;
    clock.sleepUntil(deadline);
    // At least the 19 whole milliseconds between the start's and the deadline's.
    EXPECT_GE(clock.microseconds() - start, 19000u);
}

TEST(Platform, OpenRegularFileOpensFilesAndRefusesFoldersPipesAndDevicesWithoutBlocking) {
    const fs::path folder = freshFolder("zt_platform_open");
    const std::string file = (folder / "bytes.bin").string();
    writeFile(file, "abc");

    {
        // Closed before the folder goes: Windows does not remove a file that is still open.
        const zt_platform::FileHandle opened = zt_platform::openRegularFile(file);
        ASSERT_NE(opened, nullptr);
        char bytes[4] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, opened.get()), 3u);
        EXPECT_STREQ(bytes, "abc");
    }
    EXPECT_TRUE(zt_platform::fileExists(file));
#ifdef _WIN32
    // The long form of a drive path is still a file's path.
    EXPECT_TRUE(
        zt_platform::fileExists("\\\\?\\" + fs::absolute(file).make_preferred().u8string()));
#endif

    // A pipe with no writer would block a plain fopen for good; a listening one would hand its
    // bytes over as if they were a file's.
    std::vector<std::string> refused = {folder.string(), (folder / "missing.bin").string(), ""};
#ifdef _WIN32
    const std::string pipe = "\\\\.\\pipe\\zt_platform_" + std::to_string(GetCurrentProcessId());
    HANDLE server =
        CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 4, 64, 64, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    refused.insert(refused.end(),
                   {pipe, "//./pipe/zt_platform_" + std::to_string(GetCurrentProcessId()), "NUL",
                    "\\\\.\\NUL", "CON", "\\\\?\\GLOBALROOT\\Device\\Null",
                    file + std::string(1, '\0') + "tail"});
#else
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    refused.insert(refused.end(), {pipe, "/dev/zero"});
#endif
    for (const std::string& path : refused) {
        EXPECT_EQ(zt_platform::openRegularFile(path), nullptr) << path;
        EXPECT_FALSE(zt_platform::fileExists(path)) << path;
    }
#ifdef _WIN32
    CloseHandle(server);
#endif
    fs::remove_all(folder);
}

TEST(Platform, NamesOutsideAsciiReachTheFileSystemAsTheyAre) {
    // UTF-8 throughout, as the toolkit's strings are.
    const std::string name = u8"\u30c6\u30b9\u30c8 \u00e9t\u00e9";
    const fs::path folder = freshFolder("zt_platform_names") / fs::u8path(name);
    fs::create_directories(folder);
    const std::string file = (folder / fs::u8path(name + ".bin")).u8string();
    writeFile(fs::u8path(file), "abc");
    EXPECT_TRUE(zt_platform::fileExists(file));
    EXPECT_NE(zt_platform::openRegularFile(file), nullptr);

    const fs::path start = fs::current_path();
    ASSERT_TRUE(zt_platform::setCurrentFolder(folder.u8string()));
    EXPECT_EQ(fs::current_path(), fs::canonical(folder));
    EXPECT_TRUE(zt_platform::fileExists(name + ".bin"));
    // Bytes that are not UTF-8 name nothing.
    EXPECT_FALSE(zt_platform::fileExists("\xff\xfe.bin"));
    EXPECT_FALSE(zt_platform::setCurrentFolder("\xff\xfe"));
    EXPECT_TRUE(zt_platform::setCurrentFolder(start.u8string()));
    fs::remove_all(folder.parent_path());
}
