// The picture readers on bytes in memory, as mesh files embed their pictures: the same pixels as
// from a file, and the same refusals of damaged or oversized pictures.
#include <zt/image/Image.h>

#include "support/PngFixtures.h"
#include "support/QueuedReports.h"

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using zt_fixture::Bytes;
using zt_fixture::Rgba;

// Distinct slopes per channel make swapped axes or channels show. Up to the 24 x 16 used here no
// channel wraps: red peaks at 23 * 8 = 184, and blue stays between 83 and 174.
Rgba pattern(int x, int y) {
    return Rgba{uint8_t(x * 8), uint8_t(y * 12), uint8_t(128 + x * 2 - y * 3), uint8_t(200 + y)};
}

// Encodes pattern() as an RGB JPEG wholly in memory; its alpha is dropped. The standard error
// manager ends the process on a libjpeg error, so there is no failure result to check.
Bytes jpegBytes(int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and enlarges it as
    // needed; the caller must free it.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; they also reset the quality, so
    // that is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row(std::size_t(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the y of the
    // pattern.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = pattern(x, int(info.next_scanline));
            for (int k = 0; k < 3; ++k)
                row[3 * std::size_t(x) + k] = c[std::size_t(k)];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last data and sets the final out and size, so neither may be read
    // earlier.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Sizes are compared first so that the loops stay inside both images. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void expectSameImage(const zt_Image& a, const zt_Image& b) {
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << x << ", " << y;
}

class ImageMemory : public QueuedReports {};

} // namespace

TEST_F(ImageMemory, PngAndJpegBytesReadAsTheirFilesDo) {
    const Bytes png = zt_fixture::encodePng(zt_fixture::rgbaPicture(20, 10, pattern));
    const Bytes jpeg = jpegBytes(24, 16);
    const std::string folder = std::string(ZT_BINARY_DIR) + "/test_fixtures/image_memory/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(zt_fixture::writeFile(folder + "memory.png", png));
    ASSERT_TRUE(zt_fixture::writeFile(folder + "memory.jpg", jpeg));
    zt_Image fromFile, fromMemory;
    ASSERT_TRUE(fromFile.readPicture(folder + "memory.png"));
    ASSERT_TRUE(fromMemory.readPicture(png.data(), png.size()));
    expectSameImage(fromMemory, fromFile);
    // Checks against the pattern itself, 200 + 4, since two equal images could both be wrong.
    EXPECT_EQ(fromMemory.getA(3, 4), 204);
    // JPEG is lossy, so the two decodings are compared with each other and not with pattern().
    ASSERT_TRUE(fromFile.readPicture(folder + "memory.jpg"));
    ASSERT_TRUE(fromMemory.readPicture(jpeg.data(), jpeg.size()));
    expectSameImage(fromMemory, fromFile);
    EXPECT_TRUE(pendingReports().empty());
}

TEST_F(ImageMemory, DamagedOrOversizedBytesAreRefusedAndKeepTheImage) {
    const Bytes png = zt_fixture::encodePng(zt_fixture::rgbaPicture(20, 10, pattern));
    const Bytes jpeg = jpegBytes(24, 16);
    Bytes bmp = {'B', 'M'};
    bmp.resize(64);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        {"png cut in its pixels", Bytes(png.begin(), png.end() - 30)},
        {"jpeg cut in its header", Bytes(jpeg.begin(), jpeg.begin() + 40)},
        {"jpeg cut in its pixels", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"no bytes", {}},
        {"a BMP, which no mesh file embeds", bmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither picture is 5 wide, and pattern(1, 1) has red 8, not 9, so an overwritten image
        // would show.
        zt_Image image(5, 5);
        image.setRGBA(1, 1, 9, 8, 7, 6);
        EXPECT_FALSE(image.readPicture(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(image.getWidth(), 5);
        EXPECT_EQ(image.getR(1, 1), 9);
    }
    EXPECT_FALSE(zt_Image().readPicture(nullptr, 100));
    clearReports();
    // The pixel budget holds for memory as for files.
    zt_Image small;
    // The budget is 256 pixels. The JPEG has 384 but the PNG only 200, so expecting its refusal
    // means the limit is not held against width times height alone.
    small.setMaxPixels(16 * 16);
    EXPECT_FALSE(small.readPicture(png.data(), png.size()));
    expectOnlyReport("zt_Image", "readPicture", 1, "Image Too Large Error.");
    EXPECT_FALSE(small.readPicture(jpeg.data(), jpeg.size()));
    expectOnlyReport("zt_Image", "readPicture", 1, "Image Too Large Error.");
}
