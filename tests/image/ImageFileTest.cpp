/*
 * Exercises the PNG, JPEG and BMP readers of zt_Image by writing fixture files to disk, reading
 * them back and comparing size, pixels, storage and queued reports. Fixtures come either from
 * encoders (libpng, libjpeg and the shared writers) or from bytes patched by hand, so that the
 * headers can claim things the data does not hold. Refusal tests first load a small marker picture
 * into the image, then check that a failed read left it as it was. Refusals on account of a limit
 * or an unsupported coding also queue one report, which the fixture checks and drops. Limits and
 * the report mode are process-wide state, so the fixture puts them back after a test.
 */
#include <zt/image/Image.h>

#include <zt/base/ErrorService.h>

#include "FixtureWriter.h"
#include "support/HostShell.h"
#include "support/PngFixtures.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// Channels are int, not bytes, so that expected values can be worked out and compared with a
// tolerance without wrapping at 255.
struct Rgba {
    int r, g, b, a;
};
using Expected = std::function<Rgba(int x, int y)>;
using Bytes = std::vector<unsigned char>;

// Each test writes its fixtures into a folder of its own, so tests may run side by side.
class ImageFile : public testing::Test {
protected:
    // The folder is emptied first, so files left by an earlier run cannot make a read succeed.
    // Reports are queued, not just printed, because the tests inspect the queue, and it is cleared
    // so that a count of one means one report from this test.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(ZT_BINARY_DIR) / "test_fixtures" / "image" / info->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
    }
    // Runs also when an ASSERT ends the test early, so a lowered texture side or pixel budget
    // cannot leak into the next test in the same process. Zero makes the default budget fall back
    // to the built-in one.
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
        zt_Image::setMaxTextureSide(ZT_IMAGE_MAX_STORAGE);
        zt_Image::setDefaultMaxPixels(0);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    // Asserts that the one queued report is the image reader's with this code, then drops it.
    static void expectReaderReport(const char* reader, int code) {
        // The assertion has to stop here when the queue is empty, because front() below needs an
        // element. It leaves only this helper, not the calling test, and the queue then stays
        // uncleared.
        ASSERT_EQ(pendingReports().size(), 1u) << reader;
        const zt_Report& report = pendingReports().front();
        EXPECT_EQ(report.className, "zt_Image");
        EXPECT_EQ(report.methodName, reader);
        EXPECT_EQ(report.code, code);
        // The report code is the index into this table, so it must lie between 0 and 4; the empty
        // text at 0 only shifts the real codes to start at 1. A new code needs its message added
        // here in order.
        const char* messages[] = {"", "Image Too Large Error.", "Texture Too Large Error.",
                                  "Too Many Scans Error.", "Unsupported Format Error."};
        EXPECT_EQ(report.message, messages[code]);
        // Dropping the report lets a test check several refusals in a row, since the size check
        // above accepts exactly one pending entry.
        clearReports();
    }
    fs::path folder;
};

// Binary mode keeps bytes such as 0x0A from being translated on platforms that do so. An existing
// file is truncated, which is why loops can reuse one name for fixtures of different lengths.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened yields an empty vector, as the iterators then meet at once.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Coordinates count from the top left. The tolerance covers colour only: alpha has to match
// exactly, even for lossy JPEG pictures.
void expectPicture(const zt_Image& image, int width, int height, const Expected& want,
                   int tolerance = 0) {
    // The size checks come first as assertions, so that a picture of the wrong size is not read
    // outside its bounds. They end this helper but not the test that called it.
    ASSERT_EQ(image.getWidth(), width);
    ASSERT_EQ(image.getHeight(), height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba w = want(x, y);
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_NEAR(image.getR(x, y), w.r, tolerance);
            EXPECT_NEAR(image.getG(x, y), w.g, tolerance);
            EXPECT_NEAR(image.getB(x, y), w.b, tolerance);
            EXPECT_EQ(image.getA(x, y), w.a);
        }
}

// Covers the whole storage, four bytes a pixel over buffer width times buffer height, so the area
// outside the visible picture is checked as well. It stops at the first byte that is not zero
// instead of listing thousands.
void expectAllZero(const zt_Image& image) {
    const unsigned char* p = image.getBufPointer();
    ASSERT_NE(p, nullptr);
    const size_t n = size_t(image.getBufWidth()) * image.getBufHeight() * 4;
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(p[i], 0) << "byte " << i;
}

// ---- PNG fixtures ----------------------------------------------------------------------

using zt_fixture::PngColor;
using zt_fixture::PngPicture;
using zt_fixture::samplePicture;
using zt_fixture::writePng;

// Colours are distinct and their channels differ, so a wrong index or swapped channels show up.
// Entry 7, for instance, is 210, 115, 49.
std::vector<PngColor> eightColours() {
    std::vector<PngColor> palette;
    for (int i = 0; i < 8; ++i)
        palette.push_back(PngColor{uint8_t(i * 30), uint8_t(255 - i * 20), uint8_t(i * i)});
    return palette;
}

// Here samples gives the raw values stored in the file, one per channel, while want gives the RGBA
// the image must return. They differ where the reader converts, as with one-bit grey, where sample
// 1 must come back as 255.
struct PngCase {
    const char* name;
    int width, height;
    int colorType, bitDepth;
    bool interlaced;
    bool withTransparency;
    std::function<std::vector<int>(int, int)> samples;
    Expected want;
};

// The formulas are fitted to the picture sizes so that samples stay within a byte: the widest RGB
// case reaches x * 30 = 240 at x = 8 and y * 40 = 240 at y = 6. Enlarging a picture means checking
// these ranges again.
std::vector<PngCase> acceptedPngCases() {
    const auto colour = [](int x, int y) { return Rgba{x * 30, y * 40, 255 - x * y, 255}; };
    const auto palette = eightColours();
    // The palette is captured by value because the lambda is stored in the returned cases and
    // outlives this function's locals.
    const auto paletteColour = [palette](int x, int y) {
        // Two rows shift the index by four, so neighbouring rows differ: pixel (3, 2) uses entry
        // (3 + 4) % 8 = 7.
        const PngColor c = palette[(x + 2 * y) % 8];
        return Rgba{c.red, c.green, c.blue, 255};
    };
    return {
        {"rgb", 7, 5, PNG_COLOR_TYPE_RGB, 8, false, false,
         [](int x, int y) {
             return std::vector<int>{x * 30, y * 40, 255 - x * y};
         },
         colour},
        {"rgba", 7, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false,
         [](int x, int y) {
             return std::vector<int>{x * 30, y * 50, 100, x * y * 5};
         },
         [](int x, int y) {
             return Rgba{x * 30, y * 50, 100, x * y * 5};
         }},
        {"grey8", 6, 4, PNG_COLOR_TYPE_GRAY, 8, false, false,
         [](int x, int y) { return std::vector<int>{x * 20 + y * 3}; },
         [](int x, int y) {
             const int v = x * 20 + y * 3;
             return Rgba{v, v, v, 255};
         }},
        // Ten columns: the second byte of each row holds only two pixels.
        {"grey1", 10, 3, PNG_COLOR_TYPE_GRAY, 1, false, false,
         [](int x, int y) { return std::vector<int>{(x + y) % 3 == 0 ? 1 : 0}; },
         [](int x, int y) {
             // Pixel (1, 2) has the sum 3, so its stored bit is 1 and the expected grey is 255,
             // not 1.
             const int v = (x + y) % 3 == 0 ? 255 : 0;
             return Rgba{v, v, v, 255};
         }},
        {"palette8", 6, 4, PNG_COLOR_TYPE_PALETTE, 8, false, false,
         [](int x, int y) { return std::vector<int>{(x + 2 * y) % 8}; }, paletteColour},
        // Transparency entries are not read: every pixel stays opaque.
        {"palette8_trns", 6, 4, PNG_COLOR_TYPE_PALETTE, 8, false, true,
         [](int x, int y) { return std::vector<int>{(x + 2 * y) % 8}; }, paletteColour},
        {"rgb_interlaced", 9, 7, PNG_COLOR_TYPE_RGB, 8, true, false,
         [](int x, int y) {
             return std::vector<int>{x * 30, y * 40, 255 - x * y};
         },
         colour},
    };
}

// A file made of the PNG signature and the given chunks, each with its length and CRC.
Bytes pngChunks(const std::vector<std::pair<std::string, Bytes>>& chunks) {
    // The eight signature bytes stand before the first chunk and belong to no length or checksum.
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const auto& [type, data] : chunks) {
        // The length counts the data alone, without the four type bytes, and is written with its
        // most significant byte first, as is the checksum below.
        const uint32_t length = uint32_t(data.size());
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<unsigned char>(length >> shift));
        Bytes body(type.begin(), type.end());
        body.insert(body.end(), data.begin(), data.end());
        // The checksum runs over type and data but not the length, which is why both are gathered
        // in one buffer first. It has to be right, or a reader would refuse the file for its
        // checksum and the header's claim would go untested.
        const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        file.insert(file.end(), body.begin(), body.end());
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<unsigned char>(crc >> shift));
    }
    return file;
}

// A PNG whose header claims width x height RGBA pixels but whose data holds only a few bytes.
Bytes pngClaimingSize(uint32_t width, uint32_t height) {
    Bytes header;
    for (uint32_t value : {width, height})
        for (int shift : {24, 16, 8, 0})
            header.push_back(static_cast<unsigned char>(value >> shift));
    // The last five header bytes: eight bits a sample, colour type 6 (RGB with alpha), then the
    // standard compression and filter methods and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    // Sixty-four zero bytes, packed into a valid zlib stream, so that only the amount of data
    // contradicts the header, not its form.
    Bytes raw(64, 0);
    Bytes packed(128);
    // On entry this is the room in the buffer, on return the bytes used, so the buffer has to be
    // cut to it before it goes into the chunk.
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    return pngChunks({{"IHDR", header}, {"IDAT", packed}, {"IEND", {}}});
}

// Gives the refusal tests an image with known content, to be compared by expectMarker after the
// failed read. EXPECT is used because the fatal ASSERT macros do not compile in a function that
// returns a value.
zt_Image loadedMarker(const std::string& path) {
    PngPicture marker = samplePicture(3, 2, PNG_COLOR_TYPE_RGB, 8, [](int x, int y) {
        return std::vector<int>{10 + x, 20 + y, 30};
    });
    EXPECT_TRUE(writePng(path, marker));
    zt_Image image;
    EXPECT_TRUE(image.readPNG(path));
    return image;
}

// The formula has to stay the same as the one in loadedMarker and in the backslash path test,
// which also ends here.
void expectMarker(const zt_Image& image) {
    expectPicture(image, 3, 2, [](int x, int y) { return Rgba{10 + x, 20 + y, 30, 255}; });
}

} // namespace

// ---- PNG --------------------------------------------------------------------------------

TEST_F(ImageFile, PngOfEachAcceptedFormatLoadsTopRowFirst) {
    for (const PngCase& c : acceptedPngCases()) {
        SCOPED_TRACE(c.name);
        PngPicture picture = samplePicture(c.width, c.height, c.colorType, c.bitDepth, c.samples);
        picture.interlaced = c.interlaced;
        // The palette has to match eightColours, since the expected colours of the palette cases
        // are looked up in a copy of it.
        if (c.colorType == PNG_COLOR_TYPE_PALETTE) picture.palette = eightColours();
        // Eight entries of alpha 0, one for each colour: if the reader applied them, every pixel
        // would turn transparent and miss the expected alpha of 255.
        if (c.withTransparency) picture.transparency = {0, 0, 0, 0, 0, 0, 0, 0};
        const std::string file = path(std::string(c.name) + ".png");
        ASSERT_TRUE(writePng(file, picture));

        // The image starts larger than the fixtures and with its update flag off, so the checks
        // below pass only if the read resizes the image and raises the flag.
        zt_Image image(300, 300);
        image.setUpdate(false);
        ASSERT_TRUE(image.readPNG(file));
        expectPicture(image, c.width, c.height, c.want);
        // The cases are at most ten pixels wide, yet rows in storage take 64 pixels; the offset
        // computed below depends on this row length, not on the picture's width.
        EXPECT_EQ(image.getBufWidth(), 64);
        EXPECT_TRUE(image.getUpdate());
        // The PNG's top row is the last logical row of storage: row height - 1.
        const Rgba topLeft = c.want(0, 0);
        // Storage holds the bottom row first. For the 7 x 5 picture the top row starts at byte 4 *
        // (5 - 1) * 64 = 1024. The picture's height counts here, not the buffer's.
        const size_t top = size_t(4) * (c.height - 1) * image.getBufWidth();
        EXPECT_EQ(image.getBufPointer()[top], topLeft.r);
        EXPECT_EQ(image.getBufPointer()[top + 3], topLeft.a);
    }
}

TEST_F(ImageFile, PngSixteenBitIsRefusedAndKeepsThePreviousPicture) {
    zt_Image image = loadedMarker(path("marker.png"));
    const std::string file = path("rgb16.png");
    // Sixteen bits are turned down before the image is touched, in contrast to the formats of the
    // next test, which fail only after the image has been given its new size.
    ASSERT_TRUE(writePng(file, samplePicture(4, 4, PNG_COLOR_TYPE_RGB, 16, [](int x, int y) {
                             return std::vector<int>{x * 1000, y * 1000, 65535};
                         })));
    EXPECT_FALSE(image.readPNG(file));
    expectMarker(image);
}

TEST_F(ImageFile, PngOtherFormatsFailWithAZeroedImageOfTheirSize) {
    struct Case {
        const char* name;
        int colorType, bitDepth, channels;
    };
    const Case cases[] = {{"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2},
                          {"grey4", PNG_COLOR_TYPE_GRAY, 4, 1},
                          {"grey2", PNG_COLOR_TYPE_GRAY, 2, 1},
                          {"palette4", PNG_COLOR_TYPE_PALETTE, 4, 1},
                          {"palette1", PNG_COLOR_TYPE_PALETTE, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Samples are only 0 or 1, which fit even a one-bit depth, and are repeated for as many
        // channels as the format has.
        PngPicture picture = samplePicture(5, 3, c.colorType, c.bitDepth, [&](int x, int) {
            return std::vector<int>(size_t(c.channels), x % 2);
        });
        if (c.colorType == PNG_COLOR_TYPE_PALETTE) picture.palette = eightColours();
        // Two colours are all that a one-bit index can address, and they cover the samples 0 and
        // 1. Grey pictures get no palette.
        picture.palette.resize(c.colorType == PNG_COLOR_TYPE_PALETTE ? 2 : 0);
        const std::string file = path(std::string(c.name) + ".png");
        ASSERT_TRUE(writePng(file, picture));
        // Starting from a picture with content proves that the zeros come from the failed read and
        // not from a fresh image.
        zt_Image image = loadedMarker(path("marker.png"));
        EXPECT_FALSE(image.readPNG(file));
        EXPECT_EQ(image.getWidth(), 5);
        EXPECT_EQ(image.getHeight(), 3);
        expectAllZero(image);
    }
}

TEST_F(ImageFile, PngPaletteIndexPastThePaletteShowsBlack) {
    // Pixel 2 stores index 200 although the palette has four entries. It must come out as opaque
    // black, so the third entry, 70, 80, 90, appears nowhere in the result.
    PngPicture picture = samplePicture(4, 1, PNG_COLOR_TYPE_PALETTE, 8, [](int x, int) {
        return std::vector<int>{x == 2 ? 200 : x};
    });
    picture.palette = {PngColor{10, 20, 30}, PngColor{40, 50, 60}, PngColor{70, 80, 90},
                       PngColor{1, 2, 3}};
    picture.allowBadIndex = true;
    const std::string file = path("bad_index.png");
    ASSERT_TRUE(writePng(file, picture));
    zt_Image image;
    ASSERT_TRUE(image.readPNG(file));
    expectPicture(image, 4, 1, [](int x, int) {
        const Rgba colours[] = {
            {10, 20, 30, 255}, {40, 50, 60, 255}, {0, 0, 0, 255}, {1, 2, 3, 255}};
        return colours[x];
    });
}

TEST_F(ImageFile, PngDamagedOrForeignFilesFailWithoutHarm) {
    // The values jump from pixel to pixel, so the file stays large and its middle falls into the
    // compressed data. Pixel (1, 0) has red 7919 % 256 = 239.
    PngPicture noise = samplePicture(64, 64, PNG_COLOR_TYPE_RGB, 8, [](int x, int y) {
        return std::vector<int>{(x * 7919 + y * 104729) % 256, (x * y * 31) % 256, (x ^ y) % 256};
    });
    const std::string whole = path("noise.png");
    ASSERT_TRUE(writePng(whole, noise));
    const Bytes bytes = readBytes(whole);

    // Cut inside the pixel data: libpng's error comes back as false, the image has the new size.
    writeBytes(path("cut_data.png"), Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
    zt_Image image = loadedMarker(path("marker.png"));
    EXPECT_FALSE(image.readPNG(path("cut_data.png")));

    // Cut inside the header: nothing was sized yet, the previous picture stays.
    struct Case {
        const char* name;
        Bytes content;
    };
    // Twenty bytes hold the signature (8), the chunk length (4), the type (4) and just the width,
    // so the header ends before the height. Four bytes are half a signature.
    const Case unchanged[] = {
        {"cut_header.png", Bytes(bytes.begin(), bytes.begin() + 20)},
        {"signature_only.png", Bytes(bytes.begin(), bytes.begin() + 4)},
        {"text.png", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g', '\n'}},
        {"empty.png", Bytes{}},
        {"bad_crc.png",
         [&] {
             Bytes broken = bytes;
             // Offset 29 follows from 8 signature bytes, 4 of length, 4 of type and 13 of header
             // data. The header's values stay intact, so only a checked checksum can refuse this
             // file.
             broken[29] ^= 0xFF; // the IHDR checksum
             return broken;
         }()},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.name);
        writeBytes(path(c.name), c.content);
        // A fresh marker in each round, so that damage done by one case cannot hide in or spill
        // over to the next.
        zt_Image marked = loadedMarker(path("marker.png"));
        EXPECT_FALSE(marked.readPNG(path(c.name)));
        expectMarker(marked);
    }
    zt_Image missing = loadedMarker(path("marker.png"));
    EXPECT_FALSE(missing.readPNG(path("no_such_file.png")));
    expectMarker(missing);
}

TEST_F(ImageFile, PngClaimingMoreThanItsDataOrStorageIsRefusedBeforeSizing) {
    struct Case {
        const char* name;
        uint32_t width, height;
    };
    // Beyond the storage rule; within it but far more pixels than the file can hold.
    const Case cases[] = {{"wide.png", 200000, 1},
                          {"tall.png", 1, 131073},
                          {"huge.png", 100000, 100000},
                          {"big.png", 4096, 4096},
                          {"widest.png", 131072, 131072}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(c.name), pngClaimingSize(c.width, c.height));
        zt_Image image = loadedMarker(path("marker.png"));
        EXPECT_FALSE(image.readPNG(path(c.name)));
        expectMarker(image);
    }
}

TEST_F(ImageFile, PngRelativePathWithBackslashesOpens) {
    fs::create_directories(folder / "grp");
    ASSERT_TRUE(
        writePng(path("grp/hit.png"), samplePicture(3, 2, PNG_COLOR_TYPE_RGB, 8, [](int x, int y) {
                     return std::vector<int>{10 + x, 20 + y, 30};
                 })));
    // The working directory belongs to the whole process, so it is saved here and restored before
    // any assertion can leave the test. That is why the result is kept in a variable and checked
    // afterwards.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    zt_Image image;
    // On POSIX systems a backslash is an ordinary character in a file name, so there the file is
    // found only if the reader treats it as a folder separator.
    const bool loaded = image.readPNG("grp\\hit.png");
    fs::current_path(previous);
    ASSERT_TRUE(loaded);
    expectMarker(image);
}

// ---- BMP --------------------------------------------------------------------------------

namespace {

using zt_fixture::BmpPicture;

Bytes bmpFile(const BmpPicture& picture) {
    return zt_fixture::encodeBmp(picture);
}

// Fits a byte for the small bitmaps that compare it, at most five wide and three high: there red
// reaches 160, green 140, and blue runs from 200 down to 160.
Rgba colourAt(int x, int y) {
    return Rgba{x * 40, y * 70, 200 - x * 10, 255};
}
// Packs as 0xRRGGBB and drops alpha. Colour (1, 1) is 40, 70, 190 and becomes 0x2846BE; its lowest
// byte is blue, the one a BMP stores first.
uint32_t packed(Rgba c) {
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

} // namespace

TEST_F(ImageFile, BmpOfEachAcceptedFormatLoads) {
    // Entry i holds red i * 16, green 255 - i * 8 and blue i, so entry 5 is 0x50D705. All sixteen
    // differ, and a four-bit index can reach each of them.
    std::vector<uint32_t> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(uint32_t(i * 16) << 16 | uint32_t(255 - i * 8) << 8 | uint32_t(i));
    const auto paletteColour = [sixteen](uint32_t index) {
        const uint32_t c = sixteen[index];
        return Rgba{int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF), 255};
    };
    struct Case {
        const char* name;
        // The initialisers below run: width, height (negative for rows stored top first), bits a
        // pixel, compression (0 none, 3 bit fields), header size, channel masks, palette, and a
        // function giving the raw pixel value.
        BmpPicture picture;
        Expected want;
    };
    // Widens five bits to eight, rounding down: 10 becomes 2550 / 31 = 82 and 31 becomes 255. The
    // pictures are compared without tolerance, so the reader has to round the same way.
    const auto five = [](uint32_t v) { return int(v * 255 / 31); };
    const std::vector<Case> cases = {
        {"24 bottom-up",
         {5, 3, 24, 0, 40, {}, {}, [](int x, int y) { return packed(colourAt(x, y)); }},
         colourAt},
        {"24 top-down",
         {5, -3, 24, 0, 40, {}, {}, [](int x, int y) { return packed(colourAt(x, y)); }},
         colourAt},
        // The fourth byte of an uncompressed 32-bit pixel is unused.
        {"32 rgb",
         {4,
          3,
          32,
          0,
          40,
          {},
          {},
          [](int x, int y) { return 0x5A000000u | packed(colourAt(x, y)); }},
         colourAt},
        {"32 bit fields with alpha",
         {4,
          3,
          32,
          3,
          56,
          {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
          {},
          [](int x, int y) {
              // The masks put red in the lowest byte, the reverse of the usual order, so a reader
              // that ignored them would swap red and blue. Pixel (2, 1) is 0x78320207 and must
              // read as red 7, green 2, blue 50, alpha 120.
              return uint32_t(x * 60) << 24 | uint32_t(y * 50) << 16 | uint32_t(x) << 8 | 7u;
          }},
         [](int x, int y) {
             return Rgba{7, x, y * 50, x * 60};
         }},
        {"16 rgb 555",
         {3,
          2,
          16,
          0,
          40,
          {},
          {},
          [](int x, int y) { return uint32_t(x * 10) << 10 | uint32_t(y * 31) << 5 | 31u; }},
         [five](int x, int y) {
             // Pixel (2, 1) stores red 20, green 31 and blue 31, which gives 164, 255, 255.
             return Rgba{five(x * 10), five(y * 31), 255, 255};
         }},
        {"16 bit fields 565",
         {3,
          2,
          16,
          3,
          40,
          {0xF800, 0x07E0, 0x001F},
          {},
          [](int x, int y) { return uint32_t(x * 15) << 11 | uint32_t(y * 63) << 5 | 0u; }},
         [five](int x, int y) {
             // Green has six bits here, and its samples are just 0 and 63, so they map to 0 and
             // 255 however the steps between are rounded.
             return Rgba{five(x * 15), y * 255, 0, 255};
         }},
        {"8 palette",
         {6, 3, 8, 0, 40, {}, sixteen, [](int x, int y) { return uint32_t(x + 4 * y); }},
         [paletteColour](int x, int y) { return paletteColour(uint32_t(x + 4 * y)); }},
        {"4 palette",
         {7, 2, 4, 0, 40, {}, sixteen, [](int x, int y) { return uint32_t(2 * x + y); }},
         [paletteColour](int x, int y) { return paletteColour(uint32_t(2 * x + y)); }},
        {"1 palette",
         {10,
          2,
          1,
          0,
          40,
          {},
          {0x000000, 0xFFEEDD},
          [](int x, int y) { return uint32_t((x + y) % 2); }},
         [](int x, int y) {
             // Palette entry 1 is 0xFFEEDD, with three different channels, so swapped red and blue
             // would show. Ten pixels need a second byte in each row.
             return (x + y) % 2 ? Rgba{255, 238, 221, 255} : Rgba{0, 0, 0, 255};
         }},
        // Index 3 of a two-colour palette has no entry.
        {"8 short palette",
         {2, 1, 8, 0, 40, {}, {0x102030, 0x405060}, [](int x, int) { return x == 0 ? 1u : 3u; }},
         [](int x, int) {
             return x == 0 ? Rgba{0x40, 0x50, 0x60, 255} : Rgba{0, 0, 0, 255};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("picture.bmp");
        writeBytes(file, bmpFile(c.picture));
        zt_Image image(100, 100);
        image.setUpdate(false);
        ASSERT_TRUE(image.readBMP(file));
        // A negative height only tells the row order; the image must report the positive count, 3
        // for the height -3.
        const int rows = c.picture.height < 0 ? -c.picture.height : c.picture.height;
        expectPicture(image, c.picture.width, rows, c.want);
        EXPECT_TRUE(image.getUpdate());
    }
}

TEST_F(ImageFile, BmpDamagedOrUnsupportedFilesFailAndKeepTheImage) {
    const BmpPicture good{5,  3,  24, 0,
                          40, {}, {}, [](int x, int y) { return packed(colourAt(x, y)); }};
    // A valid file is the base of the broken ones below, so each of them differs from a readable
    // bitmap in a single respect.
    const Bytes valid = bmpFile(good);
    struct Case {
        const char* name;
        Bytes content;
    };
    // Overwrites bytes in a copy of the valid file and leaves the length alone. Offsets follow the
    // BMP headers: 0 signature, 14 header size, 18 width, 22 height, 26 planes, 28 bits a pixel,
    // 30 compression. Numbers are little-endian, so 200000, or 0x00030D40, is written as 40 0D 03
    // 00.
    const auto patched = [&](size_t at, std::vector<unsigned char> values) {
        Bytes b = valid;
        for (size_t i = 0; i < values.size(); ++i)
            b[at + i] = values[i];
        return b;
    };
    const Case cases[] = {
        {"truncated pixels", Bytes(valid.begin(), valid.end() - 5)},
        {"truncated header", Bytes(valid.begin(), valid.begin() + 30)},
        {"not a bitmap", patched(0, {'X', 'M'})},
        {"run-length coded", patched(30, {1})},
        {"zero width", patched(18, {0, 0, 0, 0})},
        {"zero height", patched(22, {0, 0, 0, 0})},
        {"height beyond the storage rule", patched(22, {0x40, 0x0D, 0x03, 0x00})}, // 200000
        {"negative width", patched(18, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"two planes", patched(26, {2})},
        {"seven bits", patched(28, {7})},
        {"unknown header size", patched(14, {41})},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("broken.bmp"), c.content);
        zt_Image image = loadedMarker(path("marker.png"));
        EXPECT_FALSE(image.readBMP(path("broken.bmp")));
        expectMarker(image);
    }
    zt_Image image = loadedMarker(path("marker.png"));
    EXPECT_FALSE(image.readBMP(path("missing.bmp")));
    expectMarker(image);
}

// ---- JPEG ---------------------------------------------------------------------------------

namespace {

// Smooth enough that compression at quality 95 stays within a few levels.
Rgba gradient(int x, int y) {
    // In the 32 x 16 pictures whose pixels are compared, red ends at 248, green at 180, and blue
    // stays between 83 and 190. Larger or taller fixtures wrap when cast to bytes, which does no
    // harm as those tests look only at success, size or reports.
    return Rgba{x * 8, y * 12, 128 + x * 2 - y * 3, 255};
}

// fullChroma: colour sampled at every pixel, as photos from cameras often are (4:4:4).
bool writeJpeg(const std::string& path, int width, int height, bool grey, bool progressive,
               bool fullChroma = false, const Expected& pixel = gradient) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler has to be in place before the compressor is created, since creation may
    // already report through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above and resets the other parameters, so quality, sampling
    // and progression have to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // The default samples brightness at 2 x 2 against 1 x 1 for colour, which halves the colour
    // resolution both ways. With brightness at 1 x 1 all components have the same resolution.
    if (fullChroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Sized for three channels; grey pictures use only the first third and take the red channel as
    // their brightness.
    Bytes row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const Rgba c = pixel(x, y);
            if (grey) {
                row[size_t(x)] = static_cast<unsigned char>(c.r);
            } else {
                row[3 * size_t(x)] = static_cast<unsigned char>(c.r);
                row[3 * size_t(x) + 1] = static_cast<unsigned char>(c.g);
                row[3 * size_t(x) + 2] = static_cast<unsigned char>(c.b);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        // This call advances next_scanline, on which the loop depends to end.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered data may be written only on closing, so a full disk can show up here for the first
    // time.
    return std::fclose(file) == 0;
}

} // namespace

TEST_F(ImageFile, JpegDecodesToRgbWithinTolerance) {
    struct Case {
        const char* name;
        bool grey, progressive;
    };
    for (Case c : {Case{"colour", false, false}, Case{"progressive", false, true},
                   Case{"grey", true, false}}) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string(c.name) + ".jpg");
        ASSERT_TRUE(writeJpeg(file, 32, 16, c.grey, c.progressive));
        // Starts at another size than the fixture, so that the read has to resize it.
        zt_Image image(3, 3);
        ASSERT_TRUE(image.readJPG(file));
        expectPicture(
            image, 32, 16,
            [&](int x, int y) {
                const Rgba g = gradient(x, y);
                // A grey file holds the red channel of the gradient only, so it is expected in all
                // three colours. The alpha of 255 is compared exactly, outside the tolerance of 8.
                return c.grey ? Rgba{g.r, g.r, g.r, 255} : g;
            },
            8);
    }
}

TEST_F(ImageFile, JpegDamagedOrForeignFilesFailAndKeepTheImage) {
    const std::string good = path("good.jpg");
    ASSERT_TRUE(writeJpeg(good, 64, 64, false, false));
    const Bytes valid = readBytes(good);
    // Dimensions of the frame header (SOF0: FF C0, length, precision, height, width).
    size_t frame = 0;
    // The search starts behind the two-byte start marker. The bound i + 9 keeps the height and
    // width bytes, at offsets 5 to 8 from the marker, inside the file.
    for (size_t i = 2; i + 9 < valid.size(); ++i)
        if (valid[i] == 0xFF && valid[i + 1] == 0xC0) {
            frame = i;
            break;
        }
    // A progressive file has another frame marker, C2, so this also guards against a fixture of
    // the wrong kind, which would be patched at its very start.
    ASSERT_NE(frame, 0u);
    Bytes huge = valid;
    // 60000 is 0xEA60: the high bytes of height and width are at offsets 5 and 7, the low ones at
    // 6 and 8.
    huge[frame + 5] = huge[frame + 7] = 0xEA; // 60000 x 60000 pixels from a small file
    huge[frame + 6] = huge[frame + 8] = 0x60;

    struct Case {
        const char* name;
        Bytes content;
    };
    const Case cases[] = {
        {"truncated data", Bytes(valid.begin(), valid.begin() + valid.size() / 2)},
        {"truncated header", Bytes(valid.begin(), valid.begin() + 40)},
        {"not a jpeg", Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}},
        {"empty", Bytes{}},
        {"huge claimed size", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("broken.jpg"), c.content);
        zt_Image image = loadedMarker(path("marker.png"));
        EXPECT_FALSE(image.readJPG(path("broken.jpg")));
        expectMarker(image);
    }
    zt_Image image = loadedMarker(path("marker.png"));
    EXPECT_FALSE(image.readJPG(path("missing.jpg")));
    expectMarker(image);
}

namespace {

// Offsets of the start-of-scan markers and of the end marker of a JPEG written by libjpeg,
// found by walking its segments and, after each scan header, its entropy-coded data.
struct JpegLayout {
    // Offsets point at the FF of the marker. The end stays 0 when no end marker is found, which
    // callers have to rule out before they use it.
    std::vector<size_t> scans;
    size_t end = 0;
};

JpegLayout jpegLayout(const Bytes& file) {
    JpegLayout layout;
    // The start marker has no length field, so the walk begins right after its two bytes.
    size_t at = 2;
    while (at + 2 <= file.size() && file[at] == 0xFF) {
        const unsigned char marker = file[at + 1];
        if (marker == 0xD9) {
            layout.end = at;
            break;
        }
        if (at + 4 > file.size()) break;
        // The stored length includes its own two bytes but not the marker, hence the step of 2 +
        // length to the next segment.
        const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
        if (marker != 0xDA) {
            at += 2 + length;
            continue;
        }
        layout.scans.push_back(at);
        // Entropy-coded data has no length, so after the scan header its end has to be searched.
        // The mask F8 catches restart markers D0 to D7 only: D9 & F8 is D8, so the end marker
        // still stops the search.
        at += 2 + length;
        // Data runs to the next marker that is neither a stuffed zero nor a restart marker.
        while (at + 1 < file.size() &&
               !(file[at] == 0xFF && file[at + 1] != 0 && (file[at + 1] & 0xF8) != 0xD0))
            ++at;
    }
    return layout;
}

// The file with its last scan repeated until it has `scans` scans.
Bytes withScans(const Bytes& file, size_t scans) {
    // Needs a file with at least one scan and an end marker. Asking for fewer scans than the file
    // has returns it with its scans unchanged.
    const JpegLayout layout = jpegLayout(file);
    // The copy starts at the scan marker, so tables written before it are not repeated; they stay
    // in force for the copies. A file of 10 scans brought to 12 gets this piece twice.
    const Bytes last(file.begin() + long(layout.scans.back()), file.begin() + long(layout.end));
    Bytes out(file.begin(), file.begin() + long(layout.end));
    for (size_t n = layout.scans.size(); n < scans; ++n)
        out.insert(out.end(), last.begin(), last.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace

TEST_F(ImageFile, JpegLackingOnlyItsEndMarkerIsReadButACutOneIsNot) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string good = path("good.jpg");
        ASSERT_TRUE(writeJpeg(good, 32, 16, false, progressive));
        const Bytes valid = readBytes(good);
        const JpegLayout layout = jpegLayout(valid);
        // Confirms that the end marker is the last thing in the file, so that dropping two bytes
        // below removes that marker and nothing else.
        ASSERT_EQ(layout.end, valid.size() - 2);
        // The standard progression of libjpeg splits a colour picture into ten scans, a baseline
        // file has one. The cut before the last scan relies on there being earlier ones.
        ASSERT_EQ(layout.scans.size(), progressive ? 10u : 1u);

        writeBytes(path("no_end.jpg"), Bytes(valid.begin(), valid.end() - 2));
        zt_Image image(3, 3);
        ASSERT_TRUE(image.readJPG(path("no_end.jpg")));
        expectPicture(image, 32, 16, gradient, 8);

        // Cut inside the last scan's data, or (progressive) just before the last scan: lines
        // would be made up, or lack their last refinement.
        std::vector<size_t> cuts = {layout.end - 4};
        if (progressive) cuts.push_back(layout.scans.back());
        for (size_t cut : cuts) {
            SCOPED_TRACE(cut);
            writeBytes(path("cut.jpg"), Bytes(valid.begin(), valid.begin() + long(cut)));
            zt_Image kept = loadedMarker(path("marker.png"));
            EXPECT_FALSE(kept.readJPG(path("cut.jpg")));
            expectMarker(kept);
        }
    }
    // Cut files fail through the return value alone; a report is queued for limits and unsupported
    // codings, not for damaged data.
    EXPECT_TRUE(pendingReports().empty());
}

// Each scan walks every block of its components again, so thousands of scans of a few bytes
// each take minutes: the scan bomb is refused at the first scan past the limit.
TEST_F(ImageFile, JpegWithMoreScansThanTheLimitIsRefused) {
    ASSERT_TRUE(writeJpeg(path("progressive.jpg"), 64, 64, false, true));
    const Bytes valid = readBytes(path("progressive.jpg"));
    struct Case {
        size_t scans;
        bool read;
    };
    // Takes the limit itself, which must still be read, one scan more, which must not, and a far
    // larger count that would show up as a very long run if scans were decoded before being
    // counted.
    for (Case c : {Case{ZT_IMAGE_MAX_JPEG_SCANS, true}, Case{ZT_IMAGE_MAX_JPEG_SCANS + 1, false},
                   Case{5000, false}}) {
        SCOPED_TRACE(c.scans);
        const Bytes bomb = withScans(valid, c.scans);
        // Checks the fixture itself, so that a mistake in building it is not taken for a verdict
        // of the reader.
        ASSERT_EQ(jpegLayout(bomb).scans.size(), c.scans);
        writeBytes(path("bomb.jpg"), bomb);
        zt_Image image = loadedMarker(path("marker.png"));
        EXPECT_EQ(image.readJPG(path("bomb.jpg")), c.read);
        if (c.read) {
            EXPECT_EQ(image.getWidth(), 64);
            EXPECT_TRUE(pendingReports().empty());
        } else {
            expectMarker(image);
            expectReaderReport("readJPG", 3);
        }
    }
}

// A small file may honestly code a huge picture (deflate packs about 1030 one-bit pixels of a
// plain area into a byte); its storage would take gigabytes before a row was read.
TEST_F(ImageFile, PicturesBeyondThePixelBudgetAreRefusedBeforeSizing) {
    EXPECT_EQ(zt_Image().getMaxPixels(), ZT_IMAGE_DEFAULT_MAX_PIXELS);
    ASSERT_TRUE(zt_image_test::writeBlackBitmapPng(path("bomb.png"), 60000, 60000));
    // One-bit rows of 60000 pixels take 7500 bytes, 450 million bytes in all, yet the file stays
    // under 460800. Its size alone is therefore no ground for refusal.
    EXPECT_LT(fs::file_size(path("bomb.png")), 450u * 1024);

    const std::string good = path("good.jpg");
    ASSERT_TRUE(writeJpeg(good, 64, 64, false, false));
    Bytes hugeJpeg = readBytes(good);
    // Finds the frame header as in the damage test and overwrites height and width with 0x4000
    // each. The 2 to the power of 28 pixels are four times the default budget of 8192 x 8192.
    for (size_t i = 2; i + 9 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            // 16384 x 16384 pixels: a file of 32 KiB may hold them, the budget does not.
            hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0x40;
            hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x00;
            break;
        }
    // The padding lets the file look large enough for its claimed size, so that the refusal has to
    // come from the budget, as the code 1 checked below confirms.
    hugeJpeg.resize(hugeJpeg.size() + 32768, 0);
    writeBytes(path("huge.jpg"), hugeJpeg);

    // A 30000 x 30000 one-bit BMP whose rows are there, as a sparse file holds them.
    BmpPicture bitmap{30000, 30000, 1, 0, 40, {}, {0, 0xFFFFFF}, [](int, int) { return 0u; }};
    // An 8 x 1 bitmap of the same format supplies the headers and palette, so the 30000 rows never
    // have to be encoded; the two sides are patched in afterwards.
    Bytes bmpHead = bmpFile(BmpPicture{8, 1, 1, 0, 40, {}, {0, 0xFFFFFF}, bitmap.raw});
    const auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmpHead[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(18, 30000);
    put(22, 30000);
    // 62 bytes are the file header (14), the info header (40) and two palette entries of 4 bytes;
    // the tiny picture's own row is cut off.
    bmpHead.resize(62);
    writeBytes(path("huge.bmp"), bmpHead);
    // A row of 30000 bits takes 3750 bytes, padded to a multiple of four: 3752. Growing the file
    // fills it with zeros, so its length is right for the claimed size.
    fs::resize_file(path("huge.bmp"), 62 + uintmax_t(3752) * 30000);

    using Reader = bool (zt_Image::*)(const std::string&);
    struct Case {
        const char* file;
        const char* reader;
        Reader read;
    };
    const Case cases[] = {{"bomb.png", "readPNG", &zt_Image::readPNG},
                          {"huge.jpg", "readJPG", &zt_Image::readJPG},
                          {"huge.bmp", "readBMP", &zt_Image::readBMP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        zt_Image image = loadedMarker(path("marker.png"));
        EXPECT_FALSE((image.*c.read)(path(c.file)));
        expectMarker(image);
        expectReaderReport(c.reader, 1);
    }
    // Sparse, but a copy of the fixtures would not be.
    fs::remove(path("huge.bmp"));

    // The budget counts storage pixels: 100 x 100 is stored as 128 x 128.
    ASSERT_TRUE(zt_image_test::writeBlackBitmapPng(path("small.png"), 100, 100));
    zt_Image image = loadedMarker(path("marker.png"));
    // One pixel short of the 16384 needed. The visible 100 x 100 are only 10000 pixels, so a
    // budget counted on those would wrongly let the file pass.
    image.setMaxPixels(128 * 128 - 1);
    EXPECT_FALSE(image.readPNG(path("small.png")));
    expectReaderReport("readPNG", 1);
    expectMarker(image);
    // The budget is inclusive: storage of exactly this many pixels is allowed.
    image.setMaxPixels(128 * 128);
    ASSERT_TRUE(image.readPNG(path("small.png")));
    EXPECT_EQ(image.getWidth(), 100);

    // A bitmap of exactly the default budget, coded in many repeated blocks, reads whole.
    ASSERT_TRUE(zt_image_test::writeBlackBitmapPng(path("budget.png"), 8192, 8192));
    zt_Image full;
    ASSERT_TRUE(full.readPNG(path("budget.png")));
    EXPECT_EQ(full.getBufWidth() * full.getBufHeight(), ZT_IMAGE_DEFAULT_MAX_PIXELS);
    // The four corners are enough to show that decoding reached the first and the last row and
    // column, without walking 67 million pixels.
    for (int x : {0, 8191})
        for (int y : {0, 8191}) {
            EXPECT_EQ(full.getR(x, y), 0);
            EXPECT_EQ(full.getA(x, y), 255);
        }
    EXPECT_TRUE(pendingReports().empty());
}

// A limit refuses only what the largest legitimate picture would not need: a photo of a
// 24-megapixel camera is read whole with the default budget, as PNG and as JPEG.
TEST_F(ImageFile, OrdinaryLargePhotosAreRead) {
    // Blocks of 16 equal pixels make the picture compress well and keep JPEG errors small at the
    // sampled points. Blue stays at 156 or less, since (5999 + 3999) / 64 is 156.
    const auto photo = [](int x, int y) {
        return Rgba{(x / 16) % 256, (y / 16) % 256, (x + y) / 64 % 256, 255};
    };
    zt_fixture::PngPicture png;
    png.width = 6000;
    png.height = 4000;
    png.colorType = zt_fixture::PNG_TYPE_RGB;
    // Level 1 is the fastest of zlib's compressing levels, which matters for 72 million bytes of
    // rows.
    png.compressionLevel = 1;
    for (int y = 0; y < png.height; ++y) {
        zt_fixture::Bytes row(size_t(png.width) * 3);
        for (int x = 0; x < png.width; ++x) {
            const Rgba c = photo(x, y);
            row[3 * size_t(x)] = uint8_t(c.r);
            row[3 * size_t(x) + 1] = uint8_t(c.g);
            row[3 * size_t(x) + 2] = uint8_t(c.b);
        }
        png.rows.push_back(std::move(row));
    }
    ASSERT_TRUE(zt_fixture::writePng(path("photo.png"), png));
    // Frees those rows before the JPEG is written and the pictures are decoded, as they are no
    // longer needed.
    png.rows.clear();
    ASSERT_TRUE(writeJpeg(path("photo.jpg"), 6000, 4000, false, false, false, photo));

    using Reader = bool (zt_Image::*)(const std::string&);
    const struct {
        const char* file;
        Reader read;
        std::function<Rgba(int, int)> want;
        int tolerance;
    } cases[] = {{"photo.png", &zt_Image::readPNG, photo, 0},
                 {"photo.png", &zt_Image::readPicture, photo, 0},
                 {"photo.jpg", &zt_Image::readJPG, photo, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        zt_Image image;
        ASSERT_TRUE((image.*c.read)(path(c.file)));
        ASSERT_EQ(image.getWidth(), 6000);
        ASSERT_EQ(image.getHeight(), 4000);
        // Sides are stored as the next power of two, so 6000 x 4000 takes 8192 x 4096 pixels, half
        // of the default budget.
        EXPECT_EQ(image.getBufWidth(), 8192);
        EXPECT_EQ(image.getBufHeight(), 4096);
        for (int x : {0, 2999, 5999})
            for (int y : {0, 1999, 3999}) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                EXPECT_NEAR(image.getR(x, y), c.want(x, y).r, c.tolerance);
                EXPECT_NEAR(image.getB(x, y), c.want(x, y).b, c.tolerance);
                EXPECT_EQ(image.getA(x, y), 255);
            }
    }
    EXPECT_TRUE(pendingReports().empty());
}

// The process-wide budget reaches every image that has not set its own, the texture's among
// them; an image's own setting wins until it follows again.
TEST_F(ImageFile, ProcessWideBudgetReachesImagesWithoutTheirOwn) {
    ASSERT_TRUE(zt_image_test::writeBlackBitmapPng(path("wide.png"), 200, 100)); // 256 x 128
    // The picture is stored as 256 x 128, or 32768 pixels, twice this budget, although its longer
    // side is what pushes it over.
    zt_Image::setDefaultMaxPixels(128 * 128);
    EXPECT_EQ(zt_Image::getDefaultMaxPixels(), 128 * 128);
    zt_Image image;
    EXPECT_FALSE(image.readPNG(path("wide.png")));
    expectReaderReport("readPNG", 1);
    image.setMaxPixels(256 * 128);
    EXPECT_TRUE(image.readPNG(path("wide.png")));
    // A value that is not positive drops the image's own budget, so it follows the process-wide
    // one again instead of refusing everything.
    image.setMaxPixels(-5);
    EXPECT_EQ(image.getMaxPixels(), 128 * 128);
    zt_Image::setDefaultMaxPixels(0);
    EXPECT_EQ(zt_Image::getDefaultMaxPixels(), ZT_IMAGE_DEFAULT_MAX_PIXELS);
    // The image asks for the shared value when needed: changing the default reaches it without
    // another call on the image.
    EXPECT_EQ(image.getMaxPixels(), ZT_IMAGE_DEFAULT_MAX_PIXELS);
}

namespace {

// A CMYK picture of flat patches, four across and two down, each 16 x 16 pixels; `stored` is
// what the file holds for ink c of patch (px, py): as Adobe writes it (255 for no ink), or
// plainly.
int ink(int px, int py, int c) {
    // Each row holds cyan, magenta, yellow and black. The first five patches test one ink at most,
    // the others mixtures; the patch number is py * 4 + px, so px must stay below 4 and py below
    // 2.
    const int inks[8][4] = {{0, 0, 0, 0},       {255, 0, 0, 0},    {0, 255, 0, 0},
                            {0, 0, 255, 0},     {0, 0, 0, 255},    {100, 50, 0, 30},
                            {30, 200, 120, 60}, {255, 255, 0, 128}};
    return inks[py * 4 + px][c];
}

// Light is what the ink and the black both let through. Patch (1, 1) has inks 100, 50, 0 and black
// 30: red is 155 * 225 / 255 = 136, green 180 and blue 225.
Rgba lightOf(int px, int py) {
    const auto light = [&](int c) { return (255 - ink(px, py, c)) * (255 - ink(px, py, 3)) / 255; };
    return Rgba{light(0), light(1), light(2), 255};
}

bool writeInkJpeg(const std::string& path, bool ycck, bool adobe) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 64;
    info.image_height = 32;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 98, TRUE);
    // Has to run before the Adobe flag is set below, because it chooses that flag itself along
    // with the file's colour space.
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);
    // libjpeg writes Adobe's segment with every CMYK and YCCK file; a plain CMYK file has none.
    info.write_Adobe_marker = adobe;
    jpeg_start_compress(&info, TRUE);
    Bytes row(64 * 4);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c) {
                // Dividing by 16 turns a pixel into its patch: 64 x 32 pixels give the four by two
                // patches that ink knows.
                const int value = ink(x / 16, y / 16, c);
                // With Adobe's segment the values are stored inverted, so ink 100 is written as
                // 155. Both kinds of file therefore describe the same picture and share one
                // expectation.
                row[size_t(x) * 4 + c] = static_cast<unsigned char>(adobe ? 255 - value : value);
            }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace

TEST_F(ImageFile, JpegInkPicturesAreReadAsTheLightTheyLeave) {
    const struct {
        const char* name;
        bool ycck, adobe;
    } cases[] = {{"cmyk", false, false}, {"adobe cmyk", false, true}, {"adobe ycck", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeInkJpeg(path("inks.jpg"), c.ycck, c.adobe));
        // Reads the same file through the JPEG reader and through the general one, which must
        // agree on the colours.
        for (bool picture : {false, true}) {
            zt_Image image;
            ASSERT_TRUE(picture ? image.readPicture(path("inks.jpg"))
                                : image.readJPG(path("inks.jpg")));
            ASSERT_EQ(image.getWidth(), 64);
            ASSERT_EQ(image.getHeight(), 32);
            // The middle of each patch: YCCK samples its colour at half the resolution.
            for (int y = 4; y < 32; y += 16)
                for (int x = 4; x < 64; x += 16) {
                    SCOPED_TRACE(testing::Message() << x << "," << y);
                    const Rgba want = lightOf(x / 16, y / 16);
                    // Walks a diagonal from offset 4 to 11 inside the patch, which keeps four
                    // pixels away from its edges, where subsampled colour mixes with the
                    // neighbour's.
                    for (int d = 0; d < 8; ++d) {
                        EXPECT_NEAR(image.getR(x + d, y + d), want.r, 6);
                        EXPECT_NEAR(image.getG(x + d, y + d), want.g, 6);
                        EXPECT_NEAR(image.getB(x + d, y + d), want.b, 6);
                        EXPECT_EQ(image.getA(x + d, y + d), 255);
                    }
                }
        }
    }
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(ImageFile, JpegCodingsLibjpegCannotDecodeHereAreReported) {
    // Arithmetic coding: no file size vouches for its pixels.
    std::FILE* file = std::fopen(path("arithmetic.jpg").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Set after the defaults, which would otherwise switch it back to Huffman coding.
    info.arith_code = TRUE;
    jpeg_start_compress(&info, TRUE);
    // One flat row serves for all sixteen lines; the content does not matter, as the file has to
    // be refused for its coding.
    Bytes row(16 * 3, 90);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    ASSERT_EQ(std::fclose(file), 0);

    // Twelve-bit samples, as medical and some camera files have.
    ASSERT_TRUE(writeJpeg(path("good.jpg"), 16, 16, false, false));
    Bytes twelve = readBytes(path("good.jpg"));
    for (size_t i = 2; i + 4 < twelve.size(); ++i)
        if (twelve[i] == 0xFF && twelve[i + 1] == 0xC0) {
            // The precision byte follows the marker and the length. Only the header's claim
            // changes, the data remain eight-bit, so the refusal has to come from the header.
            twelve[i + 4] = 12;
            break;
        }
    writeBytes(path("twelve.jpg"), twelve);

    for (const char* name : {"arithmetic.jpg", "twelve.jpg"}) {
        SCOPED_TRACE(name);
        zt_Image image = loadedMarker(path("marker.png"));
        EXPECT_FALSE(image.readJPG(path(name)));
        expectMarker(image);
        expectReaderReport("readJPG", 4);
    }
}

// Beside the picture's storage the decoder may use as much again: a progressive file keeps
// every coefficient of the picture, six bytes a pixel with full colour.
TEST_F(ImageFile, JpegDecoderMemoryIsHeldToTheBudget) {
    ASSERT_TRUE(writeJpeg(path("baseline.jpg"), 128, 128, false, false, true));
    ASSERT_TRUE(writeJpeg(path("progressive.jpg"), 128, 128, false, true, true));
    zt_Image image;
    // Exactly the storage of the picture. Read as bytes at four a pixel, the decoder may use 65536
    // more: enough for a baseline file, which is decoded a few rows at a time.
    image.setMaxPixels(128 * 128);
    EXPECT_TRUE(image.readJPG(path("baseline.jpg")));
    // Three components of two-byte coefficients for 16384 pixels make 98304 bytes, more than
    // 65536, so the decoder's memory is what fails here, not the picture's storage.
    EXPECT_FALSE(image.readJPG(path("progressive.jpg")));
    expectReaderReport("readJPG", 1);
    // Twice the budget allows 131072 bytes, which holds the 98304 of coefficients.
    image.setMaxPixels(2 * 128 * 128);
    EXPECT_TRUE(image.readJPG(path("progressive.jpg")));
    EXPECT_TRUE(pendingReports().empty());
}

// A picture whose storage is wider or higher than the GL's largest texture could never be
// shown; it is refused as it is read.
TEST_F(ImageFile, PicturesBeyondTheTextureSideLimitAreRefused) {
    EXPECT_EQ(zt_Image::getMaxTextureSide(), ZT_IMAGE_MAX_STORAGE);
    // 129 is the first width that needs storage of 256, past the limit of 128 set below, while 128
    // still fits exactly. The tall JPEG does the same for the height.
    ASSERT_TRUE(zt_image_test::writeBlackBitmapPng(path("wide.png"), 129, 1));
    ASSERT_TRUE(zt_image_test::writeBlackBitmapPng(path("fits.png"), 128, 64));
    ASSERT_TRUE(writeJpeg(path("tall.jpg"), 8, 200, false, false));
    writeBytes(path("wide.bmp"),
               bmpFile(BmpPicture{200, 2, 24, 0, 40, {}, {}, [](int, int) { return 0u; }}));
    zt_Image::setMaxTextureSide(128);
    EXPECT_EQ(zt_Image::getMaxTextureSide(), 128);
    // One marker image goes through all three refusals, so the check after them proves that none
    // of the readers touched it. The file that fits is then read into the same image.
    zt_Image image = loadedMarker(path("marker.png"));
    EXPECT_FALSE(image.readPNG(path("wide.png")));
    expectReaderReport("readPNG", 2);
    EXPECT_FALSE(image.readJPG(path("tall.jpg")));
    expectReaderReport("readJPG", 2);
    EXPECT_FALSE(image.readBMP(path("wide.bmp")));
    expectReaderReport("readBMP", 2);
    expectMarker(image);
    EXPECT_TRUE(image.readPNG(path("fits.png")));
    EXPECT_TRUE(pendingReports().empty());

    // Limits outside the storage rule are taken as its bounds.
    zt_Image::setMaxTextureSide(1);
    // Too small and too large limits are clamped instead of refused, so the setter needs no error
    // path and the limit stays within the storage rule.
    EXPECT_EQ(zt_Image::getMaxTextureSide(), ZT_IMAGE_MIN_STORAGE);
    zt_Image::setMaxTextureSide(1 << 30);
    EXPECT_EQ(zt_Image::getMaxTextureSide(), ZT_IMAGE_MAX_STORAGE);
}

// A named pipe without a writer would block the reader for good, a device would never end.
TEST_F(ImageFile, ReadersOpenOnlyRegularFiles) {
    // A folder can be opened as a file on some systems and then fails on reading, so it belongs
    // with the paths to turn down before reading.
    std::vector<std::string> refusedPaths{"/dev/zero", folder.string()};
    // Not every platform can make named pipes; there the device and the folder remain as the
    // cases.
    if (zt_test::haveNamedPipes()) {
        refusedPaths.push_back(path("pipe.png"));
        ASSERT_TRUE(zt_test::makeNamedPipe(refusedPaths.back()));
    }
    using Reader = bool (zt_Image::*)(const std::string&);
    for (Reader read : {&zt_Image::readPNG, &zt_Image::readJPG, &zt_Image::readBMP})
        for (const std::string& refused : refusedPaths) {
            SCOPED_TRACE(refused);
            zt_Image image = loadedMarker(path("marker.png"));
            // Opening a pipe for reading waits until something opens it for writing, so a reader
            // that did not check the kind of file first would hang this test instead of failing
            // it.
            EXPECT_FALSE((image.*read)(refused));
            expectMarker(image);
        }
}
