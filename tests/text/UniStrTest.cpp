#include <zt/text/UniStr.h>

#include <zt/base/ErrorService.h>

#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Units = std::vector<int32_t>;

std::string bytesOf(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::vector<Units> readLines(zt_UniStr& text) {
    std::vector<Units> lines;
    zt_UniStr line;
    while (text.readLine(line))
        lines.push_back(line.getCodes());
    return lines;
}

// A temporary folder for the files a test writes, removed with the fixture.
class UniStrFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zt_unistr_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
    }
    void TearDown() override {
        zt_UniStr::setDefaultMaxFileBytes(ZT_UNISTR_DEFAULT_MAX_FILE_BYTES);
        clearReports();
        setReportMode(REPORT_OFF);
        std::filesystem::remove_all(folder);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void expectReadFileReport() {
        ASSERT_EQ(pendingReports().size(), 1u);
        const zt_Report& report = pendingReports().front();
        EXPECT_EQ(report.className, "zt_UniStr");
        EXPECT_EQ(report.methodName, "readFile");
        EXPECT_EQ(report.code, 1);
        EXPECT_EQ(report.message, "");
        clearReports();
    }

    std::filesystem::path folder;
};

} // namespace

TEST(UniStr, CodesCanBeReadAndEdited) {
    zt_UniStr text;
    EXPECT_EQ(text.getObjectType(), TYPE_UNISTR);
    EXPECT_EQ(text.getCodeCount(), 0);
    EXPECT_EQ(text.getCodeAt(0), -1);
    text.removeLastCode();
    text.appendCode(0x41);
    text.appendCode(0x3042);
    text.appendCode(0x42);
    text.removeLastCode();
    EXPECT_EQ(text.getCodeCount(), 2);
    EXPECT_EQ(text.getCodeAt(1), 0x3042);
    EXPECT_EQ(text.getCodeAt(2), -1);
    EXPECT_EQ(text.getCodeAt(-1), -1);

    zt_UniStr copy;
    copy.appendCode(0x7A);
    copy.assign(nullptr);
    EXPECT_EQ(copy.getCodes(), Units{0x7A});
    copy.assign(&text);
    EXPECT_EQ(copy.getCodes(), (Units{0x41, 0x3042}));
    copy.assign(&copy);
    EXPECT_EQ(copy.getCodes(), (Units{0x41, 0x3042}));
    text.clear();
    EXPECT_EQ(text.getCodeCount(), 0);
}

// The game's own Shift_JIS lines.
TEST(UniStr, ShiftJisLinesOfTheGame) {
    struct Case {
        std::string bytes;
        Units units;
    };
    const Case cases[] = {
        // "スコア: %d \n" with 256
        {bytesOf({0x83, 0x58, 0x83, 0x52, 0x83, 0x41}) + ": 256 \n",
         {0x30B9, 0x30B3, 0x30A2, 0x3A, 0x20, 0x32, 0x35, 0x36, 0x20, 0x0A}},
        // "もじもじだー\n"
        {bytesOf({0x82, 0xE0, 0x82, 0xB6, 0x82, 0xE0, 0x82, 0xB6, 0x82, 0xBE, 0x81, 0x5B, 0x0A}),
         {0x3082, 0x3058, 0x3082, 0x3058, 0x3060, 0x30FC, 0x0A}},
        // "円周率: %f" with 3.14
        {bytesOf({0x89, 0x7E, 0x8E, 0xFC, 0x97, 0xA6}) + ": 3.140000",
         {0x5186, 0x5468, 0x7387, 0x3A, 0x20, 0x33, 0x2E, 0x31, 0x34, 0x30, 0x30, 0x30, 0x30}},
        {bytesOf({0xB1, 0xB2}), {0xFF71, 0xFF72}},
        {bytesOf({0x82, 0xA0, 0x41}), {0x3042, 0x41}},
        {bytesOf({0x80, 0x41}), {}},
        {bytesOf({0x7F}), {}},
        {bytesOf({0xFD}), {0x0001}},
        {bytesOf({0xF0, 0x40}), {}},
    };
    for (const Case& c : cases) {
        zt_UniStr text;
        text.convertFrom(c.bytes, TEXT_CODE_SJIS);
        EXPECT_EQ(text.getCodes(), c.units) << c.bytes;
    }
}

TEST(UniStr, ConversionAppendsButUtf16Replaces) {
    zt_UniStr text;
    text.convertFrom("a", TEXT_CODE_SJIS);
    text.convertFrom("a", TEXT_CODE_SJIS);
    EXPECT_EQ(text.getCodes(), (Units{0x61, 0x61}));
    text.convertFrom("b", 1);
    text.convertFrom("b", 9);
    text.convertFrom("b", -1);
    text.convertFrom(nullptr, TEXT_CODE_SJIS);
    EXPECT_EQ(text.getCodes(), (Units{0x61, 0x61}));
    // Pairs are little-endian; an odd last byte is a unit of its own.
    text.convertFrom(bytesOf({0x42, 0x30, 0x41, 0x00, 0x7A}), TEXT_CODE_UTF16LE);
    EXPECT_EQ(text.getCodes(), (Units{0x3042, 0x41, 0x7A}));
    text.convertFrom("", TEXT_CODE_UTF16LE);
    EXPECT_EQ(text.getCodeCount(), 0);
}

TEST(UniStr, ReadLineSplitsAtLineFeeds) {
    struct Case {
        Units codes;
        std::vector<Units> lines;
    };
    const Case cases[] = {
        {{0x61, 0x0A, 0x0A, 0x62}, {{0x61}, {}, {0x62}}},
        {{0x61, 0x62, 0x0A}, {{0x61, 0x62}}},
        {{0x61, 0x0D, 0x0A, 0x0A}, {{0x61, 0x0D}, {}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        zt_UniStr text;
        for (int32_t code : c.codes)
            text.appendCode(code);
        EXPECT_EQ(readLines(text), c.lines);
    }

    zt_UniStr text;
    text.convertFrom("ab\ncd", TEXT_CODE_SJIS);
    zt_UniStr line;
    line.appendCode(0x7A);
    ASSERT_TRUE(text.readLine(line));
    EXPECT_EQ(line.getCodes(), (Units{0x61, 0x62}));
    // A line read into the string itself leaves that line alone, to be read from the start.
    ASSERT_TRUE(text.readLine(text));
    EXPECT_EQ(text.getCodes(), (Units{0x63, 0x64}));
    ASSERT_TRUE(text.readLine(line));
    EXPECT_EQ(line.getCodes(), (Units{0x63, 0x64}));
    EXPECT_FALSE(text.readLine(line));
    EXPECT_EQ(line.getCodes(), (Units{0x63, 0x64}));
    // Clearing rewinds, even after the codes shrank beneath the read position.
    text.removeLastCode();
    EXPECT_FALSE(text.readLine(line));
    text.clear();
    text.appendCode(0x71);
    ASSERT_TRUE(text.readLine(line));
    EXPECT_EQ(line.getCodes(), Units{0x71});
}

TEST_F(UniStrFile, UnreadableFileIsReported) {
    zt_UniStr text;
    text.appendCode(0x41);
    EXPECT_FALSE(text.readFile((folder / "missing.txt").string(), TEXT_CODE_SJIS));
    expectReadFileReport();
    EXPECT_EQ(text.getCodes(), Units{0x41});
    EXPECT_FALSE(text.readFile(folder.string(), TEXT_CODE_SJIS));
    expectReadFileReport();
    EXPECT_FALSE(text.readFile(nullptr, TEXT_CODE_UTF16LE));
    expectReadFileReport();
}

// A pipe without a writer would block the read for good and a device would never run dry; a
// file of /proc tells the size 0 but has text made as it is read.
TEST_F(UniStrFile, OnlyRegularFilesAreReadAndToTheirEnd) {
    std::vector<std::string> refusedPaths{"/dev/zero"};
    if (zt_test::haveNamedPipes()) {
        refusedPaths.push_back((folder / "pipe").string());
        ASSERT_TRUE(zt_test::makeNamedPipe(refusedPaths.back()));
    }
    for (const std::string& refused : refusedPaths) {
        zt_UniStr text;
        text.appendCode(0x41);
        EXPECT_FALSE(text.readFile(refused, TEXT_CODE_SJIS)) << refused;
        expectReadFileReport();
        EXPECT_EQ(text.getCodes(), Units{0x41}) << refused;
    }

    std::ifstream status("/proc/self/status");
    if (!status) GTEST_SKIP() << "no /proc here";
    zt_UniStr text;
    ASSERT_TRUE(text.readFile("/proc/self/status", TEXT_CODE_SJIS));
    EXPECT_TRUE(pendingReports().empty());
    zt_UniStr line;
    ASSERT_TRUE(text.readLine(line));
    zt_UniStr name;
    name.convertFrom("Name:", TEXT_CODE_SJIS);
    ASSERT_GE(line.getCodeCount(), name.getCodeCount());
    EXPECT_EQ(std::vector<int32_t>(line.getCodes().begin(), line.getCodes().begin() + 5),
              name.getCodes());
    // The whole text, not only a first block: its lines run on well past "Name:".
    EXPECT_GT(text.getCodeCount(), 200);
}

// Each byte of the file becomes a code of four bytes, so a huge or sparse file would take four
// times its size; beyond the budget the file is refused.
TEST_F(UniStrFile, FilesBeyondTheByteBudgetAreRefused) {
    const std::string path = write("long.txt", std::string(1000, 'a'));
    struct Case {
        size_t budget;
        bool read;
    };
    for (Case c : {Case{1000, true}, Case{999, false}, Case{0, false}}) {
        SCOPED_TRACE(c.budget);
        zt_UniStr text;
        text.setMaxFileBytes(c.budget);
        text.appendCode(0x41);
        EXPECT_EQ(text.readFile(path, TEXT_CODE_SJIS), c.read);
        if (c.read) {
            EXPECT_EQ(text.getCodeCount(), 1000);
            EXPECT_TRUE(pendingReports().empty());
            continue;
        }
        ASSERT_EQ(pendingReports().size(), 1u);
        EXPECT_EQ(pendingReports().front().code, 2);
        EXPECT_EQ(pendingReports().front().message, "File Too Large Error.");
        clearReports();
        // Refused on the size the file tells, before a byte was read.
        EXPECT_EQ(text.getCodes(), Units{0x41});
    }
    EXPECT_EQ(zt_UniStr().getMaxFileBytes(), ZT_UNISTR_DEFAULT_MAX_FILE_BYTES);

    // The process-wide budget binds every string without a budget of its own, whenever made.
    zt_UniStr early, own;
    own.setMaxFileBytes(1000);
    zt_UniStr::setDefaultMaxFileBytes(999);
    EXPECT_FALSE(early.readFile(path, TEXT_CODE_SJIS));
    EXPECT_FALSE(zt_UniStr().readFile(path, TEXT_CODE_SJIS));
    EXPECT_EQ(pendingReports().size(), 2u);
    clearReports();
    EXPECT_TRUE(own.readFile(path, TEXT_CODE_SJIS));
    zt_UniStr::setDefaultMaxFileBytes(ZT_UNISTR_DEFAULT_MAX_FILE_BYTES);
    EXPECT_TRUE(early.readFile(path, TEXT_CODE_SJIS));

    // A file whose size tells nothing is cut off one byte past the budget.
    std::ifstream status("/proc/self/status");
    if (!status) GTEST_SKIP() << "no /proc here";
    zt_UniStr text;
    text.setMaxFileBytes(100);
    EXPECT_FALSE(text.readFile("/proc/self/status", TEXT_CODE_UTF16LE));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().code, 2);
    clearReports();
    EXPECT_EQ(text.getCodeCount(), 0);

    // A sparse file of 4 GiB is refused at once.
    const std::string sparse = write("sparse.txt", "");
    std::filesystem::resize_file(sparse, uintmax_t(4) << 30);
    zt_UniStr huge;
    EXPECT_FALSE(huge.readFile(sparse, TEXT_CODE_SJIS));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().code, 2);
    clearReports();
}

TEST_F(UniStrFile, ShiftJisFileKeepsLineFeedsAndJoinsCutCharacters) {
    const std::string hiragana = bytesOf({0x82, 0xA0}); // U+3042
    // The lead byte is byte 510 of a long line, so the first 510-byte piece ends with it; the
    // second piece ends with a lead byte again after 510 more.
    std::string longLine =
        std::string(509, 'x') + hiragana + std::string(508, 'y') + hiragana + "z\r\n";
    std::string path = write("text.txt", "ab\r\n" + longLine + bytesOf({0x83, 0x41}) + "\n");
    zt_UniStr text;
    text.appendCode(0x7A);
    ASSERT_TRUE(text.readFile(path, TEXT_CODE_SJIS));
    EXPECT_TRUE(pendingReports().empty());

    Units expected = {0x61, 0x62, 0x0D, 0x0A};
    expected.insert(expected.end(), 509, 0x78);
    expected.push_back(0x3042);
    expected.insert(expected.end(), 508, 0x79);
    expected.insert(expected.end(), {0x3042, 0x7A, 0x0D, 0x0A, 0x30A2, 0x0A});
    EXPECT_EQ(text.getCodes(), expected);

    std::vector<Units> got = readLines(text);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], Units{0x30A2});
}

TEST_F(UniStrFile, FileEndingInLeadByteLeavesNoTrace) {
    std::string path = write("cut.txt", "a" + bytesOf({0x82}));
    zt_UniStr text;
    ASSERT_TRUE(text.readFile(path, TEXT_CODE_SJIS));
    EXPECT_EQ(text.getCodes(), Units{0x61});
    zt_UniStr next;
    next.convertFrom("A", TEXT_CODE_SJIS);
    EXPECT_EQ(next.getCodes(), Units{0x41});
}

TEST_F(UniStrFile, Utf16FileDropsMarksAndCarriageReturnsBeforeLineFeeds) {
    // BOM, "a" CR LF, "b" CR "c", LF, then an odd last byte.
    std::string bytes = bytesOf({0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x62, 0x00, 0x0D,
                                 0x00, 0x63, 0x00, 0x0A, 0x00, 0x42, 0x30, 0x7A});
    // Enough text that the CR LF of the last line falls across two 4096-byte reads.
    std::string filler;
    for (int i = 0; i < 2046; ++i)
        filler += bytesOf({0x41, 0x00});
    filler += bytesOf({0x0D, 0x00, 0x0A, 0x00});
    std::string path = write("wide.txt", bytes + filler);
    zt_UniStr text;
    ASSERT_TRUE(text.readFile(path, TEXT_CODE_UTF16LE));
    Units expected = {0x61, 0x0A, 0x62, 0x0D, 0x63, 0x0A, 0x3042};
    // The odd byte pairs with the filler's first byte, so the units after it are shifted.
    std::string rest = bytesOf({0x7A}) + filler;
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
        expected.push_back(static_cast<uint8_t>(rest[i]) | static_cast<uint8_t>(rest[i + 1]) << 8);
    expected.push_back(0x00);
    EXPECT_EQ(text.getCodes(), expected);

    std::string tail = write("tail.txt", bytes);
    ASSERT_TRUE(text.readFile(tail, TEXT_CODE_UTF16LE));
    EXPECT_EQ(text.getCodes(), (Units{0x61, 0x0A, 0x62, 0x0D, 0x63, 0x0A, 0x3042, 0x7A}));
}

TEST_F(UniStrFile, Utf8FileDropsMarksAndCarriageReturnsBeforeLineFeeds) {
    // BOM, "a" CR LF, "b" CR "c" LF, hiragana a: 13 bytes. Then fillers such that a four-byte
    // character falls across the first 4096-byte read and a CR LF across the second.
    const std::string head =
        bytesOf({0xEF, 0xBB, 0xBF}) + "a\r\nb\rc\n" + bytesOf({0xE3, 0x81, 0x82});
    const std::string shika = bytesOf({0xF0, 0xA0, 0xAE, 0x9F}); // U+20B9F
    const std::string first(4096 - 2 - head.size(), 'A');
    const std::string second(8192 - 1 - (head.size() + first.size() + shika.size()), 'B');
    // Then an overlong slash and a character cut by the end of the file.
    const std::string tail = "\r\n" + bytesOf({0xC0, 0xAF, 0xE3, 0x81});
    const std::string path = write("utf8.txt", head + first + shika + second + tail);
    zt_UniStr text;
    text.appendCode(0x7A);
    ASSERT_TRUE(text.readFile(path, TEXT_CODE_UTF8));
    EXPECT_TRUE(pendingReports().empty());

    Units expected = {0x61, 0x0A, 0x62, 0x0D, 0x63, 0x0A, 0x3042};
    expected.insert(expected.end(), first.size(), 0x41);
    expected.insert(expected.end(), {0xD842, 0xDF9F});
    expected.insert(expected.end(), second.size(), 0x42);
    expected.insert(expected.end(), {0x0A, 0xFFFD, 0xFFFD, 0xFFFD});
    EXPECT_EQ(text.getCodes(), expected);

    // Nothing of the cut character reaches the next text.
    zt_UniStr next;
    next.convertFrom("A", TEXT_CODE_UTF8);
    EXPECT_EQ(next.getCodes(), Units{0x41});
}

TEST_F(UniStrFile, EucAndJisFiles) {
    std::string euc = write("euc.txt", bytesOf({0xA4, 0xA2, 0x0A, 0x8E, 0xB1, 0x41}));
    std::string jis = write("jis.txt", "\x1b$B\x24\x22\x1b(B\nA");
    zt_UniStr text;
    ASSERT_TRUE(text.readFile(euc, TEXT_CODE_EUC));
    EXPECT_EQ(text.getCodes(), (Units{0x3042, 0x0A, 0xFF71, 0x41}));
    ASSERT_TRUE(text.readFile(jis, TEXT_CODE_JIS));
    EXPECT_EQ(text.getCodes(), (Units{0x3042, 0x0A, 0x41}));
    ASSERT_TRUE(text.readFile(jis, 1));
    EXPECT_EQ(text.getCodeCount(), 0);
}
