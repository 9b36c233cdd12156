/*
 * Exercises zt_Image through its public calls: a logical picture kept in a larger RGBA store whose
 * sides are powers of two, with the top row of the picture stored last. Checks go two ways: single
 * pixels through the bounds-checked getters, and a byte copy of the entire store, which also shows
 * writes that land outside the logical picture. The update mark and the texture name are state on
 * the image that a test sets first and then watches. The fixture near the end swaps a process-wide
 * release hook in and out, and its tests read one global log that has to be reset before a
 * measured step.
 */
#include <zt/image/Image.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Returns a copy, so a snapshot taken before a write stays as it was while the image changes. It
// covers the padded storage, not the logical size: a 5 x 3 image yields 64 x 64 x 4 = 16384 bytes.
// An image without storage gives an empty vector.
std::vector<unsigned char> storageOf(const zt_Image& image) {
    const unsigned char* p = image.getBufPointer();
    if (!p) return {};
    // Widening the width first makes the whole product size_t, so a large buffer cannot overflow
    // int.
    return std::vector<unsigned char>(p,
                                      p + size_t(image.getBufWidth()) * image.getBufHeight() * 4);
}

struct Rgba {
    int r, g, b, a;
};

// Outside the logical picture the four getters give -1, a value that no stored byte can have, so
// "outside" and "black" stay apart.
Rgba pixel(const zt_Image& image, int x, int y) {
    return {image.getR(x, y), image.getG(x, y), image.getB(x, y), image.getA(x, y)};
}

// The four channels are checked with EXPECT, so one wrong channel does not hide the others. The
// coordinates go into the message because the reported source line is the same for all callers.
void expectPixel(const zt_Image& image, int x, int y, Rgba want) {
    const Rgba got = pixel(image, x, y);
    EXPECT_EQ(got.r, want.r) << "at " << x << "," << y;
    EXPECT_EQ(got.g, want.g) << "at " << x << "," << y;
    EXPECT_EQ(got.b, want.b) << "at " << x << "," << y;
    EXPECT_EQ(got.a, want.a) << "at " << x << "," << y;
}

// A 5 x 3 picture whose every pixel is different: (10x + 1, 10y + 2, x + y, 200).
zt_Image picture5x3() {
    // Red depends on x alone and green on y alone, so a copy that swaps axes or slips by a row or
    // column shows up. Pixel (4, 2), for example, is (41, 22, 6, 200).
    zt_Image image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setRGBA(x, y, 10 * x + 1, 10 * y + 2, x + y, 200);
    return image;
}

} // namespace

// ---- size --------------------------------------------------------------------------------

TEST(Image, SizesGiveLogicalAndPowerOfTwoStorage) {
    // w and h are the request and ok is what newImage returns; the last four are the sizes
    // expected afterwards.
    struct Case {
        int w, h;
        bool ok;
        int width, height, bufWidth, bufHeight;
    };
    // A storage side is the smallest power of two that holds the logical side, but at least 64: 65
    // gives 128 and 600 gives 1024. A zero or negative side counts as success and leaves an empty
    // image, even when the other side is positive. 131072 is the largest side accepted; one more
    // is refused, and that also leaves the image empty.
    const Case cases[] = {
        {0, 0, true, 0, 0, 0, 0},
        {-3, 5, true, 0, 0, 0, 0},
        {5, 0, true, 0, 0, 0, 0},
        {5, -1, true, 0, 0, 0, 0},
        {1, 1, true, 1, 1, 64, 64},
        {63, 2, true, 63, 2, 64, 64},
        {64, 64, true, 64, 64, 64, 64},
        {65, 3, true, 65, 3, 128, 64},
        {800, 600, true, 800, 600, 1024, 1024},
        {5000, 1, true, 5000, 1, 8192, 64},
        {65537, 1, true, 65537, 1, 131072, 64},
        {1, 131072, true, 1, 131072, 64, 131072},
        {131073, 1, false, 0, 0, 0, 0},
        {1, 131073, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // Starting from a 7 x 7 picture shows that empty and refused requests discard the former
        // picture instead of keeping it.
        zt_Image image(7, 7);
        EXPECT_EQ(image.newImage(c.w, c.h), c.ok);
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // No expected size is negative, so a value that getBufferSize leaves unwritten cannot
        // match by chance.
        int bw = -1, bh = -1;
        image.getBufferSize(bw, bh);
        EXPECT_EQ(bw, c.bufWidth);
        EXPECT_EQ(bh, c.bufHeight);
        EXPECT_EQ(image.getBufPointer() == nullptr, c.width == 0);
        EXPECT_TRUE(image.getUpdate());
        EXPECT_EQ(image.getUpdateArea().w, -1);
        EXPECT_EQ(image.getObjectType(), TYPE_IMAGE);
    }
}

TEST(Image, NewStorageIsZeroAndPixelLandsBottomUp) {
    zt_Image image(5, 3);
    // The byte offsets below assume rows of 64 pixels, so the test stops here if the storage has
    // another size.
    ASSERT_EQ(image.getBufWidth(), 64);
    ASSERT_EQ(image.getBufHeight(), 64);
    std::vector<unsigned char> bytes = storageOf(image);
    ASSERT_EQ(bytes.size(), 64u * 64u * 4u);
    for (unsigned char b : bytes)
        ASSERT_EQ(b, 0);

    ASSERT_TRUE(image.setRGB(0, 0, 255, 0, 0));
    bytes = storageOf(image);
    // The top-left pixel of a 3-row image sits in storage row 2: 4 * (0 + 2 * 64) = 512.
    EXPECT_EQ(bytes[512], 255);
    EXPECT_EQ(bytes[513], 0);
    EXPECT_EQ(bytes[514], 0);
    // setRGB takes no alpha; this byte shows that it makes the pixel opaque.
    EXPECT_EQ(bytes[515], 255);
    // Clearing the two non-zero bytes in the copy leaves it all zero, provided the write touched
    // nothing else. The loop then checks the rest of the storage in one go.
    bytes[512] = bytes[515] = 0;
    for (unsigned char b : bytes)
        ASSERT_EQ(b, 0);

    // The storage row is height - 1 - y, here 3 - 1 - 2 = 0, so x = 4 starts at byte 16.
    ASSERT_TRUE(image.setRGB(4, 2, 1, 2, 3));
    EXPECT_EQ(image.getBufPointer()[4 * 4 + 0], 1); // bottom row is storage row 0
}

TEST(Image, ReleaseBufferEmptiesTheImage) {
    zt_Image image(10, 10);
    // A new image is already marked as changed, so the mark is cleared first; otherwise the check
    // after the release would prove nothing.
    image.setUpdate(false);
    image.releaseBuffer();
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getBufWidth(), 0);
    EXPECT_EQ(image.getBufPointer(), nullptr);
    EXPECT_TRUE(image.getUpdate());
    EXPECT_EQ(image.getR(0, 0), -1);
}

// ---- pixels --------------------------------------------------------------------------------

TEST(Image, PixelAccessStopsAtTheLogicalBounds) {
    struct Case {
        int x, y;
        bool inside;
    };
    // (5, 0) and (63, 63) lie outside the 5 x 3 picture but inside its 64 x 64 storage. They tell
    // a check against the logical size from one against the storage size.
    const Case cases[] = {{0, 0, true},  {4, 2, true},    {4, 0, true},   {0, 2, true},
                          {5, 0, false}, {0, 3, false},   {-1, 0, false}, {0, -1, false},
                          {5, 3, false}, {63, 63, false}, {64, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // A new image for each case keeps the pixels and the update mark of one case out of the
        // next.
        zt_Image image(5, 3);
        image.setUpdate(false);
        const std::vector<unsigned char> before = storageOf(image);
        // The writes overlap on purpose: inside the picture only the last four, 1 to 4, may
        // remain, so each single-channel setter is seen to replace what the wider setters wrote.
        EXPECT_EQ(image.setRGBA(c.x, c.y, 9, 8, 7, 6), c.inside);
        EXPECT_EQ(image.setRGB(c.x, c.y, 9, 8, 7), c.inside);
        EXPECT_EQ(image.setR(c.x, c.y, 1), c.inside);
        EXPECT_EQ(image.setG(c.x, c.y, 2), c.inside);
        EXPECT_EQ(image.setB(c.x, c.y, 3), c.inside);
        EXPECT_EQ(image.setA(c.x, c.y, 4), c.inside);
        if (c.inside) {
            expectPixel(image, c.x, c.y, {1, 2, 3, 4});
            EXPECT_TRUE(image.getUpdate());
        } else {
            expectPixel(image, c.x, c.y, {-1, -1, -1, -1});
            // The getters cannot see padding, so the raw storage is compared to catch a refused
            // write that landed there.
            EXPECT_EQ(storageOf(image), before);
            EXPECT_FALSE(image.getUpdate());
        }
    }
    // A default-constructed image has no pixels, so even (0, 0) is outside.
    zt_Image empty;
    EXPECT_FALSE(empty.setRGB(0, 0, 1, 2, 3));
    EXPECT_EQ(empty.getA(0, 0), -1);
}

// A channel value outside 0 to 255 is pulled to the nearer end and the write still succeeds: 300
// becomes 255 and -5 becomes 0.
TEST(Image, ChannelValuesAreClamped) {
    zt_Image image(5, 3);
    ASSERT_TRUE(image.setRGBA(1, 1, 300, -5, 20, 128));
    expectPixel(image, 1, 1, {255, 0, 20, 128});
    ASSERT_TRUE(image.setG(1, 1, 1000));
    ASSERT_TRUE(image.setA(1, 1, -1));
    // Red and blue keep the values of the first write, since the single-channel setters leave the
    // other channels alone.
    expectPixel(image, 1, 1, {255, 255, 20, 0});
}

TEST(Image, ColorsConvertByTruncationAndReadBackAsFractions) {
    zt_Image image(5, 3);
    zt_Color color(0.2, 0.6, 1.0);
    ASSERT_TRUE(color.setA(0.5));
    ASSERT_TRUE(image.setColor(1, 2, color));
    // 0.2f x 255 = 51.0000008, 0.6f x 255 = 153.000006, 0.5 x 255 = 127.5, all truncated.
    expectPixel(image, 1, 2, {51, 153, 255, 127});
    // Alpha lost its fraction when it was written, so it comes back as 127/255, about 0.498, and
    // not as 0.5.
    const zt_Color back = image.getColor(1, 2);
    EXPECT_FLOAT_EQ(back.getR(), 0.2f);
    EXPECT_FLOAT_EQ(back.getG(), 0.6f);
    EXPECT_FLOAT_EQ(back.getB(), 1.0f);
    EXPECT_FLOAT_EQ(back.getA(), 127.0f / 255.0f);
    // Read back and written again, every channel comes out as it went in.
    ASSERT_TRUE(image.setColor(0, 0, back));
    expectPixel(image, 0, 0, {51, 153, 255, 127});

    EXPECT_FALSE(image.setColor(5, 0, color));
    EXPECT_FALSE(image.setColor(0, -1, color));
    // getColor has no failure value: outside the picture, and for an empty image, it yields opaque
    // black.
    for (const zt_Color& outside :
         {image.getColor(5, 0), image.getColor(0, 3), zt_Image().getColor(0, 0)}) {
        EXPECT_FLOAT_EQ(outside.getR(), 0.0f);
        EXPECT_FLOAT_EQ(outside.getG(), 0.0f);
        EXPECT_FLOAT_EQ(outside.getB(), 0.0f);
        EXPECT_FLOAT_EQ(outside.getA(), 1.0f);
    }
}

// The fill reaches the padding too, so the loop walks the 64 x 64 stored pixels and not just the
// 15 logical ones.
TEST(Image, FillColorCoversTheWholeStorage) {
    zt_Image image(5, 3);
    image.setUpdate(false);
    image.fillColor(10, 20, 30, 40);
    EXPECT_TRUE(image.getUpdate());
    const std::vector<unsigned char> bytes = storageOf(image);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        ASSERT_EQ(bytes[i], 10) << i;
        ASSERT_EQ(bytes[i + 1], 20) << i;
        ASSERT_EQ(bytes[i + 2], 30) << i;
        ASSERT_EQ(bytes[i + 3], 40) << i;
    }
    // Unlike the pixel setters, fillColor does not clamp. One channel out of range makes it ignore
    // the call: no byte changes and the update mark stays off.
    for (Rgba bad : {Rgba{256, 0, 0, 0}, Rgba{0, -1, 0, 0}, Rgba{0, 0, 0, 300}}) {
        image.setUpdate(false);
        image.fillColor(bad.r, bad.g, bad.b, bad.a);
        EXPECT_EQ(storageOf(image), bytes);
        EXPECT_FALSE(image.getUpdate());
    }
}

// ---- copies --------------------------------------------------------------------------------

TEST(Image, CopiesDuplicateStorageButNotTheTexture) {
    zt_Image src = picture5x3();
    // One alpha differs from the constant 200, so a copy that filled alpha in by itself would be
    // noticed.
    src.setA(4, 0, 17);
    // The destructor hands the name to the release hook, so a copy carrying the same name would
    // release the texture a second time. Copies therefore start with name 0.
    src.setTexName(42);

    zt_Image constructed(src);
    // 70 x 70 needs 128 x 128 storage, so this target must change its storage size, while the 2 x
    // 2 one already has the 64 x 64 that src uses.
    zt_Image assigned(70, 70);
    assigned = src;
    zt_Image copied(2, 2);
    copied.copyImage(src);
    for (const zt_Image* image : {&constructed, &assigned, &copied}) {
        EXPECT_EQ(image->getWidth(), 5);
        EXPECT_EQ(image->getHeight(), 3);
        EXPECT_EQ(storageOf(*image), storageOf(src));
        EXPECT_EQ(image->getTexName(), 0u);
        EXPECT_TRUE(image->getUpdate());
    }

    // Copying an image onto itself must leave its bytes intact, so the source may not be emptied
    // before it is read.
    const std::vector<unsigned char> before = storageOf(src);
    src.copyImage(src);
    EXPECT_EQ(storageOf(src), before);
    // The name is invented; resetting it leaves the destructor of src no texture to release.
    src.setTexName(0);

    zt_Image empty;
    copied.copyImage(empty);
    EXPECT_EQ(copied.getWidth(), 0);
    EXPECT_EQ(copied.getBufPointer(), nullptr);
}

TEST(Image, SubImageTakesTheRectangle) {
    const zt_Image src = picture5x3();
    zt_Image part;
    ASSERT_TRUE(part.subImage(&src, 2, 1, 3, 2));
    EXPECT_EQ(part.getWidth(), 3);
    EXPECT_EQ(part.getHeight(), 2);
    EXPECT_EQ(part.getBufWidth(), 64);
    // Part pixel (x, y) comes from source (x + 2, y + 1), so blue is x + y + 3. The last one, (2,
    // 1), reads source (4, 2) and is (41, 22, 6, 200).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            expectPixel(part, x, y, {10 * (x + 2) + 1, 10 * (y + 1) + 2, x + y + 3, 200});

    zt_Image whole;
    ASSERT_TRUE(whole.subImage(&src, 0, 0, 5, 3));
    expectPixel(whole, 4, 2, {41, 22, 6, 200});
}

TEST(Image, SubImageRefusesRectanglesOutsideTheSource) {
    const zt_Image src = picture5x3();
    struct Case {
        int x, y, w, h;
    };
    // A rectangle is never cropped to fit: {4, 0, 2, 1} needs columns 4 and 5 of a picture that
    // ends at column 4, so it is refused. Zero sides are refused as well, although newImage
    // accepts them.
    const Case cases[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 0, 2}, {0, 0, 2, 0},
                          {4, 0, 2, 1},  {0, 2, 1, 2},  {5, 0, 1, 1}, {0, 0, 6, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        zt_Image part(2, 2);
        part.setRGB(1, 1, 5, 6, 7);
        const std::vector<unsigned char> before = storageOf(part);
        EXPECT_FALSE(part.subImage(&src, c.x, c.y, c.w, c.h));
        EXPECT_EQ(part.getWidth(), 2);
        EXPECT_EQ(storageOf(part), before);
    }
    // The image itself and a null pointer are both refused as a source, with the present picture
    // kept.
    zt_Image self = picture5x3();
    EXPECT_FALSE(self.subImage(&self, 0, 0, 2, 2));
    EXPECT_EQ(self.getWidth(), 5);
    EXPECT_FALSE(self.subImage(nullptr, 0, 0, 2, 2));
    EXPECT_EQ(self.getWidth(), 5);
}

TEST(Image, ReplaceSubImagePlacesRowsOrRefuses) {
    const zt_Image src = picture5x3();
    zt_Image target(8, 6);
    // No source pixel is (1, 1, 1, 1), so untouched pixels stand out. The fill sets the update
    // mark, which is why it is cleared before the call under test.
    target.fillColor(1, 1, 1, 1);
    target.setUpdate(false);
    // Columns 3 to 7 end exactly at the right edge, 3 + 5 = 8, which is still allowed.
    ASSERT_TRUE(target.replaceSubImage(src, 3, 2));
    EXPECT_TRUE(target.getUpdate());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && y >= 2 && y < 5;
            if (inside)
                expectPixel(target, x, y, {10 * (x - 3) + 1, 10 * (y - 2) + 2, x + y - 5, 200});
            else
                expectPixel(target, x, y, {1, 1, 1, 1});
        }

    zt_Image big(64, 64);
    const zt_Image four(4, 4);
    struct Case {
        int x, y;
        bool ok;
    };
    // The 4 x 4 picture must fit whole: 62 + 4 = 66 and 61 + 4 = 65 exceed 64, while 60 + 4 = 64
    // fits. A refusal must not mark the target as changed.
    for (Case c : {Case{62, 0, false}, Case{0, 61, false}, Case{-1, 0, false}, Case{0, -1, false},
                   Case{60, 60, true}}) {
        big.setUpdate(false);
        EXPECT_EQ(big.replaceSubImage(four, c.x, c.y), c.ok) << c.x << "," << c.y;
        EXPECT_EQ(big.getUpdate(), c.ok);
    }
}

// ---- texture link -------------------------------------------------------------------------

TEST(Image, UpdateMarksFollowTheirSetters) {
    zt_Image image(100, 50);
    image.setUpdate(false);
    EXPECT_FALSE(image.getUpdate());
    zt_ImageArea area = image.getUpdateArea();
    EXPECT_EQ(area.x, 0);
    EXPECT_EQ(area.w, 0);
    // Setting a rectangle turns the mark on as well, so no separate setUpdate(true) is needed.
    image.setUpdateArea(10, 5, 4, 2);
    EXPECT_TRUE(image.getUpdate());
    area = image.getUpdateArea();
    EXPECT_EQ(area.x, 10);
    EXPECT_EQ(area.y, 5);
    EXPECT_EQ(area.w, 4);
    EXPECT_EQ(area.h, 2);
    // A pixel write does not grow the rectangle: it replaces it by -1 in all four fields, the same
    // value that setUpdate(true) leaves.
    image.setRGB(0, 0, 1, 1, 1);
    area = image.getUpdateArea();
    EXPECT_EQ(area.x, -1);
    EXPECT_EQ(area.y, -1);
    EXPECT_EQ(area.w, -1);
    EXPECT_EQ(area.h, -1);
    image.setUpdate(false);
    image.setUpdate(true);
    EXPECT_EQ(image.getUpdateArea().h, -1);
    EXPECT_TRUE(image.getUpdate());
}

namespace {

// Stands in for the texture registry: remembers what it was asked to release.
struct ReleaseLog {
    int calls = 0;
    unsigned int lastName = 0;
    int lastBufWidth = 0;
    int lastBufHeight = 0;
};
// The hook receives only the image, so what it observes has to be kept outside it.
ReleaseLog releaseLog;

// Calls are counted even for images without a texture, but name and sizes are taken only when
// there is one, so lastName outlives calls made for other images. Clearing the mark here lets a
// test see that newImage sets it again after the release, and clearing the name keeps the texture
// from being released twice.
void recordRelease(zt_Image& image) {
    ++releaseLog.calls;
    if (image.getTexName() == 0) return;
    releaseLog.lastName = image.getTexName();
    releaseLog.lastBufWidth = image.getBufWidth();
    releaseLog.lastBufHeight = image.getBufHeight();
    image.setUpdate(false);
    image.setTexName(0);
}

// Installing a hook returns the one before it; TearDown puts that back so that recordRelease does
// not stay active in later tests.
class ImageTextureHook : public testing::Test {
protected:
    void SetUp() override {
        releaseLog = {};
        previous = zt_Image::setTextureReleaseHook(recordRelease);
    }
    void TearDown() override { zt_Image::setTextureReleaseHook(previous); }
    zt_Image::TextureReleaseHook previous = nullptr;
};

} // namespace

TEST_F(ImageTextureHook, ResizeReleaseCopyAndDestructionReleaseTheTextureFirst) {
    {
        // The inner block ends the life of this image before the final check, so that the release
        // by the destructor can be observed.
        zt_Image image(100, 50);
        image.setTexName(7);
        // Building the image may already have called the hook, so the log is emptied just before
        // the step that is measured.
        releaseLog = {};
        ASSERT_TRUE(image.newImage(300, 20));
        EXPECT_GE(releaseLog.calls, 1);
        EXPECT_EQ(releaseLog.lastName, 7u);
        // The old storage size, so the registry can take back the right amount of memory.
        EXPECT_EQ(releaseLog.lastBufWidth, 128);
        EXPECT_EQ(releaseLog.lastBufHeight, 64);
        EXPECT_EQ(image.getTexName(), 0u);
        EXPECT_TRUE(image.getUpdate());

        image.setTexName(8);
        image.releaseBuffer();
        EXPECT_EQ(releaseLog.lastName, 8u);
        // The width before the release was 300, which is stored as 512.
        EXPECT_EQ(releaseLog.lastBufWidth, 512);

        zt_Image src(10, 10);
        image.setTexName(9);
        image.copyImage(src);
        EXPECT_EQ(releaseLog.lastName, 9u);
        EXPECT_EQ(image.getTexName(), 0u);

        image.setTexName(10);
        zt_Image four(4, 4);
        image.subImage(&four, 0, 0, 2, 2);
        EXPECT_EQ(releaseLog.lastName, 10u);

        // The log is emptied after the name is set, so a count of 0 covers exactly the three
        // writes that follow.
        image.setTexName(11);
        releaseLog = {};
        image.setRGB(0, 0, 1, 2, 3);
        image.fillColor(1, 1, 1, 1);
        image.replaceSubImage(four, 0, 0);
        EXPECT_EQ(releaseLog.calls, 0); // pixel writes only mark the image changed
        EXPECT_EQ(image.getTexName(), 11u);
    }
    // src and four are destroyed at the same point, but with name 0 they leave lastName alone.
    EXPECT_EQ(releaseLog.lastName, 11u); // the destructor
}

TEST_F(ImageTextureHook, InstallingReturnsThePreviousHook) {
    // With no hook installed, releasing an image that has a texture name must simply work, and the
    // log stays at the 0 calls that SetUp left.
    EXPECT_EQ(zt_Image::setTextureReleaseHook(nullptr), &recordRelease);
    zt_Image image(3, 3);
    image.setTexName(4);
    image.releaseBuffer();
    EXPECT_EQ(releaseLog.calls, 0);
    EXPECT_EQ(zt_Image::setTextureReleaseHook(recordRelease), nullptr);
}
