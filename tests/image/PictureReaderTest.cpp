// The full picture reader (readPicture, and readPNG and readBMP when an image or the process
// chooses it) against ImageMagick's decoding of PngSuite and of BMP variants, the references
// made at build time (tests/CMakeLists.txt); and what it refuses.
#include <zt/image/Image.h>

#include <zt/base/ErrorService.h>

#include "FixtureWriter.h"
#include "support/DisplayPolicy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

const fs::path CORPUS = fs::path(ZT_BINARY_DIR) / "tests" / "pictures";

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Reference {
    std::string name; // relative to the corpus
    int width = 0;
    int height = 0;
};

// The corpus's list of references; empty with the reason when there is none.
std::vector<Reference> references(std::string& missing) {
    std::ifstream in(CORPUS / "references.txt");
    if (!in) {
        missing = "no picture corpus in " + CORPUS.string();
        return {};
    }
    std::vector<Reference> list;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("unavailable:", 0) == 0) {
            missing = line;
            return {};
        }
        std::istringstream fields(line);
        Reference r;
        if (fields >> r.name >> r.width >> r.height) list.push_back(r);
    }
    return list;
}

// Ends the test when the corpus lacks what it needs: a skip with the reason, or a failure under
// CI, whose machine has libpng's release and ImageMagick.
#define ZT_NEED_CORPUS(ready, reason)                                                              \
    do {                                                                                           \
        if (!(ready)) {                                                                            \
            if (::zt_test::runByCi()) GTEST_FAIL() << (reason) << " (CI is set)";                  \
            GTEST_SKIP() << (reason);                                                              \
        }                                                                                          \
    } while (false)

// The first pixel where the image and the reference (RGBA, top row first) differ, as a message;
// empty when none does.
std::string firstDifference(const zt_Image& image, const Bytes& want, int width, int height,
                            int tolerance = 0) {
    if (image.getWidth() != width || image.getHeight() != height)
        return "size " + std::to_string(image.getWidth()) + " x " +
               std::to_string(image.getHeight());
    if (want.size() != size_t(width) * height * 4) return "reference of the wrong length";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* w = &want[(size_t(y) * width + x) * 4];
            const int got[4] = {image.getR(x, y), image.getG(x, y), image.getB(x, y),
                                image.getA(x, y)};
            for (int c = 0; c < 4; ++c)
                if (std::abs(got[c] - w[c]) > tolerance) {
                    std::ostringstream message;
                    message << "pixel " << x << "," << y << " is " << got[0] << " " << got[1] << " "
                            << got[2] << " " << got[3] << ", ImageMagick gives " << int(w[0]) << " "
                            << int(w[1]) << " " << int(w[2]) << " " << int(w[3]);
                    return message.str();
                }
        }
    return {};
}

class PictureReader : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(ZT_BINARY_DIR) / "test_fixtures" / "pictures" / info->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
        zt_Image::setDefaultReader(IMAGE_READER_BASIC);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    fs::path folder;
};

// Whether the reports queued so far are exactly one of the reader with this code; drops them.
void expectOneReport(const char* reader, int code) {
    ASSERT_EQ(pendingReports().size(), 1u) << reader;
    EXPECT_EQ(pendingReports().front().className, "zt_Image");
    EXPECT_EQ(pendingReports().front().methodName, reader);
    EXPECT_EQ(pendingReports().front().code, code);
    clearReports();
}

// A small picture already read, to tell an unchanged image from a changed one.
zt_Image marker() {
    zt_Image image(3, 2);
    image.fillColor(10, 20, 30, 255);
    return image;
}

void expectMarker(const zt_Image& image) {
    ASSERT_EQ(image.getWidth(), 3);
    ASSERT_EQ(image.getHeight(), 2);
    EXPECT_EQ(image.getR(2, 1), 10);
    EXPECT_EQ(image.getB(0, 0), 30);
}

} // namespace

// ---- against the independent decoder ----------------------------------------------------------

TEST_F(PictureReader, MatchesImageMagickOnPngSuiteAndTheBmpVariants) {
    std::string missing;
    const std::vector<Reference> list = references(missing);
    ZT_NEED_CORPUS(!list.empty(), missing);
    ZT_NEED_CORPUS(fs::exists(CORPUS / "pngsuite"),
                   "no PngSuite: libpng's source release was not found beside the project");
    int pngs = 0, bmps = 0;
    for (const Reference& r : list) {
        SCOPED_TRACE(r.name);
        const Bytes want = readBytes(CORPUS / (r.name + ".rgba"));
        const bool png = r.name.size() > 4 && r.name.substr(r.name.size() - 4) == ".png";
        (png ? pngs : bmps)++;
        // PngSuite names end in the bit depth. ImageMagick and libpng round 16-bit samples to 8
        // bits each their own way, a level apart at most.
        const int tolerance = png && r.name.substr(r.name.size() - 6, 2) == "16" ? 1 : 0;
        zt_Image image = marker();
        ASSERT_TRUE(image.readPicture((CORPUS / r.name).string()));
        EXPECT_EQ(firstDifference(image, want, r.width, r.height, tolerance), "");
        // The format's own reader, chosen for this image, reads it alike.
        zt_Image chosen;
        chosen.setReader(IMAGE_READER_FULL);
        ASSERT_TRUE(png ? chosen.readPNG((CORPUS / r.name).string())
                        : chosen.readBMP((CORPUS / r.name).string()));
        EXPECT_EQ(firstDifference(chosen, want, r.width, r.height, tolerance), "");
    }
    // Every PngSuite picture of libpng's release, of each colour type and depth, interlaced or
    // not, and every BMP variant.
    EXPECT_GE(pngs, 60);
    EXPECT_GE(bmps, 16);
    EXPECT_TRUE(pendingReports().empty());
}

// ImageMagick gives OS/2 2.x palettes three bytes an entry, where OS/2 gives them four, so
// those headers are held against the same pictures with a Windows header, which it reads.
TEST_F(PictureReader, Os2HeadersOfEveryLengthReadAsTheirWindowsTwins) {
    for (uint32_t coding : {zt_fixture::BMP_CODING_RGB, zt_fixture::BMP_CODING_RLE8}) {
        zt_fixture::BmpPicture picture{
            13, 7, 8, coding, zt_fixture::BMP_INFO_HEADER, {}, {}, [](int x, int y) {
                return uint32_t(x * 19 + y * 3) % 200;
            }};
        for (uint32_t i = 0; i < 200; ++i)
            picture.palette.push_back(i << 16 | (200 - i) << 8 | (i * 7 % 256));
        writeBytes(folder / "windows.bmp", zt_fixture::encodeBmp(picture));
        zt_Image windows;
        ASSERT_TRUE(windows.readPicture(path("windows.bmp")));
        for (uint32_t size : {16u, 36u, 64u}) {
            SCOPED_TRACE(testing::Message() << "coding " << coding << ", header " << size);
            // Headers shorter than 20 bytes have no coding field: uncompressed only.
            if (size < 20 && coding != zt_fixture::BMP_CODING_RGB) continue;
            picture.infoSize = size;
            writeBytes(folder / "os2.bmp", zt_fixture::encodeBmp(picture));
            zt_Image os2;
            ASSERT_TRUE(os2.readPicture(path("os2.bmp")));
            ASSERT_EQ(os2.getWidth(), 13);
            ASSERT_EQ(os2.getHeight(), 7);
            EXPECT_EQ(std::memcmp(os2.getBufPointer(), windows.getBufPointer(), 64 * 64 * 4), 0);
        }
    }
}

// ---- broken and hostile PNGs ------------------------------------------------------------------

namespace {

struct Chunk {
    std::string type;
    Bytes data;
};

std::vector<Chunk> chunksOf(const Bytes& file) {
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 |
                              size_t(file[at + 2]) << 8 | file[at + 3];
        chunks.push_back(
            Chunk{std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8),
                  Bytes(file.begin() + long(at) + 8, file.begin() + long(at + 8 + length))});
        at += 12 + length;
    }
    return chunks;
}

// The file of these chunks, each with its length and checksum; `badCrc` names a chunk whose
// checksum is made wrong.
Bytes fileOf(const std::vector<Chunk>& chunks, const std::string& badCrc = "") {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Chunk& c : chunks) {
        const uint32_t length = uint32_t(c.data.size());
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<unsigned char>(length >> shift));
        Bytes body(c.type.begin(), c.type.end());
        body.insert(body.end(), c.data.begin(), c.data.end());
        uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        if (c.type == badCrc) crc ^= 1;
        file.insert(file.end(), body.begin(), body.end());
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<unsigned char>(crc >> shift));
    }
    return file;
}

// The chunks with one byte of the header's data changed (8: bit depth, 9: colour type).
Bytes withHeaderByte(const Bytes& file, size_t index, unsigned char value) {
    std::vector<Chunk> chunks = chunksOf(file);
    chunks.front().data[index] = value;
    return fileOf(chunks);
}

Bytes withoutChunk(const Bytes& file, const std::string& type) {
    std::vector<Chunk> chunks;
    for (const Chunk& c : chunksOf(file))
        if (c.type != type) chunks.push_back(c);
    return fileOf(chunks);
}

// Every byte `from` followed by `added`, as a text-mode transfer would leave the file.
Bytes withAfter(const Bytes& file, unsigned char from, unsigned char added) {
    Bytes out;
    for (unsigned char b : file) {
        out.push_back(b);
        if (b == from) out.push_back(added);
    }
    return out;
}

Bytes withByte(Bytes file, size_t index, unsigned char value) {
    file[index] = value;
    return file;
}

} // namespace

// PngSuite's broken files (x*.png) are not in libpng's release; these are the same faults, made
// from its valid pictures and named after them.
TEST_F(PictureReader, PngSuitesBrokenFilesAreRefused) {
    ZT_NEED_CORPUS(fs::exists(CORPUS / "pngsuite" / "basn0g01.png"),
                   "no PngSuite: libpng's source release was not found beside the project");
    const Bytes grey1 = readBytes(CORPUS / "pngsuite" / "basn0g01.png");
    const Bytes grey4 = readBytes(CORPUS / "pngsuite" / "basn0g04.png");
    const Bytes grey8 = readBytes(CORPUS / "pngsuite" / "basn0g08.png");
    const Bytes rgb8 = readBytes(CORPUS / "pngsuite" / "basn2c08.png");
    const struct {
        const char* name;
        Bytes content;
    } cases[] = {
        {"xs1n0g01 (signature byte 1 without its top bit)", withByte(grey1, 0, 0x09)},
        {"xs2n0g01 (signature byte 2 a Q)", withByte(grey1, 1, 'Q')},
        {"xs4n0g01 (signature byte 4 lower case)", withByte(grey1, 3, 'g')},
        {"xs7n0g01 (signature byte 7 a space)", withByte(grey1, 6, ' ')},
        {"xcrn0g04 (a CR added after each LF)", withAfter(grey4, '\n', '\r')},
        {"xlfn0g04 (an LF added after each CR)", withAfter(grey4, '\r', '\n')},
        {"xhdn0g08 (header checksum wrong)", fileOf(chunksOf(grey8), "IHDR")},
        {"xc1n0g08 (colour type 1)", withHeaderByte(grey8, 9, 1)},
        {"xc9n2c08 (colour type 9)", withHeaderByte(rgb8, 9, 9)},
        {"xd0n2c08 (bit depth 0)", withHeaderByte(rgb8, 8, 0)},
        {"xd3n2c08 (bit depth 3)", withHeaderByte(rgb8, 8, 3)},
        {"xd9n2c08 (bit depth 99)", withHeaderByte(rgb8, 8, 99)},
        {"xdtn0g01 (no pixel data)", withoutChunk(grey1, "IDAT")},
        {"xcsn0g01 (pixel data checksum wrong)", fileOf(chunksOf(grey1), "IDAT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder / "broken.png", c.content);
        zt_Image full = marker();
        EXPECT_FALSE(full.readPicture(path("broken.png")));
        expectMarker(full);
        zt_Image basic;
        EXPECT_FALSE(basic.readPNG(path("broken.png")));
    }
}

// Each of libpng's crashers claims a gigabyte for a text, calibration or palette chunk in 57
// bytes; the readers skip those chunks unread (bench_ImageBench measures the refusal).
TEST_F(PictureReader, LibpngsHugeChunkCrashersAreRefused) {
    ZT_NEED_CORPUS(fs::exists(CORPUS / "crashers"),
                   "no crashers: libpng's source release was not found beside the project");
    for (const char* chunk : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT"}) {
        const fs::path file = CORPUS / "crashers" / ("huge_" + std::string(chunk) + "_chunk.png");
        SCOPED_TRACE(file.string());
        ASSERT_EQ(fs::file_size(file), 57u);
        for (int reader : {IMAGE_READER_BASIC, IMAGE_READER_FULL}) {
            zt_Image image = marker();
            image.setReader(reader);
            EXPECT_FALSE(image.readPNG(file.string()));
            EXPECT_FALSE(image.readPicture(file.string()));
            expectMarker(image);
        }
    }
    EXPECT_TRUE(pendingReports().empty());
}

// The chunks the readers skip are still there in ordinary files, some of them large: a picture
// with a 2 MiB text chunk and a profile reads as one without.
TEST_F(PictureReader, LargeAncillaryChunksAreSkipped) {
    zt_fixture::PngPicture picture = zt_fixture::rgbaPicture(5, 4, [](int x, int y) {
        return zt_fixture::Rgba{uint8_t(x * 40), uint8_t(y * 50), 7, 200};
    });
    std::vector<Chunk> chunks = chunksOf(zt_fixture::encodePng(picture));
    Bytes text(2 << 20, 'a');
    text[7] = 0; // keyword "aaaaaaa", then the text
    chunks.insert(chunks.begin() + 1, Chunk{"tEXt", text});
    chunks.insert(chunks.begin() + 1,
                  Chunk{"iCCP", Bytes{'p', 0, 0, 0x78, 0x9c, 3, 0, 0, 0, 0, 1}});
    writeBytes(folder / "texts.png", fileOf(chunks));
    for (int reader : {IMAGE_READER_BASIC, IMAGE_READER_FULL}) {
        zt_Image image;
        image.setReader(reader);
        ASSERT_TRUE(image.readPNG(path("texts.png")));
        EXPECT_EQ(image.getR(4, 3), 160);
        EXPECT_EQ(image.getA(4, 3), 200);
    }
}

// ---- BMP: what the runs leave out, codings refused, hostile runs --------------------------

namespace {

using zt_fixture::BmpPicture;

BmpPicture runLengthPicture(int bits, int width, int height) {
    const uint32_t levels = 1u << bits;
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < levels; ++i)
        palette.push_back(i * 15 << 16 | (255 - i) << 8 | 9);
    return BmpPicture{width,
                      height,
                      bits,
                      bits == 8 ? zt_fixture::BMP_CODING_RLE8 : zt_fixture::BMP_CODING_RLE4,
                      zt_fixture::BMP_INFO_HEADER,
                      {},
                      palette,
                      [levels](int x, int y) { return uint32_t(x / 3 + y) % levels; }};
}

} // namespace

TEST_F(PictureReader, RunLengthBmpLeavesSkippedPixelsTransparent) {
    for (int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        const BmpPicture picture = runLengthPicture(bits, 20, 6);
        // A hole in the middle of row 4 (a move), rows 3 and 5 ended early, the top row left to
        // the end marker.
        const auto skip = [](int x, int y) {
            return y == 0 || (y == 4 && x >= 5 && x < 12) || ((y == 3 || y == 5) && x >= 15);
        };
        writeBytes(folder / "holes.bmp", zt_fixture::encodeBmp(picture, skip));
        zt_Image image;
        ASSERT_TRUE(image.readPicture(path("holes.bmp")));
        ASSERT_EQ(image.getWidth(), 20);
        ASSERT_EQ(image.getHeight(), 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const uint32_t index = picture.raw(x, y);
                const bool shown = !skip(x, y);
                EXPECT_EQ(image.getR(x, y), shown ? int(index * 15) : 0);
                EXPECT_EQ(image.getG(x, y), shown ? int(255 - index) : 0);
                EXPECT_EQ(image.getA(x, y), shown ? 255 : 0);
            }
    }
}

TEST_F(PictureReader, BmpCodingsItDoesNotKnowAreReportedAndTheBasicReaderRefusesRuns) {
    const BmpPicture rle = runLengthPicture(8, 9, 4);
    writeBytes(folder / "rle8.bmp", zt_fixture::encodeBmp(rle));
    zt_Image basic = marker();
    EXPECT_FALSE(basic.readBMP(path("rle8.bmp")));
    expectMarker(basic);
    EXPECT_TRUE(pendingReports().empty());

    const Bytes plain = zt_fixture::encodeBmp(
        BmpPicture{4, 4, 24, zt_fixture::BMP_CODING_RGB, 40, {}, {}, [](int, int) { return 0u; }});
    BmpPicture os2 = runLengthPicture(8, 9, 4);
    os2.infoSize = zt_fixture::BMP_OS2_HEADER;
    os2.compression = zt_fixture::BMP_CODING_RGB;
    const Bytes os2Plain = zt_fixture::encodeBmp(os2);
    const auto coding = [](Bytes file, uint32_t value) {
        file[30] = static_cast<unsigned char>(value);
        return file;
    };
    const struct {
        const char* name;
        Bytes content;
    } cases[] = {
        {"embedded JPEG", coding(plain, 4)},
        {"embedded PNG", coding(plain, 5)},
        {"OS/2 Huffman", coding(os2Plain, 3)},
        {"OS/2 24-bit runs", coding(os2Plain, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder / "coded.bmp", c.content);
        zt_Image image = marker();
        EXPECT_FALSE(image.readPicture(path("coded.bmp")));
        expectMarker(image);
        expectOneReport("readPicture", 4);
    }
}

// Runs cost two bytes for up to 255 pixels, and a move none: the reader stops at the picture's
// top row, cuts runs at a row's end and reads no more bytes than any coding of the picture
// needs, so that a hostile file costs what a legitimate one of its size does.
TEST_F(PictureReader, HostileRunLengthBmpsStayBounded) {
    BmpPicture picture = runLengthPicture(8, 64, 64);
    const Bytes valid = zt_fixture::encodeBmp(picture);
    const uint32_t offset = uint32_t(valid[10]) | uint32_t(valid[11]) << 8;
    const Bytes head(valid.begin(), valid.begin() + offset);
    const auto withData = [&](const Bytes& data) {
        Bytes file = head;
        file.insert(file.end(), data.begin(), data.end());
        return file;
    };
    Bytes endlessRuns; // runs of 255 past the first row's end, never ended: 4 MiB of them
    for (int i = 0; i < (2 << 20); ++i)
        endlessRuns.insert(endlessRuns.end(), {255, 1});
    Bytes farMove = {0, 2, 255, 255, 5, 1, 0, 1};
    Bytes cutLiteral = {0, 40, 1, 2, 3};
    const struct {
        const char* name;
        Bytes content;
        bool read;
    } cases[] = {
        {"cut inside the data", Bytes(valid.begin(), valid.end() - 20), false},
        {"cut inside a literal", withData(cutLiteral), false},
        {"no data at all", head, false},
        {"runs past the row's end, unended", withData(endlessRuns), false},
        {"a move past the top row", withData(farMove), true},
        {"only the end marker", withData(Bytes{0, 1}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder / "runs.bmp", c.content);
        zt_Image image = marker();
        EXPECT_EQ(image.readPicture(path("runs.bmp")), c.read);
        if (c.read) {
            EXPECT_EQ(image.getA(63, 0), 0);
        } else {
            expectMarker(image);
        }
    }
    // Runs are coded bottom-up only.
    picture.height = -64;
    writeBytes(folder / "top_down.bmp", zt_fixture::encodeBmp(picture));
    zt_Image image = marker();
    EXPECT_FALSE(image.readPicture(path("top_down.bmp")));
    EXPECT_TRUE(pendingReports().empty());
}

// ---- choosing the reader ------------------------------------------------------------------

TEST_F(PictureReader, TheProcessOrTheImageChoosesTheReaderOfReadPngAndReadBmp) {
    // A palette PNG whose first entry is transparent, as a sprite's background is.
    zt_fixture::PngPicture coin = zt_fixture::samplePicture(
        4, 2, zt_fixture::PNG_TYPE_PALETTE, 2, [](int x, int) { return std::vector<int>{x % 2}; });
    coin.palette = {{0, 0, 0}, {250, 200, 20}};
    coin.transparency = {0};
    ASSERT_TRUE(zt_fixture::writePng(path("coin.png"), coin));
    writeBytes(folder / "coin.bmp", zt_fixture::encodeBmp(runLengthPicture(4, 8, 2)));

    EXPECT_EQ(zt_Image::getDefaultReader(), IMAGE_READER_BASIC);
    zt_Image image;
    EXPECT_EQ(image.getReader(), IMAGE_READER_BASIC);
    EXPECT_FALSE(image.readPNG(path("coin.png"))); // 2-bit palette: not a classic layout
    EXPECT_FALSE(image.readBMP(path("coin.bmp")));

    zt_Image::setDefaultReader(IMAGE_READER_FULL);
    EXPECT_EQ(image.getReader(), IMAGE_READER_FULL);
    ASSERT_TRUE(image.readPNG(path("coin.png")));
    EXPECT_EQ(image.getA(0, 0), 0);
    EXPECT_EQ(image.getR(1, 1), 250);
    EXPECT_EQ(image.getA(1, 1), 255);
    EXPECT_TRUE(image.readBMP(path("coin.bmp")));

    // An image's own choice wins over the process's, both ways, until it follows again.
    zt_Image basic;
    basic.setReader(IMAGE_READER_BASIC);
    EXPECT_FALSE(basic.readPNG(path("coin.png")));
    zt_Image::setDefaultReader(IMAGE_READER_BASIC);
    zt_Image full;
    full.setReader(IMAGE_READER_FULL);
    EXPECT_TRUE(full.readPNG(path("coin.png")));
    full.setReader(IMAGE_READER_DEFAULT);
    EXPECT_EQ(full.getReader(), IMAGE_READER_BASIC);
    // Values it does not know choose the basic reader.
    zt_Image::setDefaultReader(7);
    EXPECT_EQ(zt_Image::getDefaultReader(), IMAGE_READER_BASIC);
    full.setReader(7);
    EXPECT_EQ(full.getReader(), IMAGE_READER_BASIC);
}

TEST_F(PictureReader, FormatIsToldByTheFirstBytesNotTheName) {
    writeBytes(folder / "picture.dat",
               zt_fixture::encodePng(zt_fixture::rgbaPicture(3, 3, [](int, int) {
                   return zt_fixture::Rgba{1, 2, 3, 4};
               })));
    writeBytes(folder / "text.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    writeBytes(folder / "empty.png", Bytes{});
    writeBytes(folder / "short.bmp", Bytes{'B'});
    zt_Image image;
    ASSERT_TRUE(image.readPicture(path("picture.dat")));
    EXPECT_EQ(image.getA(2, 2), 4);
    for (const char* name : {"text.png", "empty.png", "short.bmp", "missing.png"}) {
        SCOPED_TRACE(name);
        zt_Image kept = marker();
        EXPECT_FALSE(kept.readPicture(path(name)));
        expectMarker(kept);
    }
    // Only the file that is not there is reported, as one that cannot be opened.
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().code, 5);
    EXPECT_EQ(pendingReports().front().file, path("missing.png"));
    clearReports();
}
