// Telling Japanese fonts from others by the file's own tables, on written and installed fonts.
#include <zt/platform/FontFile.h>
#include <zt/platform/Platform.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace fs = std::filesystem;
using zt_platform::isJapaneseFontFile;

namespace {

// Bit 17 of the OS/2 table's first code page field marks Japanese support.
const uint32_t JAPANESE_CODE_PAGE = 1u << 17;
// What matters here is that bit 17 is clear.
const uint32_t LATIN_CODE_PAGES = 0x0000019F;

// Font files store numbers with the high byte first, whatever the machine's own order is.
void put16(std::string& bytes, uint32_t value) {
    bytes += char(value >> 8 & 0xFF);
    bytes += char(value & 0xFF);
}

void put32(std::string& bytes, uint32_t value) {
    put16(bytes, value >> 16);
    put16(bytes, value & 0xFFFF);
}

// The defaults describe a font that counts as Japanese, so a test changes just the one field whose
// effect it wants to see.
struct FontBytes {
    uint16_t os2Version = 3;
    // The code pages end at byte 82 of the table, so 96 leaves room for them and 78 cuts them off
    // completely.
    uint32_t os2Length = 96;
    // A second bit is set as well, so the check has to test the Japanese bit and not compare the
    // whole field.
    uint32_t codePages = JAPANESE_CODE_PAGE | 1;
    bool withOs2 = true;
    // Where the file starts inside a collection; table offsets count from the collection's start.
    uint32_t base = 0;
};

// One face's offset table and directory (a 'head' entry and the OS/2 table), then the OS/2 table
// itself, last in the file.
std::string face(const FontBytes& font) {
    const uint32_t tables = font.withOs2 ? 2 : 1;
    // The header takes 12 bytes and each directory entry 16. A lone font with both entries has its
    // OS/2 table at 12 + 32 = 44; inside a collection with base 16 it is at 60.
    const uint32_t os2Offset = font.base + 12 + 16 * tables;
    std::string bytes;
    put32(bytes, 0x00010000);
    put16(bytes, tables);
    // The three search fields of the header stay zero.
    put16(bytes, 0);
    put16(bytes, 0);
    put16(bytes, 0);
    // The OS/2 entry comes first, which puts its offset field at byte 12 + 8 of the font. The test
    // with offsets outside the file overwrites it there.
    if (font.withOs2) {
        bytes += "OS/2";
        put32(bytes, 0);
        put32(bytes, os2Offset);
        put32(bytes, font.os2Length);
    }
    bytes += "head";
    put32(bytes, 0);
    put32(bytes, 0);
    put32(bytes, 0);
    if (font.withOs2) {
        std::string os2;
        put16(os2, font.os2Version);
        // Padding to 78 bytes puts the code pages at their fixed place in the table.
        os2.resize(78, '\0');
        put32(os2, font.codePages);
        // This either pads the table or cuts it: with a length of 78 the code pages just written
        // are dropped again.
        os2.resize(font.os2Length, '\0');
        bytes += os2;
    }
    return bytes;
}

// Builds a collection header of 16 bytes, signature, version, face count and one face offset,
// followed by the face. The face is written even when faceCount is 0, so a reader that ignores the
// count would find a Japanese font there.
std::string collection(const FontBytes& first, uint32_t faceCount = 1) {
    std::string bytes = "ttcf";
    put32(bytes, 0x00010000);
    put32(bytes, faceCount);
    put32(bytes, 16);
    // The face is copied because its base has to change: its table offsets count from the start of
    // the collection.
    FontBytes placed = first;
    placed.base = 16;
    return bytes + face(placed);
}

class FontFileCheck : public testing::Test {
protected:
    void SetUp() override {
        // Each test has a folder of its own: ctest runs them side by side.
        folder = fs::path(testing::TempDir()) /
                 (std::string("zt_font_file_") +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left files behind.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes the bytes into the test's folder and returns the full path, also when the file could
    // not be opened. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder / name).string();
        // Binary mode keeps Windows from turning newline bytes into two, which would shift the
        // offsets.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (!file) return path;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }

    fs::path folder;
};

// A font installed on the machine that builds the tests; the Windows programs reach it through
// Wine's drive for the host's root.
std::string hostFont(const std::string& path) {
#ifdef _WIN32
    return "Z:" + path;
#else
    return path;
#endif
}

} // namespace

TEST_F(FontFileCheck, TheJapaneseCodePageOfTheFirstFaceDecides) {
    struct Case {
        const char* what;
        std::string bytes;
        bool japanese;
    };
    FontBytes latin;
    latin.codePages = LATIN_CODE_PAGES;
    FontBytes version0;
    version0.os2Version = 0;
    FontBytes shortTable;
    shortTable.os2Length = 78;
    FontBytes noOs2;
    noOs2.withOs2 = false;
    // Only the signature differs from the TrueType case; the tables are the same.
    std::string otto = face(FontBytes());
    otto.replace(0, 4, "OTTO");
    const Case cases[] = {
        {"TrueType with the Japanese code page", face(FontBytes()), true},
        {"OpenType (CFF) with it", otto, true},
        {"Latin code pages only", face(latin), false},
        {"an OS/2 table of version 0 has no code pages", face(version0), false},
        {"an OS/2 table too short for them", face(shortTable), false},
        {"no OS/2 table", face(noOs2), false},
        {"a collection whose first face is Japanese", collection(FontBytes()), true},
        {"a collection whose first face is not", collection(latin), false},
        {"a collection of no faces", collection(FontBytes(), 0), false},
        {"empty", "", false},
        {"not a font", "This is a text file, not a font at all; it is long enough.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file name serves every case, since opening with "wb" empties the file first.
        EXPECT_EQ(isJapaneseFontFile(write("font.ttf", c.bytes)), c.japanese);
    }
}

TEST_F(FontFileCheck, FilesCutShortOrPointingOutsideThemselvesAreNotJapanese) {
    const std::string whole = face(FontBytes());
    // The code pages are the OS/2 table's bytes 78 to 81; the table starts after two entries.
    const std::size_t codePagesEnd = 12 + 2 * 16 + 82;
    for (std::size_t length = 0; length < codePagesEnd; ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(isJapaneseFontFile(write("cut.ttf", whole.substr(0, length))));
    }

    std::string manyTables = whole;
    // Bytes 4 and 5 hold the table count. 65535 entries of 16 bytes would need about 1 MB, so the
    // font must be refused although its OS/2 entry is still intact and comes first.
    manyTables[4] = char(0xFF);
    manyTables[5] = char(0xFF);
    EXPECT_FALSE(isJapaneseFontFile(write("many.ttf", manyTables)));

    // The first offset wraps around in 32 bits once the 82 bytes up to the end of the code pages
    // are added, giving 0x42, which lies inside the file. The second is close to the largest
    // signed value, and the third is simply past the end.
    for (const uint32_t offset : {0xFFFFFFF0u, 0x7FFFFFF0u, 0x10000u}) {
        SCOPED_TRACE(offset);
        std::string outside = whole;
        std::string field;
        put32(field, offset);
        outside.replace(12 + 8, 4, field);
        EXPECT_FALSE(isJapaneseFontFile(write("far.ttf", outside)));

        std::string farFace = collection(FontBytes());
        // Byte 12 of the collection header holds the offset of the first face.
        farFace.replace(12, 4, field);
        EXPECT_FALSE(isJapaneseFontFile(write("far.ttc", farFace)));
    }
}

TEST_F(FontFileCheck, FoldersAndMissingFilesAreNotFonts) {
    EXPECT_FALSE(isJapaneseFontFile(folder.string()));
    EXPECT_FALSE(isJapaneseFontFile((folder / "missing.ttf").string()));
    EXPECT_FALSE(isJapaneseFontFile(""));
}

TEST(FontFileInstalled, TheIpaGothicFontIsJapaneseAndDejaVuSansIsNot) {
    const std::string ipa = hostFont("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    // The test depends on fonts of the machine, so a missing one skips it and does not fail it.
    if (!fs::exists(ipa)) GTEST_SKIP() << "no IPA Gothic font at " << ipa;
    EXPECT_TRUE(isJapaneseFontFile(ipa));
    const std::string dejavu = hostFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (fs::exists(dejavu)) {
        EXPECT_FALSE(isJapaneseFontFile(dejavu));
    }
}

#ifdef _WIN32
namespace {

// The font folders moved to ones of the test's own: the system's Fonts folder and the user's,
// which the test fills.
class WindowsFontFolder : public FontFileCheck {
protected:
    void SetUp() override {
        FontFileCheck::SetUp();
        for (const char* name : {"Fonts", "UserFonts"})
            fs::create_directories(folder / name);
        zt_platform::useFontFolders(
            {(folder / "Fonts").string() + "\\", (folder / "UserFonts").string() + "\\"});
    }
    void TearDown() override {
        zt_platform::useFontFolders({});
        FontFileCheck::TearDown();
    }

    // The font's path in the system's folder, as the lookup names it.
    std::string font(const std::string& name, const std::string& bytes) {
        return inFolder("Fonts", name, bytes);
    }
    // The font's path in the user's folder.
    std::string userFont(const std::string& name, const std::string& bytes) {
        return inFolder("UserFonts", name, bytes);
    }

    std::string resolved(const std::string& path) { return zt_platform::resolveFontPath(path); }

private:
    std::string inFolder(const std::string& fonts, const std::string& name,
                         const std::string& bytes) {
        write((fs::path(fonts) / name).string(), bytes);
        return (folder / fonts).string() + "\\" + name;
    }
};

// The folders the shell names, as the test asks for them itself.
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = fs::path(path).u8string();
    CoTaskMemFree(path);
    return folder;
}

} // namespace

TEST_F(WindowsFontFolder, AMissingJapaneseFontOfWindowsIsStoodInForByAnotherOfThisSystemsFolders) {
    // A Japanese font Windows ships, and one no system has, so that only the moved folders can
    // answer.
    const std::string wanted = "C:/WINDOWS/Fonts/yumin.ttf";
    const std::string unknown = "C:/WINDOWS/Fonts/ZtTestFont.ttc";
    FontBytes latin;
    latin.codePages = LATIN_CODE_PAGES;

    font("aaa.ttf", face(latin));
    userFont("aaa.ttf", face(latin));
    EXPECT_EQ(resolved(wanted), "") << "no Japanese font: a path that opens nothing";

    const std::string mine = userFont("zzz.otf", face(FontBytes()));
    EXPECT_EQ(resolved(wanted), mine) << "one the user installed for themselves";

    const std::string any = font("zzz.otf", face(FontBytes()));
    font("bbb.fon", face(FontBytes()));
    EXPECT_EQ(resolved(wanted), any) << "any Japanese font of the system's folder first";
    EXPECT_EQ(resolved(unknown), "") << "only a Japanese font is stood in for by one";

    const std::string gothic = font("msgothic.ttc", collection(FontBytes()));
    EXPECT_EQ(resolved(wanted), gothic) << "one that comes with Windows first";
    const std::string meiryo = font("meiryo.ttc", collection(FontBytes()));
    EXPECT_EQ(resolved(wanted), meiryo) << "and Meiryo before the others";

    const std::string own = userFont("yumin.ttf", face(latin));
    EXPECT_EQ(resolved(wanted), own) << "the user's file of the name asked for";
    const std::string same = font("yumin.ttf", face(latin));
    EXPECT_EQ(resolved(wanted), same) << "the system's file of that name, whatever it holds";
    EXPECT_EQ(resolved("c:\\windows\\FONTS\\yumin.ttf"), same);
    const std::string other = font("ZtTestFont.ttc", face(latin));
    EXPECT_EQ(resolved(unknown), other);
}

TEST_F(WindowsFontFolder, OtherPathsStayAsTheyAreUnlessTheyNameNoFile) {
    const std::string any = font("zzz.otf", face(FontBytes()));
    font("meiryo.ttc", face(FontBytes()));
    EXPECT_EQ(resolved(any), any) << "a file that exists";
    EXPECT_EQ(resolved("D:/fonts/meiryo.ttc"), "D:/fonts/meiryo.ttc") << "another folder";
    EXPECT_EQ(resolved("Fonts/meiryo.ttc"), "Fonts/meiryo.ttc") << "a relative path";
    EXPECT_EQ(resolved(folder.string()), "") << "a folder";
    EXPECT_EQ(resolved("NUL"), "") << "a device";
    // A subfolder of Fonts is no Fonts folder.
    EXPECT_EQ(resolved("C:/WINDOWS/Fonts/sub/meiryo.ttc"), "C:/WINDOWS/Fonts/sub/meiryo.ttc");
    // A folder of the font's name in the system's folder is not opened, nor passed over.
    fs::create_directories(folder / "Fonts" / "yumin.ttf");
    userFont("yumin.ttf", face(FontBytes()));
    EXPECT_EQ(resolved("C:/WINDOWS/Fonts/yumin.ttf"), "");
}

TEST_F(WindowsFontFolder, TheGamesFontIsLookedForInThisSystemsFoldersOnly) {
    // Fonts at the path as written do not count: the font folders say where this system's are.
    fs::remove_all(folder / "Fonts");
    fs::remove_all(folder / "UserFonts");
    EXPECT_EQ(resolved("C:/WINDOWS/Fonts/Meiryo.ttc"), "");
    EXPECT_EQ(resolved("c:\\windows\\fonts\\msgothic.ttc"), "");
}

TEST(WindowsFontFolders, AreTheShellsFontsFolderAndTheUsersOwnWhateverTheEnvironmentSays) {
    const std::string system = knownFolder(FOLDERID_Fonts);
    const std::string local = knownFolder(FOLDERID_LocalAppData);
    ASSERT_FALSE(system.empty());
    ASSERT_FALSE(local.empty());
    const std::vector<std::string> expected = {system + "\\",
                                               local + "\\Microsoft\\Windows\\Fonts\\"};
    EXPECT_EQ(zt_platform::fontFolders(), expected);
    // A parent process may hand down any %WINDIR%; the system's folders stay where they are.
    char saved[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("WINDIR", saved, MAX_PATH);
    SetEnvironmentVariableA("WINDIR", (fs::path(testing::TempDir()) / "nowhere").string().c_str());
    EXPECT_EQ(zt_platform::fontFolders(), expected);
    SetEnvironmentVariableA("WINDIR", length > 0 && length < MAX_PATH ? saved : nullptr);
    // Tests put folders of their own in their place, and the system's come back after.
    zt_platform::useFontFolders({"X:\\fonts\\"});
    EXPECT_EQ(zt_platform::fontFolders(), std::vector<std::string>{"X:\\fonts\\"});
    zt_platform::useFontFolders({});
    EXPECT_EQ(zt_platform::fontFolders(), expected);
}

TEST(WindowsFontFamily, TheJapaneseFamilyIsOneFltkCanNameAndNotAVerticalOne) {
    const std::string family = zt_platform::japaneseFontFamily();
    if (family.empty()) GTEST_SKIP() << "no font with Japanese glyphs is installed";
    // Windows lists the vertical variant of a font under its name with '@' in front.
    EXPECT_NE(family[0], '@');
    for (const char c : family)
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << family;
}
#endif
