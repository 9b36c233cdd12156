/*
 * Checks the conversion of byte strings to UTF-16 units against hand-written tables and, where
 * iconv exists, against glibc's reading of the same bytes. The table tests go through convert,
 * which gives every string a new zt_UniStr, while the tests about what one text may leave behind
 * for the next reuse a single zt_UniStr or call the shared zt_StrConverter instance themselves.
 * iconvDecode and iconvEncode bring glibc's side into the same form, one int32_t for each UTF-16
 * unit, so both sides compare as plain vectors. A cut or ill-formed character is treated
 * differently by each code, and the tables fix that treatment byte by byte.
 */
#include <zt/text/StrConverter.h>
#include <zt/text/UniStr.h>

#include <gtest/gtest.h>
// glibc's iconv is the reference the comparisons below read the same bytes with. Windows has no
// iconv; the converter is the same code there, and the tests without the reference run on both.
#if !defined(_WIN32)
#include <iconv.h>
#define ZT_HAVE_ICONV 1
#endif

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Units = std::vector<int32_t>;

// A new zt_UniStr on every call, because convertFrom adds to what the object already holds for the
// Japanese codes and UTF-8; units of an earlier case would otherwise stand in front of the ones
// compared.
Units convert(const std::string& bytes, int32_t code) {
    zt_UniStr text;
    text.convertFrom(bytes, code);
    return text.getCodes();
}

// Takes ints so that bytes above 0x7F can stand in a braced list without a narrowing error. The
// length comes from the list, so a 0x00 is a byte of the text and not its end.
std::string bytesOf(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

#if ZT_HAVE_ICONV
// glibc's reading of bytes in `charset`, as UTF-16 units; false when it rejects them.
bool iconvDecode(const char* charset, const std::string& bytes, Units& units) {
    // iconv_open takes the target first and the source second. Naming the byte order keeps glibc
    // from writing a byte-order mark and fixes the low-byte-first order that the loop below relies
    // on.
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv wants a pointer to writable input, so it gets a copy of the const string.
    std::string in = bytes;
    // A single byte becomes at most one two-byte unit, so four bytes for each input byte leave
    // room to spare, and the extra 16 keep the buffer non-empty for an empty input.
    std::vector<char> outBuffer(bytes.size() * 4 + 16);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = outBuffer.data();
    size_t outLeft = outBuffer.size();
    size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // iconv also returns -1 when the input stops inside a character, so a cut sequence counts as
    // rejected. The second call passes no input and only flushes what the conversion still holds;
    // it is skipped once the first has failed.
    bool ok = result != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    // The units converted before a rejection are still handed over, so a caller has to look at the
    // returned flag before it uses them.
    units.clear();
    size_t produced = static_cast<size_t>(outPtr - outBuffer.data());
    // Joins two bytes at a time, so 0x42 0x30 becomes 0x42 | 0x30 << 8 = 0x3042. The casts to
    // uint8_t stop bytes from 0x80 up from being sign-extended into the upper bits.
    for (size_t i = 0; i + 1 < produced; i += 2)
        units.push_back(static_cast<uint8_t>(outBuffer[i]) | static_cast<uint8_t>(outBuffer[i + 1])
                                                                 << 8);
    return ok;
}

// glibc's encoding of UTF-16 units into `charset`.
std::string iconvEncode(const char* charset, const Units& units) {
    std::string in;
    for (int32_t unit : units) {
        // Low byte first, as the name "UTF-16LE" given to iconv_open below demands: 0x3042 goes in
        // as 0x42 0x30. The units must lie within 0xFFFF, or the shift would leave more than one
        // byte.
        in.push_back(static_cast<char>(unit & 0xFF));
        in.push_back(static_cast<char>(unit >> 8));
    }
    iconv_t cd = iconv_open(charset, "UTF-16LE");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::vector<char> outBuffer(in.size() * 4 + 16);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = outBuffer.data();
    size_t outLeft = outBuffer.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    // The flush matters for ISO-2022-JP, which keeps a current character set: a text that ends in
    // kana gets its closing escape back to ASCII only here.
    EXPECT_NE(iconv(cd, nullptr, nullptr, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // outPtr stands just past the last byte written, so the pointer pair gives the exact length
    // and zero bytes inside the result are kept.
    return std::string(outBuffer.data(), outPtr);
}

// The private use area of the Basic Multilingual Plane. glibc puts the user-defined cells of CP932
// there, while the converter drops those cells, so such an answer must not count as a character to
// match.
bool isPrivateUse(int32_t unit) {
    return unit >= 0xE000 && unit <= 0xF8FF;
}
#endif

} // namespace

// The rule behind most rows is that a lead byte takes the next byte with it, whatever that byte
// is. 0x82 0x0A 0x42 therefore gives only 0x42, and the line feed is lost, unlike in EUC-JP and
// UTF-8 below. A well-formed pair without a character gives U+30FB in the JIS rows and nothing in
// the extension ranges: 0x875E vanishes, while 0x879D, one past the NEC range, gives U+30FB.
TEST(StrConverter, ShiftJisByteRules) {
    struct Case {
        const char* what;
        std::string bytes;
        Units units;
    };
    const Case cases[] = {
        {"ASCII keeps backslash and tilde", "A\\~z", {0x41, 0x5C, 0x7E, 0x7A}},
        {"NUL and controls pass", bytesOf({0x00, 0x09, 0x0D, 0x0A}), {0x00, 0x09, 0x0D, 0x0A}},
        {"DEL is dropped", bytesOf({0x41, 0x7F, 0x42}), {0x41, 0x42}},
        {"half-width katakana",
         bytesOf({0xA1, 0xB1, 0xB2, 0xDF}),
         {0xFF61, 0xFF71, 0xFF72, 0xFF9F}},
        {"0xFD to 0xFF give U+0001", bytesOf({0xFD, 0xFE, 0xFF}), {0x0001, 0x0001, 0x0001}},
        {"hiragana then ASCII", bytesOf({0x82, 0xA0, 0x41}), {0x3042, 0x41}},
        {"lead 0x80 swallows its pair", bytesOf({0x80, 0x41}), {}},
        {"lead 0xA0 swallows its pair", bytesOf({0xA0, 0x82, 0x41}), {0x41}},
        {"user-defined area", bytesOf({0xF0, 0x40, 0xF9, 0xFC}), {}},
        {"trail below 0x40 drops both", bytesOf({0x82, 0x20, 0x41}), {0x41}},
        {"trail 0x7F drops both", bytesOf({0x88, 0x7F, 0x41}), {0x41}},
        {"line feed as trail is part of the pair", bytesOf({0x82, 0x0A, 0x42}), {0x42}},
        {"trail above 0xFC drops both", bytesOf({0x82, 0xFD, 0x41}), {0x41}},
        {"gap in the NEC row is dropped", bytesOf({0x87, 0x5E, 0x87, 0x76}), {}},
        {"uncovered JIS cell gives U+30FB",
         bytesOf({0x81, 0xAD, 0x85, 0x40, 0xEB, 0x9F}),
         {0x30FB, 0x30FB, 0x30FB}},
        {"row 13 past the NEC range is a JIS cell", bytesOf({0x87, 0x9D}), {0x30FB}},
        {"past the last IBM cell", bytesOf({0xFC, 0x4C, 0xFC, 0xFC}), {}},
        {"code page 932 specials",
         bytesOf({0x81, 0x60, 0x81, 0x5F, 0x81, 0x7C, 0x81, 0x91}),
         {0xFF5E, 0xFF3C, 0xFF0D, 0xFFE0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.bytes, TEXT_CODE_SJIS), c.units) << c.what;
}

// Cells whose values are known from the published table, one or more from each range.
TEST(StrConverter, ShiftJisKnownCells) {
    // Each code is lead * 256 + trail, so 0x82A0 is sent as the bytes 0x82 0xA0. Some characters
    // sit in two cells, such as U+2170 at 0xEEEF and 0xFA40 or U+2160 at 0x8754 and 0xFA4A, and
    // both cells must decode.
    const std::pair<int, int32_t> cells[] = {
        {0x8740, 0x2460}, {0x8754, 0x2160}, {0x875F, 0x3349}, {0x877E, 0x337B}, {0x8782, 0x2116},
        {0x8790, 0x2252}, {0x879A, 0x2235}, {0x879C, 0x222A}, {0xED40, 0x7E8A}, {0xEEEF, 0x2170},
        {0xEEF9, 0xFFE2}, {0xEEFC, 0xFF02}, {0xFA40, 0x2170}, {0xFA4A, 0x2160}, {0xFA54, 0xFFE2},
        {0xFA5B, 0x2235}, {0xFC4B, 0x9ED1}, {0x8140, 0x3000}, {0x82A0, 0x3042}, {0x889F, 0x4E9C},
        {0x9872, 0x8155}, {0x989F, 0x5F0C}, {0xEAA3, 0x51DC}, {0xEAA4, 0x7199},
    };
    // Units{unit} with braces is a vector holding that one unit; parentheses would make a vector
    // of that many zeros.
    for (const auto& [code, unit] : cells)
        EXPECT_EQ(convert(bytesOf({code >> 8, code & 0xFF}), TEXT_CODE_SJIS), Units{unit})
            << std::hex << code;
}

#if ZT_HAVE_ICONV
// Every double-byte cell against glibc's CP932. Where glibc maps a cell to a character, the
// converter must give the same one; elsewhere the byte rules decide: inside the NEC, NEC-selected
// IBM and IBM ranges and outside the JIS rows the pair is dropped, in the JIS rows it is U+30FB.
TEST(StrConverter, ShiftJisMatchesIconvOnEveryCell) {
    // Counts the cells that were really compared with glibc. Without the total checked at the end,
    // a cell that glibc stopped mapping would slip over to the rule branch unnoticed.
    int matched = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // 0xA1 to 0xDF are single-byte half-width katakana and start no pair; 0xA0 has a row of
        // its own in the byte rules.
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            int code = lead * 256 + trail;
            std::string bytes = bytesOf({lead, trail});
            Units ours = convert(bytes, TEXT_CODE_SJIS);
            Units theirs;
            // Only a single unit outside the private use area counts as glibc's answer. A rejected
            // pair or a private use unit falls through to the byte rules below.
            if (iconvDecode("CP932", bytes, theirs) && theirs.size() == 1 &&
                !isPrivateUse(theirs[0])) {
                EXPECT_EQ(ours, theirs) << std::hex << code;
                ++matched;
                continue;
            }
            // 0x875E lies inside the first range, so nothing is expected, while 0x81AD lies in
            // none of them and expects U+30FB. A lead of 0xF0 or more covers the user-defined and
            // the IBM cells together.
            bool extension = (code >= 0x8740 && code <= 0x879C) ||
                             (code >= 0xED40 && code <= 0xEEFC) || lead >= 0xF0;
            Units expected = extension ? Units{} : Units{0x30FB};
            EXPECT_EQ(ours, expected) << std::hex << code;
        }
    }
    // JIS X 0208's 6879 characters, 83 NEC specials, 374 NEC-selected IBM and 388 IBM cells.
    EXPECT_EQ(matched, 6879 + 83 + 374 + 388);
}

TEST(StrConverter, ShiftJisMixedTextMatchesIconv) {
    const Units text = {0x65E5, 0x672C, 0x8A9E, 0x306E, 0x30C6, 0x30AD, 0x30B9, 0x30C8, 0x3002,
                        0xFF76, 0xFF80, 0xFF76, 0xFF85, 0x20,   0x41,   0x42,   0x43,   0x0A,
                        0x2460, 0x2252, 0x7E8A, 0x9ED1, 0xFF5E, 0x3000, 0x5C,   0x7E};
    // glibc encodes and the converter must give the starting units back. Where code page 932 holds
    // a character in two cells, the result does not depend on which of them glibc picks.
    std::string bytes = iconvEncode("CP932", text);
    EXPECT_EQ(convert(bytes, TEXT_CODE_SJIS), text);
}

#endif

// ---- UTF-8 ----------------------------------------------------------------------------------

TEST(StrConverter, Utf8WellAndIllFormedSequences) {
    // The number of replacement units matters as much as their place. Bytes that together could
    // begin a well-formed character share one, and any other ill-formed byte gets its own. 0xE3
    // 0x81 0x0A gives one and keeps the line feed, while 0xE0 0x9F 0xBF gives three, because 0x9F
    // cannot follow 0xE0.
    const int32_t R = 0xFFFD;
    struct Case {
        const char* what;
        std::string bytes;
        Units units;
    };
    // The surrogate row can be followed by hand: 0xF0 0xA0 0xAE 0x9F is U+20B9F, less 0x10000 is
    // 0x10B9F, whose upper bits 0x42 give 0xD842 and whose lower ten bits 0x39F give 0xDF9F.
    const Case cases[] = {
        {"ASCII keeps backslash and tilde", "A\\~z\n", {0x41, 0x5C, 0x7E, 0x7A, 0x0A}},
        {"NUL passes", bytesOf({0x00, 0x41}), {0x00, 0x41}},
        {"two bytes, first and last", bytesOf({0xC2, 0x80, 0xDF, 0xBF}), {0x80, 0x7FF}},
        {"three bytes, first and last",
         bytesOf({0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}),
         {0x800, 0xFFFF}},
        {"hiragana and an ideographic space",
         bytesOf({0xE3, 0x81, 0x82, 0xE3, 0x80, 0x80}),
         {0x3042, 0x3000}},
        {"around the surrogates", bytesOf({0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80}), {0xD7FF, 0xE000}},
        {"a byte-order mark is a character of a string", bytesOf({0xEF, 0xBB, 0xBF}), {0xFEFF}},
        {"four bytes become surrogate pairs",
         bytesOf({0xF0, 0x90, 0x80, 0x80, 0xF0, 0xA0, 0xAE, 0x9F, 0xF4, 0x8F, 0xBF, 0xBF}),
         {0xD800, 0xDC00, 0xD842, 0xDF9F, 0xDBFF, 0xDFFF}},
        {"overlong two bytes", bytesOf({0xC0, 0x80, 0xC1, 0xBF}), {R, R, R, R}},
        {"overlong three bytes", bytesOf({0xE0, 0x9F, 0xBF}), {R, R, R}},
        {"overlong four bytes", bytesOf({0xF0, 0x8F, 0xBF, 0xBF}), {R, R, R, R}},
        {"encoded surrogates", bytesOf({0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF}), {R, R, R, R, R, R}},
        {"above U+10FFFF", bytesOf({0xF4, 0x90, 0x80, 0x80}), {R, R, R, R}},
        {"lead bytes that never start a character",
         bytesOf({0xF5, 0x80, 0xF8, 0xFE, 0xFF}),
         {R, R, R, R, R}},
        {"stray continuation bytes", bytesOf({0x80, 0x41, 0xBF}), {R, 0x41, R}},
        {"a cut character keeps the line feed", bytesOf({0xE3, 0x81, 0x0A, 0x41}), {R, 0x0A, 0x41}},
        {"a cut character keeps the character after it",
         bytesOf({0xF0, 0xA0, 0xAE, 0xE3, 0x81, 0x82}),
         {R, 0x3042}},
        {"a text ending inside a character", bytesOf({0x41, 0xF0, 0xA0, 0xAE}), {0x41, R}},
        // The examples the Unicode standard gives for its maximal-subpart practice (chapter 3,
        // tables 3-8 to 3-12).
        {"standard: use of U+FFFD",
         bytesOf({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
         {0x61, R, R, R, 0x62, R, 0x63, R, R, 0x64}},
        {"standard: non-shortest forms",
         bytesOf({0xC0, 0xAF, 0xE0, 0x80, 0xBF, 0xF0, 0x81, 0x82, 0x41}),
         {R, R, R, R, R, R, R, R, 0x41}},
        {"standard: surrogates",
         bytesOf({0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF, 0xED, 0xAF, 0x41}),
         {R, R, R, R, R, R, R, R, 0x41}},
        {"standard: other ill-formed sequences",
         bytesOf({0xF4, 0x91, 0x92, 0x93, 0xFF, 0x41, 0x80, 0xBF, 0x42}),
         {R, R, R, R, R, 0x41, R, R, 0x42}},
        {"standard: truncated sequences",
         bytesOf({0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41}),
         {R, R, R, R, 0x41}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.bytes, TEXT_CODE_UTF8), c.units) << c.what;

    // UTF-8 appends as the Japanese codes do, and each text ends its own cut character.
    zt_UniStr text;
    // The first text ends in 0xE3 0x81 and closes with one U+FFFD. The 0x82 of the second is then
    // a stray byte with a U+FFFD of its own; carried over, the three bytes would have joined into
    // U+3042.
    text.convertFrom(bytesOf({0x41, 0xE3, 0x81}), TEXT_CODE_UTF8);
    text.convertFrom(bytesOf({0x82, 0x42}), TEXT_CODE_UTF8);
    EXPECT_EQ(text.getCodes(), (Units{0x41, R, R, 0x42}));
}

#if ZT_HAVE_ICONV
// Every Unicode scalar value, encoded by glibc, reads back as its UTF-16 units.
TEST(StrConverter, Utf8MatchesIconvOnEveryCharacter) {
    Units units;
    for (int32_t value = 1; value <= 0x10FFFF; ++value) {
        if (value >= 0xD800 && value <= 0xDFFF) continue;
        if (value < 0x10000) {
            units.push_back(value);
        } else {
            // For the last value, 0x10FFFF - 0x10000 is 0xFFFFF, so both halves are 0x3FF and the
            // pair is 0xDBFF 0xDFFF.
            units.push_back(0xD800 + ((value - 0x10000) >> 10));
            units.push_back(0xDC00 + ((value - 0x10000) & 0x3FF));
        }
    }
    const std::string bytes = iconvEncode("UTF-8", units);
    // Makes sure that glibc wrote every character: 0x7F of one byte, 0x780 of two, 0x10000 less
    // the 0x800 shorter ones and the 0x800 surrogates of three, and 0x100000 of four, 4382591
    // bytes in all.
    ASSERT_EQ(bytes.size(), 0x7Fu + 2 * 0x780 + 3 * (0x10000 - 0x800 - 0x800) + 4 * 0x100000);
    EXPECT_TRUE(convert(bytes, TEXT_CODE_UTF8) == units);
}
#endif

// A text that ends inside a character must not change the text converted after it.
TEST(StrConverter, UnfinishedCharacterIsDroppedAtEndOfText) {
    // These codes drop a cut character silently, where UTF-8 leaves a U+FFFD. A 0x82 still pending
    // would take the next text's "A" as its trail byte, and a JIS text that ended in the
    // double-byte set or inside an escape would swallow it too. Both letters must therefore come
    // out.
    struct Case {
        int32_t code;
        std::string cut;
    };
    const Case cases[] = {
        {TEXT_CODE_SJIS, bytesOf({0x41, 0x82})},
        {TEXT_CODE_EUC, bytesOf({0x41, 0xA4})},
        {TEXT_CODE_EUC, bytesOf({0x41, 0x8F, 0xB0})},
        {TEXT_CODE_JIS, "A\x1b$B\x24"},
        {TEXT_CODE_JIS, "A\x1b$"},
    };
    for (const Case& c : cases) {
        zt_UniStr text;
        text.convertFrom(c.cut, c.code);
        text.convertFrom("A", c.code);
        EXPECT_EQ(text.getCodes(), (Units{0x41, 0x41})) << c.code << " " << c.cut.size();
    }
}

TEST(StrConverter, TextInPiecesJoinsCutCharacters) {
    struct Case {
        int32_t code;
        std::string bytes;
        Units units;
    };
    const Case cases[] = {
        {TEXT_CODE_SJIS, bytesOf({0x82, 0xA0, 0x83, 0x41, 0x41}), {0x3042, 0x30A2, 0x41}},
        {TEXT_CODE_EUC,
         bytesOf({0xA4, 0xA2, 0x8E, 0xB1, 0x8F, 0xB0, 0xA1, 0x41}),
         {0x3042, 0xFF71, 0x41}},
        {TEXT_CODE_JIS, "\x1b$B\x24\x22\x1b(BA", {0x3042, 0x41}},
        {TEXT_CODE_UTF16LE, bytesOf({0x42, 0x30, 0x41, 0x00}), {0x3042, 0x41}},
        {TEXT_CODE_UTF8,
         bytesOf({0xE3, 0x81, 0x82, 0xF0, 0xA0, 0xAE, 0x9F, 0x41}),
         {0x3042, 0xD842, 0xDF9F, 0x41}},
        {TEXT_CODE_UTF8, bytesOf({0xE3, 0x81, 0x41, 0xF0, 0x90}), {0xFFFD, 0x41, 0xFFFD}},
    };
    // The converter is one shared object that holds a cut character between calls, so each pass
    // has to finish with a call whose last argument is true, or its leftovers would reach the next
    // pass.
    zt_StrConverter& converter = zt_StrConverter::instance();
    for (const Case& c : cases) {
        // The cut runs from 0 to the full length, so one piece is empty at either end. With 0xE3
        // 0x81 0x41 0xF0 0x90 cut at 5, the empty last piece must still bring out the U+FFFD for
        // the pending 0xF0 0x90.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            Units out;
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
            converter.convert(bytes, cut, c.code, out, false);
            // Both calls append to the same vector, and true marks the end of the text. With false
            // here, a character cut at the very end would stay pending.
            converter.convert(bytes + cut, c.bytes.size() - cut, c.code, out, true);
            EXPECT_EQ(out, c.units) << "code " << c.code << " cut at " << cut;
        }
    }
}

#if ZT_HAVE_ICONV
// EUC-JP and ISO-2022-JP read rows and cells through the code page 932 table, so they agree
// with glibc on every JIS X 0208 cell except the six where code page 932 chose other characters.
TEST(StrConverter, EucAndIso2022MatchIconvOnJisCells) {
    // Keyed by the 7-bit JIS code, row + 0x20 and then cell + 0x20, so 0x2141 is row 1, cell 33.
    const std::pair<int, int32_t> cp932Choices[] = {
        {0x2141, 0xFF5E}, {0x2142, 0x2225}, {0x215D, 0xFF0D},
        {0x2171, 0xFFE0}, {0x2172, 0xFFE1}, {0x224C, 0xFFE2},
    };
    int matched = 0;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            // Row 4, cell 2 is 0xA4 0xA2 in EUC-JP and 0x24 0x22 between escapes in ISO-2022-JP,
            // and both must give U+3042.
            std::string euc = bytesOf({0xA0 + row, 0xA0 + cell});
            std::string jis = "\x1b$B" + bytesOf({0x20 + row, 0x20 + cell}) + "\x1b(B";
            Units ours = convert(euc, TEXT_CODE_EUC);
            // Stands before the check of glibc's answer, so the two codes are compared with each
            // other on all 94 x 94 cells, also where JIS X 0208 has no character.
            EXPECT_EQ(convert(jis, TEXT_CODE_JIS), ours) << row << "-" << cell;
            Units theirsEuc;
            Units theirsIso;
            if (!iconvDecode("EUC-JP", euc, theirsEuc)) continue;
            ASSERT_TRUE(iconvDecode("ISO-2022-JP", jis, theirsIso)) << row << "-" << cell;
            int jisCode = (0x20 + row) * 256 + 0x20 + cell;
            // Replaces both of glibc's readings with the code page 932 character, so that the same
            // two comparisons serve these six cells too.
            for (const auto& [choice, unit] : cp932Choices)
                if (choice == jisCode) theirsEuc = theirsIso = Units{unit};
            EXPECT_EQ(ours, theirsEuc) << row << "-" << cell;
            EXPECT_EQ(ours, theirsIso) << row << "-" << cell;
            ++matched;
        }
    }
    // JIS X 0208 defines 6879 characters.
    EXPECT_EQ(matched, 6879);
    // Rows JIS X 0208 leaves empty are U+30FB; row 13 holds the NEC characters.
    EXPECT_EQ(convert(bytesOf({0xA9, 0xA1}), TEXT_CODE_EUC), Units{0x30FB});
    // 0xAD - 0xA0 is row 13 and 0xA1 - 0xA0 is cell 1, the same cell as 0x8740 in Shift_JIS.
    EXPECT_EQ(convert(bytesOf({0xAD, 0xA1}), TEXT_CODE_EUC), Units{0x2460});
}

#endif

TEST(StrConverter, EucSamples) {
#if ZT_HAVE_ICONV
    const Units text = {0x65E5, 0x672C, 0x8A9E, 0x3002, 0xFF76, 0xFF85, 0x20, 0x41, 0x0A};
    EXPECT_EQ(convert(iconvEncode("EUC-JP", text), TEXT_CODE_EUC), text);
#endif
    struct Case {
        const char* what;
        std::string bytes;
        Units units;
    };
    // Unlike in Shift_JIS, a byte that cannot be a trail is not swallowed: 0xA4 0x0A loses only
    // the 0xA4. 0x8F takes two bytes after it, and all three are dropped together.
    const Case cases[] = {
        {"JIS X 0212 is dropped", bytesOf({0x8F, 0xB0, 0xA1, 0x41}), {0x41}},
        {"a cut character keeps the line feed", bytesOf({0xA4, 0x0A, 0x41}), {0x0A, 0x41}},
        {"0x8E needs a katakana byte", bytesOf({0x8E, 0x41, 0xA4, 0xA2}), {0x41, 0x3042}},
        {"stray high bytes are dropped", bytesOf({0x80, 0xFF, 0x41}), {0x41}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.bytes, TEXT_CODE_EUC), c.units) << c.what;
}

TEST(StrConverter, Iso2022Samples) {
#if ZT_HAVE_ICONV
    // Uses full-width katakana where the EUC-JP sample has half-width ones, because ISO-2022-JP
    // has no set for those; the katakana row below covers them by hand.
    const Units text = {0x65E5, 0x672C, 0x8A9E, 0x3002, 0x20, 0x41, 0x0A, 0x30C6, 0x30B9, 0x30C8};
    EXPECT_EQ(convert(iconvEncode("ISO-2022-JP", text), TEXT_CODE_JIS), text);
#endif
    struct Case {
        const char* what;
        std::string bytes;
        Units units;
    };
    // An escape chooses the set for all bytes up to the next escape. A line feed inside the
    // double-byte set passes through and leaves the set in force, so 0x24 0x24 after it is still
    // U+3044. In the katakana set 0x31 stands for 0xFF40 + 0x31 = 0xFF71.
    const Case cases[] = {
        {"JIS-Roman yen and overline", "\x1b(J\\~a\x1b(B\\~", {0xA5, 0x203E, 0x61, 0x5C, 0x7E}},
        {"old JIS X 0208 escape", "\x1b$@\x30\x21", {0x4E9C}},
        {"katakana set", "\x1b(I\x31\x32", {0xFF71, 0xFF72}},
        {"line feed inside the double-byte set",
         "\x1b$B\x24\x22\n\x24\x24",
         {0x3042, 0x0A, 0x3044}},
        {"an unknown escape loses its ESC", "\x1b%GA", {0x25, 0x47, 0x41}},
        {"high bytes are dropped", bytesOf({0x41, 0xA4, 0xA2, 0x42}), {0x41, 0x42}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.bytes, TEXT_CODE_JIS), c.units) << c.what;
    // Each text starts in ASCII, whatever set the text before it ended in.
    zt_UniStr twoTexts;
    // This text ends without an escape back to ASCII, so the second one shows whether the set was
    // reset: 0x24 0x22 must come out as two ASCII characters and not as another U+3042.
    twoTexts.convertFrom("\x1b$B\x24\x22", TEXT_CODE_JIS);
    twoTexts.convertFrom("\x24\x22", TEXT_CODE_JIS);
    EXPECT_EQ(twoTexts.getCodes(), (Units{0x3042, 0x24, 0x22}));
}

// Random bytes in every code: no crash, only UTF-16 units, no more units than the bytes allow,
// and nothing left over that would change the next text.
TEST(StrConverter, RandomBytesGiveBoundedBmpUnits) {
    std::mt19937 random(20240601u);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 80);
    // The check for leftovers further down compares against the range from TEXT_CODE_JIS to
    // TEXT_CODE_UTF8, so it relies on the codes between the two being consecutive. A code outside
    // it, other than UTF-16LE, gets only the bounds checks.
    const int32_t codes[] = {TEXT_CODE_UTF16LE, 1, TEXT_CODE_JIS, TEXT_CODE_SJIS, TEXT_CODE_EUC,
                             TEXT_CODE_UTF8,    7};
    // 3 and 7 have no common factor, so each code meets both plain strings and those with planted
    // bytes. Planting puts 0x82 at positions 0, 8, 16 and ESC at 4, 12, 20.
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(static_cast<size_t>(length(random)), '\0');
        for (char& b : bytes)
            b = static_cast<char>(byte(random));
        // A third of the strings favour escapes and lead bytes.
        if (round % 3 == 0)
            for (size_t i = 0; i < bytes.size(); i += 4)
                bytes[i] = i % 8 ? '\x1b' : '\x82';
        int32_t code = codes[round % 7];
        zt_UniStr text;
        text.convertFrom(bytes, code);
        // Five bytes of UTF-16LE may give three units, the odd byte counting as one. In the other
        // codes no byte gives more than one unit, and four bytes of UTF-8 give two.
        size_t limit = code == TEXT_CODE_UTF16LE ? (bytes.size() + 1) / 2 : bytes.size();
        ASSERT_LE(text.getCodes().size(), limit) << round;
        for (int32_t unit : text.getCodes())
            ASSERT_TRUE(unit >= 0 && unit <= 0xFFFF) << round;
        size_t before = text.getCodes().size();
        text.convertFrom("A", code);
        // In this code a second convertFrom replaces the earlier units, so the result is the one
        // new unit. The others append, and there exactly one more unit, 0x41, shows that nothing
        // was pending.
        if (code == TEXT_CODE_UTF16LE) {
            ASSERT_EQ(text.getCodes(), Units{0x41}) << round;
        } else if (code >= TEXT_CODE_JIS && code <= TEXT_CODE_UTF8) {
            ASSERT_EQ(text.getCodes().size(), before + 1) << round;
            ASSERT_EQ(text.getCodes().back(), 0x41) << round;
        }
    }
}
