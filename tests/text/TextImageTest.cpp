/*
 * Drives zt_TextImage from opening a font through layout to the finished pixels, and checks it
 * against box arithmetic, FreeType's own bitmaps, earlier drawings of the same text and the
 * reports filed on refusal. Text goes in as UTF-16 codes through loadUniStr or as a file through
 * loadStrFile; boxes and pixels are then read back, and pixelsOf or drawnOf keeps a snapshot for a
 * later drawing to be compared with. The fixture starts its tests from one font at 96 dpi and 36
 * points and puts the process-wide settings back afterwards. A refused load has to leave the
 * earlier layout standing, so the tests of refusal lay out a small text first.
 */
#include <zt/text/TextImage.h>

#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// A Windows font path that does not exist here: it resolves to the installed Japanese font.
const char* const GAME_FONT = "C:/WINDOWS/Fonts/Meiryo.ttc";
// The game's two lines as Shift_JIS bytes: "スコア: 256 \n" and "円周率: 3.140000".
const char* const SCORE_LINE = "\x83\x58\x83\x52\x83\x41: 256 \n";
// Without the line feed the score line is 3 + 6 = 9 characters and this one 3 + 10 = 13, the
// counts that the tests below expect. The colon after the last escape also ends it; a hex digit
// there would be read as part of the escape.
const char* const PI_LINE = "\x89\x7e\x8e\xfc\x97\xa6: 3.140000";

// Appends one code for each UTF-16 unit, so a character beyond the Basic Multilingual Plane goes
// in as two codes, and joining the pair is left to the layout.
zt_UniStr codesOf(const std::u16string& text) {
    zt_UniStr s;
    for (char16_t c : text)
        s.appendCode(c);
    return s;
}

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

Rgba pixel(const zt_Image& image, int x, int y) {
    return {image.getR(x, y), image.getG(x, y), image.getB(x, y), image.getA(x, y)};
}

// Row by row from the top, so the pixel at x, y is element y * width + x; the sending test indexes
// its snapshot that way.
std::vector<Rgba> pixelsOf(const zt_Image& image) {
    std::vector<Rgba> all;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            all.push_back(pixel(image, x, y));
    return all;
}

// The boxes are half-open: the column at x + width and the row at y + height are already outside.
// Pixels outside every box must be plain background, which is what callers test with this.
bool insideAnyCharBox(const zt_TextImage& image, int x, int y) {
    for (int i = 0; i < image.getCharCount(); ++i) {
        const zt_TextBox b = image.getCharBox(i);
        if (x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height) return true;
    }
    return false;
}

// gtest builds a new fixture object for each test, so the image starts afresh, but the report
// queue, the glyph cache and the default budgets belong to the process and outlive it.
class TextImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reports must be queued for pendingReports to see them, and the queue is emptied so that
        // the exact counts in the tests start from zero.
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
        zt_TextImage::setGlyphCacheMode(false);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // font.
        ASSERT_TRUE(text.openFont(GAME_FONT));
        text.setResolution(96);
        text.setPointSize(36);
    }
    // Runs after a failed test too. Without it a later test would inherit, for instance, a file
    // budget of 10 bytes or a texture side of 8192.
    void TearDown() override {
        zt_TextImage::setGlyphCacheMode(false);
        zt_Image::setDefaultMaxPixels(ZT_IMAGE_DEFAULT_MAX_PIXELS);
        zt_UniStr::setDefaultMaxFileBytes(ZT_UNISTR_DEFAULT_MAX_FILE_BYTES);
        zt_Image::setMaxTextureSide(ZT_IMAGE_MAX_STORAGE);
        clearReports();
        setReportMode(REPORT_OFF);
    }

    // Lays out text and returns whether it succeeded.
    bool layout(const std::u16string& s) {
        // The codes are a local that is gone when this returns, yet a later loadUniStr() lays the
        // same text out again, so the image has to keep a text of its own.
        const zt_UniStr codes = codesOf(s);
        return text.loadUniStr(&codes);
    }

    // The width of the single character c laid out alone.
    int widthOf(char16_t c) {
        // Lays out anew with the settings in force, so it replaces whatever the image held. Tests
        // measure their letters first and lay out the text they check afterwards.
        EXPECT_TRUE(layout(std::u16string(1, c)));
        return text.getCharBox(0).width;
    }

    // Demands exactly one report and empties the queue, so it can be called after each refusal in
    // turn. The ASSERT returns from this helper alone, before front() is called on an empty queue;
    // the calling test goes on.
    void expectOnlyReport(const char* method, int code) {
        ASSERT_EQ(pendingReports().size(), 1u);
        EXPECT_EQ(pendingReports().front().className, "zt_TextImage");
        EXPECT_EQ(pendingReports().front().methodName, method);
        EXPECT_EQ(pendingReports().front().code, code);
        EXPECT_EQ(pendingReports().front().message, "");
        clearReports();
    }

    zt_TextImage text;
};

} // namespace

// ---- fonts ---------------------------------------------------------------------------------

TEST(TextImageFont, DefaultsAndFailedOpens) {
    // This test does not use the fixture, so it sets the report mode itself and turns it off again
    // at the end.
    setReportMode(REPORT_STDERR_QUEUED);
    clearReports();
    zt_TextImage image;
    EXPECT_EQ(image.getObjectType(), TYPE_TEXTIMAGE);
    EXPECT_EQ(image.getResolution(), 48);
    EXPECT_EQ(image.getPointSize(), 48);
    EXPECT_EQ(image.getBoldStrength(), 1);
    EXPECT_TRUE(image.getSmoothMode());
    EXPECT_EQ(image.getAlignment(), ALIGN_LEFT);
    EXPECT_EQ(image.getSendMode(), SEND_ALL);
    EXPECT_EQ(image.getTextColor(), zt_Color(1, 1, 1));
    EXPECT_EQ(image.getBackgroundColor(), zt_Color(0, 0, 0));
    EXPECT_FALSE(zt_TextImage::getGlyphCacheMode());

    // Without a font nothing is laid out.
    const zt_UniStr a = codesOf(u"a");
    // Without a font the load fails with code 1; the fixture's tests meet code 2 for a size the
    // face cannot take and code 3 for a refused layout.
    EXPECT_FALSE(image.loadUniStr(&a));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().methodName, "loadUniStr");
    EXPECT_EQ(pendingReports().front().code, 1);
    EXPECT_EQ(image.getWidth(), 0);
    clearReports();

    // A relative path that does not exist, and a file that is not a font.
    EXPECT_FALSE(image.openFont("no_such_folder/no_such_font.ttf"));
    const std::string notAFont = std::string(ZT_BINARY_DIR) + "/text_image_not_a_font.ttf";
    std::FILE* f = std::fopen(notAFont.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a TrueType font, only some text\n", f);
    std::fclose(f);
    // A good font comes first, so that the failed open after it has something to discard.
    EXPECT_TRUE(image.openFont(GAME_FONT));
    EXPECT_FALSE(image.openFont(notAFont));
    EXPECT_FALSE(image.hasFont()) << "a failed open leaves no font, even after a good one";
    EXPECT_FALSE(image.loadUniStr(&a));
    // The queue was last emptied before the first failed open. The successful open in between
    // filed nothing, which leaves the two failed opens and the load without a font, in that order.
    ASSERT_EQ(pendingReports().size(), 3u);
    EXPECT_EQ(pendingReports()[0].methodName, "openFont");
    EXPECT_EQ(pendingReports()[1].methodName, "openFont");
    EXPECT_EQ(pendingReports()[2].methodName, "loadUniStr");
    std::remove(notAFont.c_str());
    clearReports();
    setReportMode(REPORT_OFF);
}

TEST(TextImageFont, TruncatedFontFilesFailOrDropTheirGlyphs) {
    setReportMode(REPORT_STDERR_QUEUED);
    const std::string font = zt_platform::resolveFontPath(GAME_FONT);
    std::FILE* in = std::fopen(font.c_str(), "rb");
    ASSERT_NE(in, nullptr) << font;
    // Reads at most 2 MiB and then shrinks the vector to what was read, so the half-length cut
    // below is half of that part and not always half of the font.
    std::vector<char> bytes(size_t(1) << 21);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    const zt_UniStr codes = codesOf(u"ab\u3042");
    // Twelve bytes are just the fixed header of a TrueType file, 4096 bytes end early in the file,
    // and the half usually leaves tables in place while glyph data breaks off.
    for (size_t length : {size_t(12), size_t(4096), bytes.size() / 2}) {
        const std::string path =
            std::string(ZT_BINARY_DIR) + "/text_image_truncated_" + std::to_string(length) + ".ttf";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        // The minimum keeps the write within the buffer for a font shorter than the length asked
        // for.
        std::fwrite(bytes.data(), 1, std::min(length, bytes.size()), out);
        std::fclose(out);
        zt_TextImage image;
        image.setResolution(96);
        image.setPointSize(36);
        clearReports();
        // Either outcome is allowed, since how much a cut file still offers depends on the font.
        // What is fixed is that an opened face lays out without failing and a refused one leaves
        // an image that refuses to load text.
        if (image.openFont(path)) {
            // Whatever the face still holds is laid out; a glyph it cannot load is dropped.
            EXPECT_TRUE(image.loadUniStr(&codes)) << length;
            EXPECT_LE(image.getCharCount(), 3);
            for (const zt_Report& r : pendingReports())
                EXPECT_EQ(r.className, "zt_TextImage");
        } else {
            EXPECT_FALSE(image.loadUniStr(&codes));
        }
        std::remove(path.c_str());
    }
    clearReports();
    setReportMode(REPORT_OFF);
}

// The text image reads fonts through a stream of its own; FreeType reading the file itself must
// give the same glyphs, here 300 kanji from all over the font at 36 pt and 96 dpi.
TEST(TextImageFont, GlyphsAreThoseFreeTypeReadsFromTheFileItself) {
    const std::string font = zt_platform::resolveFontPath(GAME_FONT);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, font.c_str(), 0, &face), 0) << font;
    // FreeType takes the size in 64ths of a point. 36 points at 96 dpi are 36 * 96 / 72 = 48
    // pixels per em, the same as the text image is set to below.
    ASSERT_EQ(FT_Set_Char_Size(face, 36 * 64, 36 * 64, 96, 96), 0);
    zt_UniStr codes;
    // Steps by 23 over the kanji block, which gives 909 candidates for 300 places, and keeps the
    // codes the face maps; glyph index 0 means the font lacks the character. With too few of them,
    // the character count asserted below stops the test.
    for (int32_t code = 0x4E00; codes.getCodeCount() < 300 && code < 0x9FA0; code += 23)
        if (FT_Get_Char_Index(face, FT_ULong(code)) != 0) codes.appendCode(code);
    zt_TextImage text;
    ASSERT_TRUE(text.openFont(GAME_FONT));
    text.setResolution(96);
    text.setPointSize(36);
    ASSERT_TRUE(text.loadUniStr(&codes));
    ASSERT_EQ(text.getCharCount(), 300);
    int differing = 0;
    for (int i = 0; i < 300; ++i) {
        // FT_LOAD_NO_BITMAP passes over bitmaps stored in the font, so the outline itself is
        // rendered. Code i belongs to character i because the text holds neither line feeds nor
        // surrogate pairs.
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(codes.getCodeAt(i))),
                                FT_LOAD_NO_BITMAP),
                  0);
        ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
        // Rows of the bitmap lie pitch bytes apart, which can be more than its width, so the
        // comparison steps by pitch and not by width.
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const zt_TextBox box = text.getCharBox(i);
        // The box has to be exactly the bitmap's size, which holds because no shadow is on to
        // widen it. Checking it first also keeps the pixel loops inside the bitmap.
        ASSERT_EQ(box.width, int(bitmap.width)) << i;
        ASSERT_EQ(box.height, int(bitmap.rows)) << i;
        // White on opaque black: the red channel is the coverage itself.
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                differing += text.getR(box.x + x, box.y + y) != bitmap.buffer[y * bitmap.pitch + x];
    }
    EXPECT_EQ(differing, 0);
    // The face is released before the library it was made from.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(TextImageFont, AFontUnderAFolderNamedInJapaneseIsUsed) {
    const std::string font = zt_platform::resolveFontPath(GAME_FONT);
    // Kept after the test: the face cache holds the file open until the process ends, and
    // Windows removes no open file.
    const std::filesystem::path folder =
        std::filesystem::u8path(std::string(ZT_BINARY_DIR) + "/test_fixtures/text/フォント置き場");
    // Succeeds too when the folder is still there from an earlier run, which is the normal case
    // here.
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / std::filesystem::u8path("日本語の書体.ttf");
    // Needs overwrite_existing because the copy stays on disk: without it a second run would find
    // the file and copy_file would throw.
    std::filesystem::copy_file(std::filesystem::u8path(font), copy,
                               std::filesystem::copy_options::overwrite_existing);
    zt_TextImage original, copied;
    ASSERT_TRUE(original.openFont(font));
    ASSERT_TRUE(copied.openFont(copy.u8string())) << copy.u8string();
    const zt_UniStr codes = codesOf(u"Ag\u3042\u5186");
    // Both images get the same size before the load, so the font file is the only difference
    // between them.
    for (zt_TextImage* image : {&original, &copied}) {
        image->setResolution(96);
        image->setPointSize(36);
        ASSERT_TRUE(image->loadUniStr(&codes));
    }
    EXPECT_EQ(copied.getCharCount(), 4);
    EXPECT_EQ(pixelsOf(copied), pixelsOf(original)) << "the copy draws as the font itself";
}

TEST_F(TextImageTest, UnreadableTextFileReports) {
    EXPECT_FALSE(text.loadStrFile("no_such_folder/no_such_text.txt", TEXT_CODE_SJIS));
    // Looks through all the reports instead of expecting one, because the string that reads the
    // file can file a report of its own before the image does, as the budget case below shows.
    bool filed = false;
    for (const zt_Report& r : pendingReports())
        filed |= r.className == "zt_TextImage" && r.methodName == "loadStrFile" && r.code == 1;
    EXPECT_TRUE(filed);
    clearReports();

    const std::string path = std::string(ZT_BINARY_DIR) + "/text_image_lines.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(SCORE_LINE, f);
    std::fputs(PI_LINE, f);
    std::fclose(f);
    EXPECT_TRUE(text.loadStrFile(path, TEXT_CODE_SJIS));
    EXPECT_EQ(text.getLineCount(), 2);
    // The line feed that separates the two lines is not counted as a character.
    EXPECT_EQ(text.getCharCount(), 9 + 13);

    // The file is read within the strings' process-wide byte budget.
    zt_UniStr::setDefaultMaxFileBytes(10);
    // The file holds 13 + 16 = 29 bytes, more than the 10 allowed. The string reports first, with
    // code 2, and the image adds its own report after it.
    EXPECT_FALSE(text.loadStrFile(path, TEXT_CODE_SJIS));
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].className, "zt_UniStr");
    EXPECT_EQ(pendingReports()[0].code, 2);
    EXPECT_EQ(pendingReports()[1].methodName, "loadStrFile");
    clearReports();
    // The file was refused before anything was laid out, so the two lines loaded earlier are still
    // there.
    EXPECT_EQ(text.getCharCount(), 9 + 13);
    std::remove(path.c_str());
}

// ---- layout --------------------------------------------------------------------------------

TEST_F(TextImageTest, SpacesAdvanceByHalfAndWholeUnitAt96Dpi36Points) {
    // 96 dpi, 36 pt: 48 pixels per em, unit 36; a space moves 18, an ideographic space 36.
    const int a = widthOf(u'a');
    const int b = widthOf(u'b');
    ASSERT_GT(a, 0);
    // Runs once without and once with extra spacing, so that a spacing left out or added twice
    // shows in the positions.
    for (int spacing : {0, 3}) {
        text.setCharSpacing(spacing);
        ASSERT_TRUE(layout(u"a b"));
        ASSERT_EQ(text.getCharCount(), 3);
        EXPECT_EQ(text.getCharBox(1).x, a + spacing);
        // The space is a character with its own advance and is followed by the spacing as well:
        // with a spacing of 3 the b stands at a + 3 + 18 + 3 = a + 24.
        EXPECT_EQ(text.getCharBox(2).x, a + spacing + 18 + spacing);
        // No spacing follows the last character, so the line ends where the b ends.
        EXPECT_EQ(text.getLineBox(0).width, a + spacing + 18 + spacing + b);
        EXPECT_EQ(text.getWidth(), a + 18 + b + 2 * spacing);

        ASSERT_TRUE(layout(u"a\u3000b"));
        EXPECT_EQ(text.getCharBox(2).x, a + spacing + 36 + spacing);
        ASSERT_TRUE(layout(u"ab"));
        EXPECT_EQ(text.getCharBox(1).x, a + spacing) << "ink boxes follow at the spacing";
    }
}

TEST_F(TextImageTest, LinesStackAndAlignWithinMargins) {
    // The widths and line heights are measured before margins and line spacing are set, so the
    // sums below are built from plain letters.
    const int a = widthOf(u'a');
    const int b = widthOf(u'b');
    const int c = widthOf(u'c');
    ASSERT_TRUE(layout(u"ab"));
    const int h0 = text.getLineBox(0).height;
    ASSERT_TRUE(layout(u"c"));
    const int h1 = text.getLineBox(0).height;
    const int wide = a + b;

    // The order is top, bottom, left, right, as the checks show: the first line starts at x 5 and
    // y 3, the right margin 6 enters the width and the bottom margin 4 the height.
    text.setMargins(3, 4, 5, 6);
    text.setLineSpacing(2);
    struct Case {
        int align;
        int narrowX;
    };
    // The short line shares the area of the wider one. Centred, it moves by half the difference in
    // integer division, so an odd pixel stays on the right.
    const Case cases[] = {
        {ALIGN_LEFT, 5}, {ALIGN_CENTER, 5 + (wide - c) / 2}, {ALIGN_RIGHT, 5 + wide - c}};
    for (const Case& k : cases) {
        text.setAlignment(k.align);
        ASSERT_TRUE(layout(u"ab\nc"));
        ASSERT_EQ(text.getLineCount(), 2);
        EXPECT_EQ(text.getLineCharCount(0), 2);
        EXPECT_EQ(text.getLineCharCount(1), 1);
        EXPECT_EQ(text.getWidestLine(), wide);
        EXPECT_EQ(text.getTallestLine(), std::max(h0, h1));
        const zt_TextBox first = text.getLineBox(0), second = text.getLineBox(1);
        EXPECT_EQ(first.x, 5);
        EXPECT_EQ(first.y, 3);
        EXPECT_EQ(first.width, wide);
        EXPECT_EQ(second.x, k.narrowX) << "alignment " << k.align;
        EXPECT_EQ(second.y, 3 + h0 + 2);
        EXPECT_EQ(text.getCharBox(2).x, k.narrowX);
        EXPECT_EQ(text.getCharLine(2), 1);
        EXPECT_EQ(text.getWidth(), 5 + 6 + wide);
        // Line spacing stands between the lines only: 3 above, the first line, 2, the second line,
        // 4 below.
        EXPECT_EQ(text.getHeight(), 3 + h0 + 2 + h1 + 4);
    }

    // A minimum width widens the area that lines are aligned in.
    text.setMinWidth(wide + 40);
    // The minimum width leaves the margins out. The line "ab" is 40 narrower than the area and,
    // aligned right, starts at 5 + 40, while the image is 5 + 6 + wide + 40.
    text.setAlignment(ALIGN_RIGHT);
    ASSERT_TRUE(layout(u"ab\nc"));
    EXPECT_EQ(text.getLineBox(0).x, 5 + 40);
    EXPECT_EQ(text.getWidth(), 5 + 6 + wide + 40);
}

TEST_F(TextImageTest, LineFeedsMakeLinesAndEmptyLinesTakeTheirHeight) {
    text.setEmptyLineHeight(10);
    text.setLineSpacing(2);
    // Two line feeds in a row give an empty line. Its own box has height 0, yet the line after it
    // starts 10 + 2 lower, so the empty line height counts in the stacking and not in the box.
    ASSERT_TRUE(layout(u"a\n\nb"));
    ASSERT_EQ(text.getLineCount(), 3);
    EXPECT_EQ(text.getLineCharCount(1), 0);
    EXPECT_EQ(text.getLineBox(1).height, 0);
    EXPECT_EQ(text.getLineBox(1).width, 0);
    EXPECT_EQ(text.getLineBox(1).y, text.getLineBox(0).height + 2);
    EXPECT_EQ(text.getLineBox(2).y, text.getLineBox(1).y + 10 + 2);
    EXPECT_EQ(text.getCharLine(1), 2);

    ASSERT_TRUE(layout(u"abc\n"));
    EXPECT_EQ(text.getLineCount(), 1) << "a final line feed starts no line";
    ASSERT_TRUE(layout(u"a\rb"));
    EXPECT_EQ(text.getLineCount(), 1);
    EXPECT_EQ(text.getCharCount(), 3) << "a carriage return stays a character";

    // An empty text is a successful layout of size 0 that files no report. With no lines, the
    // tallest line is -1 and so are the values of a box asked for by an index that does not exist.
    ASSERT_TRUE(layout(u""));
    EXPECT_EQ(text.getWidth(), 0);
    EXPECT_EQ(text.getHeight(), 0);
    EXPECT_EQ(text.getLineCount(), 0);
    EXPECT_EQ(text.getTallestLine(), -1);
    const zt_TextBox none = text.getLineBox(0);
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.height, -1);
    EXPECT_EQ(text.getLineCharCount(0), 0);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(TextImageTest, StoredTextIsKeptAndLaidOutAgain) {
    ASSERT_TRUE(layout(u"ab\nc"));
    const std::vector<Rgba> first = pixelsOf(text);
    // Without an argument the image lays out the text it has kept.
    EXPECT_TRUE(text.loadUniStr());
    EXPECT_EQ(text.getText().getCodeCount(), 4);
    EXPECT_EQ(pixelsOf(text), first);
    // Here the argument is the image's own member. Clearing the kept text before copying from the
    // argument would leave nothing to lay out, so the count of 4 codes, line feed included, guards
    // against that.
    EXPECT_TRUE(text.loadUniStr(&text.getText())) << "its own text given back";
    EXPECT_EQ(text.getText().getCodeCount(), 4);
}

// ---- pixels --------------------------------------------------------------------------------

TEST_F(TextImageTest, CoverageBlendsTextOverBackgroundByTheColourTable) {
    ASSERT_TRUE(text.setBackgroundColor(0, 0, 0, 0.5));
    ASSERT_TRUE(layout(u"Ag\u3042"));
    ASSERT_GT(text.getWidth(), 0);
    // Counts full and partial coverage, so that the test cannot pass on an image where no glyph
    // was drawn or no edge was smoothed.
    int full = 0, partial = 0;
    for (int y = 0; y < text.getHeight(); ++y)
        for (int x = 0; x < text.getWidth(); ++x) {
            const Rgba p = pixel(text, x, y);
            if (!insideAnyCharBox(text, x, y)) {
                ASSERT_EQ(p, (Rgba{0, 0, 0, 128})) << x << "," << y;
                continue;
            }
            // White over black: r, g and b are the coverage u (256u/255 truncated is u below
            // 255), alpha is 128 + 128u/255 truncated, 255 at full coverage.
            ASSERT_EQ(p.g, p.r);
            ASSERT_EQ(p.b, p.r);
            const int u = p.r;
            // At u = 100 the alpha is 128 + 12800 / 255 = 178.19, cut to 178. The formula would
            // give 256 at u = 255, one more than a byte holds, so full coverage is a case of its
            // own with 255.
            ASSERT_EQ(p.a, u == 255 ? 255 : static_cast<int>(128 + 128.0 * u / 255)) << "u " << u;
            full += u == 255;
            partial += u > 0 && u < 255;
        }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
}

TEST_F(TextImageTest, SmoothOffThresholdsCoverageAt129) {
    ASSERT_TRUE(layout(u"Ag\u3042"));
    const std::vector<Rgba> smooth = pixelsOf(text);
    // The threshold applies when glyphs are drawn, so the text is laid out again after the switch;
    // the same letters at the same size allow a pixel by pixel comparison.
    text.setSmoothMode(false);
    ASSERT_TRUE(layout(u"Ag\u3042"));
    const std::vector<Rgba> sharp = pixelsOf(text);
    ASSERT_EQ(sharp.size(), smooth.size());
    int painted = 0;
    // Each smooth pixel decides its sharp one: coverage 128 turns into background, 129 into full
    // white, and no grey is left.
    for (size_t i = 0; i < smooth.size(); ++i) {
        // On opaque black, white text's red channel is the coverage itself.
        const Rgba want = smooth[i].r >= 129 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
        ASSERT_EQ(sharp[i], want) << "coverage " << smooth[i].r;
        painted += smooth[i].r >= 129;
    }
    EXPECT_GT(painted, 0);
}

TEST_F(TextImageTest, ShadowIsDrawnAtItsOffsetUnderTheText) {
    ASSERT_TRUE(layout(u"A"));
    // Keeps the image part of the text image as it is now, without a shadow. The layouts below
    // redraw the text image, while this copy goes on serving as the table of coverage.
    const zt_Image plain = text;
    const zt_TextBox glyph = text.getCharBox(0);
    const int w = plain.getWidth(), h = plain.getHeight();
    // Gives 0 outside the plain glyph, because the enlarged image asks for places that the shifted
    // copy of the text or of the shadow does not reach.
    const auto coverage = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h ? plain.getR(x, y) : 0;
    };
    ASSERT_TRUE(text.setShadowColor(0, 0, 1, 1));
    text.setShadowMode(true);
    struct Case {
        int sx, sy;
    };
    for (const Case& k : {Case{2, 2}, Case{-2, 0}, Case{0, 3}, Case{-1, -4}}) {
        text.setShadowOffset(k.sx, k.sy);
        ASSERT_TRUE(layout(u"A"));
        const zt_TextBox box = text.getCharBox(0);
        EXPECT_EQ(box.width, glyph.width + std::abs(k.sx));
        EXPECT_EQ(box.height, glyph.height + std::abs(k.sy));
        ASSERT_EQ(text.getWidth(), w + std::abs(k.sx));
        ASSERT_EQ(text.getHeight(), h + std::abs(k.sy));
        // A positive offset moves the shadow and a negative one moves the text instead, so neither
        // gets a negative position. For -1, -4 the shadow stays at 0, 0 and the text goes to 1, 4;
        // for 2, 2 it is the other way round.
        const int shadowX = std::max(k.sx, 0), shadowY = std::max(k.sy, 0);
        const int textX = std::max(-k.sx, 0), textY = std::max(-k.sy, 0);
        for (int y = 0; y < text.getHeight(); ++y)
            for (int x = 0; x < text.getWidth(); ++x) {
                const int t = coverage(x - textX, y - textY);
                const int s = coverage(x - shadowX, y - shadowY);
                Rgba want{0, 0, 0, 255};
                // Any coverage by the text hides the shadow altogether: a faint edge of the text
                // over full shadow is dark grey, not a mix with blue.
                if (t > 0)
                    want = Rgba{t, t, t, 255};
                else if (s > 0)
                    want = Rgba{0, 0, s, 255};
                ASSERT_EQ(pixel(text, x, y), want)
                    << "offset " << k.sx << "," << k.sy << " at " << x << "," << y;
            }
    }

    // Between characters the pen also moves by the shadow's width.
    text.setShadowOffset(-2, 0);
    ASSERT_TRUE(layout(u"AA"));
    EXPECT_EQ(text.getCharBox(1).x, w + 2);
}

TEST_F(TextImageTest, GameLinesRenderInsideTheirLineBoxes) {
    // The text sprite's look: 96 dpi, centred white text on half-transparent black.
    zt_UniStr game;
    // The second call appends, and the line feed at the end of the first line is what makes two
    // lines of them.
    game.convertFrom(SCORE_LINE, TEXT_CODE_SJIS);
    game.convertFrom(PI_LINE, TEXT_CODE_SJIS);
    ASSERT_TRUE(text.setBackgroundColor(0, 0, 0, 0.5));
    text.setAlignment(ALIGN_CENTER);
    ASSERT_TRUE(text.loadUniStr(&game));
    EXPECT_TRUE(pendingReports().empty());
    ASSERT_EQ(text.getLineCount(), 2);
    EXPECT_EQ(text.getLineCharCount(0), 9);
    EXPECT_EQ(text.getLineCharCount(1), 13);
    const zt_TextBox score = text.getLineBox(0), pi = text.getLineBox(1);
    EXPECT_EQ(text.getWidth(), std::max(score.width, pi.width));
    EXPECT_EQ(text.getHeight(), score.height + pi.height);
    // A 48-pixel em: kana and kanji lines are a little under and over one em tall.
    EXPECT_GT(score.height, 30);
    EXPECT_LT(score.height, 70);
    EXPECT_GT(score.width, 4 * 30);
    EXPECT_GT(pi.width, score.width);

    // Counts bright pixels by line box, so a line that has a correct box but is left blank or
    // painted elsewhere is noticed. Pixels under 200 are faint edges and are left out.
    int ink[2] = {0, 0};
    for (int y = 0; y < text.getHeight(); ++y)
        for (int x = 0; x < text.getWidth(); ++x) {
            const Rgba p = pixel(text, x, y);
            if (!insideAnyCharBox(text, x, y)) {
                ASSERT_EQ(p, (Rgba{0, 0, 0, 128}));
                continue;
            }
            if (p.r < 200) continue;
            for (int n = 0; n < 2; ++n) {
                const zt_TextBox b = text.getLineBox(n);
                if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) ++ink[n];
            }
        }
    EXPECT_GT(ink[0], 500);
    EXPECT_GT(ink[1], 500);
}

TEST_F(TextImageTest, GlyphCacheOnAndOffGiveTheSamePixels) {
    zt_UniStr game;
    game.convertFrom(SCORE_LINE, TEXT_CODE_SJIS);
    game.convertFrom(PI_LINE, TEXT_CODE_SJIS);
    ASSERT_TRUE(text.loadUniStr(&game));
    EXPECT_EQ(zt_TextImage::getGlyphCacheSize(), 0) << "emptied after a layout while off";
    const std::vector<Rgba> uncached = pixelsOf(text);
    const int width = text.getWidth();

    zt_TextImage::setGlyphCacheMode(true);
    ASSERT_TRUE(text.loadUniStr(&game));
    // The 22 characters are 16 different ones, which is why the count is expected between 10 and
    // 22 and not given exactly.
    const int cached = zt_TextImage::getGlyphCacheSize();
    // Fewer entries than characters: the repeated 0 and space are one glyph each.
    EXPECT_GT(cached, 10);
    EXPECT_LT(cached, 22);
    EXPECT_EQ(pixelsOf(text), uncached);
    ASSERT_TRUE(text.loadUniStr(&game));
    EXPECT_EQ(zt_TextImage::getGlyphCacheSize(), cached) << "served from the cache";
    EXPECT_EQ(pixelsOf(text), uncached);

    // Another size misses the cache and draws differently.
    text.setPointSize(18);
    ASSERT_TRUE(text.loadUniStr(&game));
    // The size is part of what identifies an entry: every glyph is rendered anew at 18 points, and
    // those for 36 points stay beside them.
    EXPECT_EQ(zt_TextImage::getGlyphCacheSize(), 2 * cached);
    EXPECT_LT(text.getWidth(), width);
}

// One look of a text image: its font, size and drawing settings.
struct TextLook {
    // Only labels the failure messages; the image never receives it.
    const char* name;
    const char* font;
    int points, dpi, bold;
    bool smooth, shadow;
    float red, backgroundAlpha;

    // Sets every property that a look differs in, and the shadow's offset and colour even when the
    // shadow is off. One image goes through the looks in turn, so anything left unset would carry
    // over from the look before.
    void applyTo(zt_TextImage& image) const {
        ASSERT_TRUE(image.openFont(font)) << name;
        image.setPointSize(points);
        image.setResolution(dpi);
        image.setBoldStrength(bold);
        image.setSmoothMode(smooth);
        image.setShadowMode(shadow);
        image.setShadowOffset(2, 3);
        ASSERT_TRUE(image.setShadowColor(0, 0, 1, 1));
        ASSERT_TRUE(image.setTextColor(red, 1, 1, 1));
        ASSERT_TRUE(image.setBackgroundColor(0, 0, 0, backgroundAlpha));
        image.setAlignment(ALIGN_CENTER);
    }
};

// The whole storage, beyond the logical image too, and the character boxes.
struct Drawn {
    int width = 0, height = 0;
    // Includes the padding between the logical size and the storage size, so stale pixels outside
    // the visible image count as a difference too.
    std::vector<unsigned char> storage;
    std::vector<int> boxes;
    bool operator==(const Drawn& o) const {
        return width == o.width && height == o.height && storage == o.storage && boxes == o.boxes;
    }
};

Drawn drawnOf(const zt_TextImage& image) {
    Drawn d;
    d.width = image.getWidth();
    d.height = image.getHeight();
    // An image without storage gives a null pointer, and the vector then stays empty.
    const unsigned char* p = image.getBufPointer();
    if (p) d.storage.assign(p, p + size_t(image.getBufWidth()) * image.getBufHeight() * 4);
    for (int i = 0; i < image.getCharCount(); ++i) {
        const zt_TextBox b = image.getCharBox(i);
        // Five numbers for each character, the last being its line, so a character moved to
        // another line differs even when its box is the same.
        d.boxes.insert(d.boxes.end(), {b.x, b.y, b.width, b.height, image.getCharLine(i)});
    }
    return d;
}

TEST_F(TextImageTest, GlyphCacheDrawsEveryFontSizeAndLookAsWithoutIt) {
    // The two fonts of the installed IPA Gothic: monospaced and proportional, found by file.
    const std::string proportionalPath = zt_game_test::run("fc-match -f '%{file}' 'IPAPGothic'");
    // Points into proportionalPath, which is declared outside the table and not changed, so the
    // pointer stays valid while the looks are in use.
    const char* const proportional = proportionalPath.c_str();
    ASSERT_TRUE(zt_platform::fileExists(proportionalPath)) << proportionalPath;
    // fc-match names its nearest font when the one asked for is not installed. If that were the
    // game's own font, the looks with another font would test nothing.
    ASSERT_NE(zt_platform::resolveFontPath(GAME_FONT), proportionalPath);
    const TextLook looks[] = {
        {"the game's", GAME_FONT, 36, 96, 1, true, false, 1.0f, 0.5f},
        {"other colours", GAME_FONT, 36, 96, 1, true, false, 0.5f, 0.25f},
        {"other font", proportional, 36, 96, 1, true, false, 1.0f, 0.5f},
        {"other size", GAME_FONT, 18, 96, 1, true, false, 1.0f, 0.5f},
        {"other resolution", GAME_FONT, 36, 72, 1, true, false, 1.0f, 0.5f},
        {"bold", GAME_FONT, 36, 96, 64, true, false, 1.0f, 0.5f},
        {"smoothing off", GAME_FONT, 36, 96, 1, false, false, 1.0f, 0.5f},
        {"other font and size, smoothing off", proportional, 18, 96, 1, false, false, 1.0f, 0.5f},
        {"shadow", GAME_FONT, 36, 96, 1, true, true, 1.0f, 0.5f},
    };
    zt_UniStr lines;
    lines.convertFrom(SCORE_LINE, TEXT_CODE_SJIS);
    lines.convertFrom(PI_LINE, TEXT_CODE_SJIS);
    // The second game line has no line feed of its own, so this one starts the third line, which
    // adds Latin letters, a descender and both kinds of space.
    lines.appendCode(10);
    for (char16_t c : std::u16string(u"Agj \u3042\u3000!"))
        lines.appendCode(c);

    // Each look drawn by an image of its own with the cache off: every glyph rendered anew.
    std::vector<Drawn> want;
    for (const TextLook& look : looks) {
        zt_TextImage fresh;
        look.applyTo(fresh);
        ASSERT_TRUE(fresh.loadUniStr(&lines)) << look.name;
        want.push_back(drawnOf(fresh));
        ASSERT_EQ(zt_TextImage::getGlyphCacheSize(), 0);
        // Each look must differ from the first. If two looked alike, drawing with glyphs left over
        // from the wrong one would go unnoticed.
        if (want.size() > 1) {
            EXPECT_FALSE(want.back() == want.front()) << look.name << " looks like the game's";
        }
    }

    // One image switching between the looks, forward and back, so that each switch meets
    // glyphs cached for another font or size; off, then on, where the second round is served
    // from the cache alone.
    const size_t count = sizeof looks / sizeof looks[0];
    for (bool cache : {false, true}) {
        zt_TextImage::setGlyphCacheMode(cache);
        int cached = 0;
        // The first round goes through the looks 0 to 8 and the second back from 8 to 0, so each
        // look but the ends is reached from both of its neighbours.
        for (int round = 0; round < 2; ++round) {
            for (size_t k = 0; k < count; ++k) {
                const size_t i = round == 0 ? k : count - 1 - k;
                looks[i].applyTo(text);
                ASSERT_TRUE(text.loadUniStr(&lines));
                EXPECT_TRUE(drawnOf(text) == want[i])
                    << looks[i].name << (cache ? ", cache on" : ", cache off") << ", round "
                    << round;
            }
            // Taken once every look has been drawn. The second round may add nothing to it; with
            // the cache off the number is 0 both times.
            if (round == 0) cached = zt_TextImage::getGlyphCacheSize();
        }
        EXPECT_EQ(zt_TextImage::getGlyphCacheSize(), cached) << "nothing rendered again";
        EXPECT_EQ(cached > 0, cache);
    }
    EXPECT_TRUE(pendingReports().empty());
}

// ---- budget --------------------------------------------------------------------------------

// 300 letters of kana and kanji: at 36 pt and 96 dpi a line over 8192 pixels wide.
std::u16string longLine() {
    const std::u16string letters = u"スコア円周率あいうえおかきくけこ";
    std::u16string line;
    // Repeats the 16 letters in order. Each is a single UTF-16 unit, so indexing by unit cannot
    // split a character.
    for (size_t i = 0; i < 300; ++i)
        line += letters[i % letters.size()];
    return line;
}

TEST_F(TextImageTest, LongLinesRunToTheTextureLimitWithinTheBudget) {
    const std::u16string line = longLine();
    ASSERT_TRUE(layout(line));
    EXPECT_EQ(text.getCharCount(), 300);
    // 300 letters pass 8192 pixels at a little over 27 pixels each, and the storage expected for
    // such a width is 16384 by 64. The budgets below are set just around that product.
    const int width = text.getWidth();
    EXPECT_GT(width, 8192);
    EXPECT_EQ(text.getBufWidth(), 16384);
    EXPECT_EQ(text.getBufHeight(), 64);
    // Looks for fully covered pixels in the box of the last letter, at the far right, where an
    // image cut short would be blank.
    const zt_TextBox last = text.getCharBox(299);
    int ink = 0;
    for (int y = last.y; y < last.y + last.height; ++y)
        for (int x = last.x; x < last.x + last.width; ++x)
            ink += text.getR(x, y) == 255;
    EXPECT_GT(ink, 20) << "the last letter is drawn";

    // Refused, the image kept: by a GL that holds textures of 8192 pixels at most, by this
    // image's own budget, and by the process-wide one for images without their own.
    const auto expectRefused = [&](zt_TextImage& image, const char* what) {
        EXPECT_FALSE(image.loadUniStr(codesOf(line + u"x"))) << what;
        expectOnlyReport("loadUniStr", 3);
        // The refused text has 301 characters, so a count of 300 means the earlier layout still
        // stands. An image that has never been laid out has 0.
        EXPECT_EQ(image.getCharCount(), &image == &text ? 300 : 0) << what;
    };
    zt_Image::setMaxTextureSide(8192);
    expectRefused(text, "texture limit");
    EXPECT_EQ(text.getWidth(), width);
    zt_Image::setMaxTextureSide(ZT_IMAGE_MAX_STORAGE);

    EXPECT_EQ(text.getMaxPixels(), ZT_IMAGE_DEFAULT_MAX_PIXELS);
    // Half of the pixels the storage needs, so the load is refused; 16384 * 64 below is exactly
    // what it needs and is accepted, so the limit itself is still allowed.
    text.setMaxPixels(16384 * 32);
    expectRefused(text, "own budget");
    EXPECT_EQ(zt_Image::getDefaultMaxPixels(), ZT_IMAGE_DEFAULT_MAX_PIXELS);
    text.setMaxPixels(16384 * 64);
    EXPECT_TRUE(layout(line));

    zt_Image::setDefaultMaxPixels(16384 * 32);
    zt_TextImage fresh;
    ASSERT_TRUE(fresh.openFont(GAME_FONT));
    fresh.setResolution(96);
    fresh.setPointSize(36);
    // This image has no budget of its own and therefore reports the process-wide one that was just
    // set.
    EXPECT_EQ(fresh.getMaxPixels(), 16384 * 32);
    expectRefused(fresh, "process-wide budget");
    EXPECT_TRUE(layout(line)) << "an image with a budget of its own keeps it";
    zt_Image::setDefaultMaxPixels(16384 * 64);
    EXPECT_TRUE(fresh.loadUniStr(codesOf(line))) << "the default is read at each layout";
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(TextImageTest, HostileLengthsAreRefusedWithTheImageKept) {
    ASSERT_TRUE(layout(u"ab"));
    const int width = text.getWidth();
    const auto expectRefused = [&](const zt_UniStr& codes, const char* what) {
        EXPECT_FALSE(text.loadUniStr(&codes)) << what;
        expectOnlyReport("loadUniStr", 3);
        EXPECT_EQ(text.getWidth(), width) << what;
        EXPECT_EQ(text.getCharCount(), 2) << what;
    };
    zt_UniStr letters;
    // The letters are refused for their width: even at one pixel each, a million of them side by
    // side would be far beyond the longest texture side used here.
    for (int i = 0; i < 1000000; ++i)
        letters.appendCode('a');
    expectRefused(letters, "a million letters on one line");

    // More codes than cells of 8 x 8 pixels in the budget: refused before any is laid out.
    zt_UniStr feeds;
    // Runs from 0 to the quotient inclusive, which is one code more than the budget has cells.
    for (long long i = 0; i <= ZT_IMAGE_DEFAULT_MAX_PIXELS / 64; ++i)
        feeds.appendCode(10);
    expectRefused(feeds, "a million line feeds");
    // 64000 pixels are 1000 cells of 64, so 1000 line feeds are accepted and 1001 refused.
    text.setMaxPixels(64 * 1000);
    zt_UniStr thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.appendCode(10);
    EXPECT_TRUE(text.loadUniStr(&thousand)) << "as many codes as cells";
    EXPECT_EQ(text.getLineCount(), 1000);
    // Brings back the small text, because expectRefused compares with the width and the two
    // characters of "ab" and the thousand lines have just replaced it.
    ASSERT_TRUE(layout(u"ab"));
    thousand.appendCode(10);
    expectRefused(thousand, "one code more than cells");
    // Lifts the budget of 64000 pixels, which a single glyph at 700 points, about 933 pixels per
    // em, would already exceed.
    text.setMaxPixels(-1);

    // Large glyphs piled on one another by a spacing of minus their width: a small image, but
    // each of them painted over all the others.
    zt_TextImage probe;
    ASSERT_TRUE(probe.openFont(GAME_FONT));
    probe.setResolution(96);
    probe.setPointSize(700);
    ASSERT_TRUE(probe.loadUniStr(codesOf(u"\u3042")));
    text.setPointSize(700);
    // The pen moves on by the glyph's width plus the spacing, which is now 0, so every glyph lands
    // at the same place and the image stays one glyph wide.
    text.setCharSpacing(-probe.getCharBox(0).width);
    zt_UniStr piled;
    for (int i = 0; i < 2000; ++i)
        piled.appendCode(0x3042);
    // The size of the image would be allowed here. What is refused is the work: 2000 glyphs of
    // several hundred pixels each way would paint the same small area over and over.
    expectRefused(piled, "piled glyphs");
    ASSERT_TRUE(text.loadUniStr(codesOf(u"\u3042\u3042"))) << "two of them are painted";
    EXPECT_EQ(text.getWidth(), probe.getWidth());
}

// ---- UTF-8 ---------------------------------------------------------------------------------

TEST_F(TextImageTest, Utf8TextDrawsAsTheSameTextGivenAsUtf16) {
    // Kana, kanji, ASCII with backslash and tilde, and a kanji beyond the Basic Multilingual
    // Plane (U+20B9F, which the installed Japanese font has), over two lines.
    const std::string utf8 = u8"スコア: 256 \\~\n𠮟る 円周率";
    const std::u16string utf16 = u"スコア: 256 \\~\n𠮟る 円周率";
    ASSERT_TRUE(text.setBackgroundColor(0, 0, 0, 0.5));
    text.setAlignment(ALIGN_CENTER);
    zt_UniStr fromUtf8;
    fromUtf8.convertFrom(utf8, TEXT_CODE_UTF8);
    ASSERT_TRUE(text.loadUniStr(&fromUtf8));
    const Drawn drawn = drawnOf(text);
    ASSERT_TRUE(layout(utf16));
    EXPECT_TRUE(drawnOf(text) == drawn) << "UTF-8 draws as UTF-16";
    ASSERT_EQ(text.getLineCount(), 2);
    // The nine characters of the score line with its trailing space, then the backslash and the
    // tilde.
    EXPECT_EQ(text.getLineCharCount(0), 11);
    EXPECT_EQ(text.getLineCharCount(1), 6) << "a surrogate pair is one character";

    // The pair draws the font's kanji, not the box of a code the font lacks (a lone surrogate).
    ASSERT_TRUE(layout(u"𠮟"));
    ASSERT_EQ(text.getCharCount(), 1);
    const std::vector<Rgba> kanji = pixelsOf(text);
    // 0xD842 is the first half of the pair just drawn. Alone it maps to no glyph, so it shows what
    // an unjoined pair would have looked like.
    ASSERT_TRUE(layout(std::u16string(1, char16_t(0xD842))));
    EXPECT_NE(pixelsOf(text), kanji);

    // A UTF-8 file with a byte-order mark and CR LF line ends draws the same.
    const std::string path = std::string(ZT_BINARY_DIR) + "/text_image_utf8.txt";
    // Binary mode keeps the CR LF on disk as written on every platform.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(u8"\uFEFFスコア: 256 \\~\r\n𠮟る 円周率", f);
    std::fclose(f);
    // Reading a file leaves out the byte-order mark and the carriage return. Given as strings,
    // neither is left out: the converter returns U+FEFF, and the layout keeps a carriage return as
    // a character.
    ASSERT_TRUE(text.loadStrFile(path, TEXT_CODE_UTF8));
    EXPECT_TRUE(drawnOf(text) == drawn) << "the file draws as the string";
    std::remove(path.c_str());
    EXPECT_TRUE(pendingReports().empty());
}

// ---- sending -------------------------------------------------------------------------------

TEST_F(TextImageTest, SendModesCopyCharactersStepByStep) {
    ASSERT_TRUE(layout(u"ab\ncd"));
    // The fully drawn text, which the step by step drawings below are compared with.
    const std::vector<Rgba> whole = pixelsOf(text);
    const Rgba background{0, 0, 0, 255};
    EXPECT_EQ(text.getSentCount(), 4);
    // In SEND_ALL the layout itself has copied every character, so nothing is left to send and
    // both calls return false.
    EXPECT_FALSE(text.sendNext()) << "everything was sent";
    EXPECT_FALSE(text.sendAll());

    // The mode takes hold at the next layout, which now leaves the image as bare background with
    // nothing sent.
    text.setSendMode(SEND_CHAR);
    ASSERT_TRUE(layout(u"ab\ncd"));
    EXPECT_EQ(text.getSentCount(), 0);
    for (const Rgba& p : pixelsOf(text))
        ASSERT_EQ(p, background);
    EXPECT_FALSE(text.restartSend()) << "nothing sent yet";
    ASSERT_TRUE(text.sendNext());
    EXPECT_EQ(text.getSentCount(), 1);
    const zt_TextBox a = text.getCharBox(0);
    int painted = 0;
    for (int y = 0; y < text.getHeight(); ++y)
        for (int x = 0; x < text.getWidth(); ++x) {
            // Inside the box of the first character the pixels must be those of the full drawing,
            // and everywhere else still background. The count of painted pixels shows that the box
            // was not simply empty.
            const bool inA = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
            const Rgba want = inA ? whole[size_t(y) * text.getWidth() + x] : background;
            ASSERT_EQ(pixel(text, x, y), want);
            painted += inA && !(want == background);
        }
    EXPECT_GT(painted, 0);
    // Sends whatever is left in one go, also in the character mode.
    EXPECT_TRUE(text.sendAll());
    EXPECT_EQ(text.getSentCount(), 4);
    EXPECT_EQ(pixelsOf(text), whole);
    EXPECT_FALSE(text.sendNext());

    EXPECT_TRUE(text.restartSend());
    EXPECT_EQ(text.getSentCount(), 0);
    for (const Rgba& p : pixelsOf(text))
        ASSERT_EQ(p, background);

    // No layout in between: sendNext goes by the mode in force when it is called, and a line
    // counts as its two characters at once.
    text.setSendMode(SEND_LINE);
    EXPECT_TRUE(text.sendNext());
    EXPECT_EQ(text.getSentCount(), 2) << "the whole first line";
    EXPECT_TRUE(text.sendNext());
    EXPECT_EQ(text.getSentCount(), 4);
    EXPECT_EQ(pixelsOf(text), whole);
    EXPECT_FALSE(text.sendNext());

    text.setSendMode(7);
    // The restart succeeds under a mode that is not known, because it only takes back what was
    // sent; it is the next step that has nothing to go by.
    EXPECT_TRUE(text.restartSend());
    EXPECT_FALSE(text.sendNext()) << "unknown send mode";

    // In send mode all the character images are gone, so a restart lays the text out anew.
    text.setSendMode(SEND_ALL);
    ASSERT_TRUE(layout(u"ab\ncd"));
    EXPECT_TRUE(text.restartSend());
    EXPECT_EQ(text.getSentCount(), 4);
    EXPECT_EQ(pixelsOf(text), whole);
}

// ---- hostile input -------------------------------------------------------------------------

TEST_F(TextImageTest, SizesTheFaceCannotTakeFailWithTheImageKept) {
    ASSERT_TRUE(layout(u"ab"));
    const int width = text.getWidth();
    struct Case {
        int points, dpi;
    };
    // Covers too large, zero and negative values for each of the two numbers. 100000 points at 96
    // dpi would be over 133000 pixels per em, and INT_MAX times the other value does not fit an
    // int.
    for (const Case& k : {Case{100000, 96}, Case{INT_MAX, 96}, Case{0, 96}, Case{-36, 96},
                          Case{36, 0}, Case{36, -96}, Case{36, INT_MAX}}) {
        // The setters take any value; it is the layout that refuses the size, with code 2.
        text.setPointSize(k.points);
        text.setResolution(k.dpi);
        EXPECT_FALSE(layout(u"ab")) << k.points << " pt at " << k.dpi << " dpi";
        expectOnlyReport("loadUniStr", 2);
        EXPECT_EQ(text.getWidth(), width);
        EXPECT_EQ(text.getCharCount(), 2);
    }
}

TEST_F(TextImageTest, OversizedLayoutsFailWithTheImageKept) {
    ASSERT_TRUE(layout(u"ab"));
    const int width = text.getWidth();
    const auto expectRefused = [&](const char* what) {
        // The refused text has two lines and the one kept has one, so the line count tells which
        // of them the image holds.
        EXPECT_FALSE(layout(u"ab\ncd")) << what;
        expectOnlyReport("loadUniStr", 3);
        EXPECT_EQ(text.getWidth(), width) << what;
        EXPECT_EQ(text.getLineCount(), 1) << what;
    };
    // Added to any glyph width this passes INT_MAX, so the position must be refused and not wrap
    // round to a small or negative number.
    text.setCharSpacing(INT_MAX);
    expectRefused("character spacing");
    // Each setting goes back to 0 before the next is tried, so every refusal has a single cause.
    text.setCharSpacing(0);
    // Left and right margins together are twice INT_MAX, a sum that would wrap to -2 in 32 bits
    // and look harmless.
    text.setMargins(0, 0, INT_MAX, INT_MAX);
    expectRefused("margins");
    text.setMargins(0, 0, 0, 0);
    text.setLineSpacing(INT_MAX);
    expectRefused("line spacing");
    text.setLineSpacing(0);
    text.setShadowMode(true);
    // INT_MIN has no positive counterpart in an int, and the boxes grow by the absolute value of
    // the offset.
    text.setShadowOffset(INT_MIN, INT_MIN);
    expectRefused("shadow offset");
    text.setShadowOffset(0, 0);
    text.setShadowMode(false);
    // One pixel above the longest side allowed, so this tests the limit itself and not an
    // overflow.
    text.setMinWidth(zt_Image::getMaxTextureSide() + 1);
    expectRefused("minimum width");
    text.setMinWidth(0);

    // Negative spacing pulls characters left of the image: they are left undrawn.
    const int a = widthOf(u'a');
    text.setCharSpacing(-200);
    EXPECT_TRUE(layout(u"abc"));
    // The second character starts left of the image edge, which is a valid position and not an
    // error. Two gaps of -200 outweigh three letters, and the negative line width is taken as an
    // image width of 0.
    EXPECT_EQ(text.getCharBox(1).x, a - 200);
    EXPECT_EQ(text.getWidth(), 0) << "the line is narrower than nothing";
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(TextImageTest, OverBoldGlyphsAreLeftOutAndReported) {
    text.setBoldStrength(64 * 100000);
    // A glyph that cannot be made bold is left out and the layout goes on, so the load succeeds
    // with no characters and files one report for each of the two letters.
    EXPECT_TRUE(layout(u"ab"));
    EXPECT_EQ(text.getCharCount(), 0);
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].methodName, "LayoutGlyohs");
    EXPECT_EQ(pendingReports()[0].code, 4);
    clearReports();

    // A moderate strength makes strokes wider.
    text.setBoldStrength(1);
    const int plain = widthOf(u'l');
    text.setBoldStrength(64 * 3);
    EXPECT_GT(widthOf(u'l'), plain);
}

TEST_F(TextImageTest, KeptGlyphCacheStartsAfreshPastItsBound) {
    // Glyphs at the largest size are about a megabyte of coverage each, and four times that
    // once coloured: the cache may keep a few dozen of them, never hundreds. A layout with the
    // cache off first drops what earlier tests of this process kept.
    ASSERT_TRUE(layout(u"a"));
    ASSERT_EQ(zt_TextImage::getGlyphCacheSize(), 0);
    zt_TextImage::setGlyphCacheMode(true);
    // The inverse of pixels = points * 96 / 72, so that at 96 dpi the glyphs reach the largest em
    // allowed. The integer division rounds down and so cannot pass that limit.
    text.setPointSize(ZT_TEXT_MAX_PIXELS_PER_EM * 72 / 96);
    // Kana, every one a glyph of its own in the font (codes it lacks would share glyph 0).
    std::u16string kana;
    // The two ranges hold 83 and 86 kana, 169 in all, which is enough for 42 layouts of four new
    // glyphs each.
    for (char16_t c = u'\u3041'; c <= u'\u3093'; ++c)
        kana += c;
    for (char16_t c = u'\u30a1'; c <= u'\u30f6'; ++c)
        kana += c;
    int largest = 0;
    bool startedAfresh = false;
    // Stops at the first sign of a fresh start, since the sizes after it add nothing to the bounds
    // checked below.
    for (size_t round = 0; (round + 1) * 4 <= kana.size() && !startedAfresh; ++round) {
        const std::u16string four = kana.substr(round * 4, 4);
        ASSERT_TRUE(layout(four));
        ASSERT_EQ(text.getCharCount(), 4);
        const int size = zt_TextImage::getGlyphCacheSize();
        // While glyphs are only added the size cannot fall, so a size below the largest seen means
        // that the cache was emptied between two layouts.
        startedAfresh = size < largest;
        largest = std::max(largest, size);
    }
    EXPECT_TRUE(startedAfresh);
    // More than 16 entries need more than four layouts of four glyphs, so the bound is not reached
    // after every few texts.
    EXPECT_GT(largest, 16) << "glyphs were kept across layouts";
    EXPECT_LT(largest, 128);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(TextImageTest, RandomCodeUnitsLayOutWithinBounds) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int32_t> any(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int32_t> unit(0, 0xFFFF);
    zt_UniStr codes;
    for (int i = 0; i < 600; ++i) {
        // A third of the codes come from the whole int range, negative ones included, and the rest
        // are UTF-16 units, among them lone surrogates.
        codes.appendCode(i % 3 == 0 ? any(random) : unit(random));
        if (i % 40 == 39) codes.appendCode(10);
    }
    // The loop ends with a line feed, and a final line feed starts no line. This last code gives
    // that line a character, so the number of lines is the number of line feeds plus one.
    codes.appendCode(0);
    // Counted from the finished text and not taken as the 15 added in the loop, because a random
    // code can be 10 as well.
    int lineFeeds = 0;
    for (int32_t code : codes.getCodes())
        lineFeeds += code == 10;
    text.setPointSize(12);
    ASSERT_TRUE(text.loadUniStr(&codes));
    EXPECT_EQ(text.getLineCount(), lineFeeds + 1);
    // Holds as long as the random units contain no high surrogate directly followed by a low one,
    // since such a pair is one character for two codes. Another seed or length can bring one in.
    EXPECT_EQ(text.getCharCount(), codes.getCodeCount() - lineFeeds)
        << "unmapped codes draw glyph 0";
    EXPECT_LE(text.getBufWidth(), zt_Image::getMaxTextureSide());
    EXPECT_LE(text.getBufHeight(), zt_Image::getMaxTextureSide());
    EXPECT_TRUE(pendingReports().empty());
}
