// Unusual and hostile Ogg Vorbis files, opened by the Ogg buffer and by the stream alike: each
// either plays right or is refused with its report, in bounded time and memory.
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include "OggEncoder.h"
#include "support/AudioFixtures.h"
#include <zt/base/ErrorService.h>

#include "support/HostShell.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace zt_audio_test;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes tone(int channels, int rate, double seconds, float level = 0.3f, int serial = 1) {
    return zt_encodeOggVorbis(
        channels, rate, std::lround(seconds * rate),
        [&](int c, long f) {
            return level * static_cast<float>(std::sin(2 * M_PI * (440.0 + 110.0 * c) * f / rate));
        },
        0.4f, serial);
}

Bytes joined(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Offset of a page's body.
size_t bodyStart(const Bytes& page) {
    return 27 + static_cast<size_t>(page[26]);
}

// The file with its first page's identification header changed by `change(body)`.
Bytes withIdentification(const Bytes& file, const std::function<void(uint8_t*)>& change) {
    std::vector<Bytes> pages = zt_oggPages(file);
    change(pages[0].data() + bodyStart(pages[0]));
    zt_setOggChecksum(pages[0]);
    return joined(pages);
}

Bytes withRate(const Bytes& file, uint32_t rate) {
    return withIdentification(file, [rate](uint8_t* body) {
        for (int i = 0; i < 4; ++i)
            body[12 + i] = static_cast<uint8_t>(rate >> (8 * i));
    });
}

// Only the pages that hold headers (granule position 0).
Bytes headersOnly(const Bytes& file) {
    Bytes out;
    for (const Bytes& page : zt_oggPages(file)) {
        uint64_t granule = 0;
        for (int i = 0; i < 8; ++i)
            granule |= uint64_t(page[6 + static_cast<size_t>(i)]) << (8 * i);
        if (granule == 0) out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

// `count` copies of `link` chained, each with a serial number of its own.
Bytes chained(const Bytes& link, int count) {
    const std::vector<Bytes> pages = zt_oggPages(link);
    Bytes out;
    for (int i = 0; i < count; ++i)
        for (Bytes page : pages) {
            zt_setOggSerial(page, 1000u + static_cast<uint32_t>(i));
            out.insert(out.end(), page.begin(), page.end());
        }
    return out;
}

#ifndef _WIN32
// Bytes of address space the process has mapped now; AddressSanitizer's shadow makes a limit on
// it meaningless, so sanitized builds do without, and Windows has no limit a process can set on
// itself.
[[maybe_unused]] size_t mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
#endif

enum class Kind { BUFFER, STREAM };

class OggFiles : public AudioFileTest {
protected:
    OggFiles() : AudioFileTest("oggfiles") {}
    // Opens `path` as `kind`, expecting a refusal with exactly this report and nothing opened.
    void expectRefused(Kind kind, const std::string& path, int code, const std::string& message) {
        clearReports();
        const char* className = kind == Kind::BUFFER ? "zt_AudioOggBuffer" : "zt_AudioStream";
        SCOPED_TRACE(className);
        if (kind == Kind::BUFFER) {
            zt_AudioOggBuffer buffer;
            EXPECT_FALSE(buffer.open(path));
            EXPECT_EQ(buffer.getBlockCount(), 0);
            EXPECT_EQ(buffer.getFrequency(), 0);
        } else {
            zt_AudioStream stream;
            EXPECT_FALSE(stream.open(path));
            EXPECT_FALSE(stream.isOpened());
            EXPECT_FALSE(stream.play());
        }
        ASSERT_EQ(pendingReports().size(), 1u);
        const zt_Report& report = pendingReports().front();
        EXPECT_EQ(report.className, className);
        EXPECT_EQ(report.methodName, "open");
        EXPECT_EQ(report.code, code);
        EXPECT_EQ(report.message, message);
    }
};

} // namespace

TEST_F(OggFiles, ShapesThatWouldPlayWrongOrNotAtAllAreRefused) {
    const Bytes stereo = tone(2, 44100, 0.5);
    std::filesystem::create_directories(folder + "/folder.ogg");
    struct Case {
        const char* name;
        std::string path;
        int code;
        const char* message;
    };
    std::vector<Case> cases = {
        {"six channels", put("six.ogg", tone(6, 22050, 0.3)), 3, "Channel Count Error"},
        {"three channels", put("three.ogg", tone(3, 22050, 0.3)), 3, "Channel Count Error"},
        {"rate 2^31", put("rate31.ogg", withRate(stereo, 0x80000000u)), 4, "Sample Rate Error"},
        {"rate 2^32 - 1", put("rate32.ogg", withRate(stereo, 0xFFFFFFFFu)), 4, "Sample Rate Error"},
        {"rate too low to play at its speed", put("rate999.ogg", withRate(stereo, 999)), 4,
         "Sample Rate Error"},
        {"rate too high to play at its speed", put("rate384001.ogg", withRate(stereo, 384001)), 4,
         "Sample Rate Error"},
        {"second link at a quarter of the rate",
         put("rates.ogg", joined({stereo, tone(2, 11025, 0.5, 0.3f, 2)})), 5,
         "Format Change Error"},
        {"second link with one channel",
         put("mono.ogg", joined({stereo, tone(1, 44100, 0.5, 0.3f, 2)})), 5, "Format Change Error"},
        {"second link not Vorbis",
         put("other.ogg",
             joined({stereo, withIdentification(tone(2, 44100, 0.5, 0.3f, 2),
                                                [](uint8_t* body) { body[6] = 'z'; })})),
         5, "Format Change Error"},
        {"headers and no audio", put("headers.ogg", headersOnly(stereo)), 6, "No Audio Error"},
        {"not Ogg", put("text.ogg", Bytes(300, 'x')), 1, "Not Vorbis Error"},
        {"a missing file", folder + "/missing.ogg", 1, "Undefined Error"},
        {"a folder", folder + "/folder.ogg", 1, "Undefined Error"},
    };
    if (zt_test::haveNamedPipes()) {
        cases.push_back({"a named pipe", folder + "/pipe.ogg", 1, "Undefined Error"});
        ASSERT_TRUE(zt_test::makeNamedPipe(cases.back().path));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(Kind::BUFFER, c.path, c.code, c.message);
        expectRefused(Kind::STREAM, c.path, c.code, c.message);
    }
    // The same stereo file opens when nothing was changed in it.
    zt_AudioStream stream;
    EXPECT_TRUE(stream.open(put("stereo.ogg", stereo)));
}

// An interrupted download or a sparse file leaves a long tail that is not Ogg after the music;
// the Ogg data ends at the last page before it, and a damaged page inside the data is skipped.
TEST_F(OggFiles, TailThatIsNotOggIsLeftOutAndDamageInsideIsPassedOver) {
    // Noise codes into many pages.
    std::mt19937 noise(3);
    const Bytes music = zt_encodeOggVorbis(2, 44100, 44100 * 3, [&](int, long) {
        return static_cast<float>(noise() % 2001) / 4000.0f - 0.25f;
    });
    zt_AudioOggBuffer reference;
    ASSERT_TRUE(reference.open(put("music.ogg", music)));
    const int blocks = reference.getBlockCount();

    std::mt19937 random(7);
    Bytes junk(1 << 20);
    for (uint8_t& b : junk)
        b = static_cast<uint8_t>(random());
    const std::string withJunk = put("junk.ogg", joined({music, junk}));
    const std::string sparse64 = put("sparse64.ogg", music);
    std::filesystem::resize_file(sparse64, music.size() + (size_t(64) << 20));
    const std::string sparse2g = put("sparse2g.ogg", music);
    std::filesystem::resize_file(sparse2g, music.size() + (size_t(2) << 30));
    for (const std::string& path : {withJunk, sparse64, sparse2g}) {
        SCOPED_TRACE(path);
        zt_AudioOggBuffer buffer;
        ASSERT_TRUE(buffer.open(path));
        ASSERT_EQ(buffer.getBlockCount(), blocks);
        for (int i = 0; i < blocks; ++i)
            EXPECT_EQ(buffer.getBlockSize(i), reference.getBlockSize(i));
        zt_AudioStream stream;
        ASSERT_TRUE(stream.open(path));
        EXPECT_EQ(stream.getReadyBlocks(), zt_AudioStream::AUDIO_STREAM_READY_BLOCKS);
        EXPECT_TRUE(stream.play());
    }
    EXPECT_TRUE(pendingReports().empty());
}

namespace {

// Everything libvorbisfile decodes of a file, passing over its gaps as a player would.
Bytes referenceDecode(const std::string& path) {
    Bytes pcm;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return pcm;
    char block[4096];
    int link = 0;
    for (long got; (got = ov_read(&file, block, sizeof block, 0, 2, 1, &link)) != 0;)
        if (got > 0) pcm.insert(pcm.end(), block, block + got);
    ov_clear(&file);
    return pcm;
}

Bytes pcmOf(const zt_AudioOggBuffer& buffer) {
    Bytes pcm;
    for (int i = 0; i < buffer.getBlockCount(); ++i)
        pcm.insert(pcm.end(), buffer.getBlockData(i),
                   buffer.getBlockData(i) + buffer.getBlockSize(i));
    return pcm;
}

int64_t granuleOf(const Bytes& page) {
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = granule << 8 | page[6 + static_cast<size_t>(i)];
    return static_cast<int64_t>(granule);
}

} // namespace

// A damaged page inside the data: the buffer and the stream both pass over it, keep what
// decodes on both sides of it as a reference decoder does, and report it once.
TEST_F(OggFiles, DamagedPageIsPassedOverAndReportedByBufferAndStreamAlike) {
    std::mt19937 noise(3);
    const Bytes music = zt_encodeOggVorbis(2, 44100, 44100 * 4, [&](int, long) {
        return static_cast<float>(noise() % 2001) / 4000.0f - 0.25f;
    });
    std::vector<Bytes> pages = zt_oggPages(music);
    // The page whose audio starts 2.5 s in; its checksum no longer matches.
    size_t middle = 3;
    while (middle + 1 < pages.size() && granuleOf(pages[middle]) < 44100 * 5 / 2)
        ++middle;
    ++middle;
    ASSERT_LT(middle + 2, pages.size());
    pages[middle][pages[middle].size() - 10] ^= 0x55;
    const std::string path = put("damaged.ogg", joined(pages));
    const Bytes reference = referenceDecode(path);

    zt_AudioOggBuffer buffer;
    ASSERT_TRUE(buffer.open(path));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].className, "zt_AudioOggBuffer");
    EXPECT_EQ(pendingReports()[0].methodName, "open");
    EXPECT_EQ(pendingReports()[0].code, 8);
    EXPECT_EQ(pendingReports()[0].message, "Damaged Data Error");
    EXPECT_EQ(pendingReports()[0].file, path);
    const Bytes kept = pcmOf(buffer);
    EXPECT_GT(kept.size(), 4u * 44100 * 3);
    EXPECT_TRUE(kept == reference)
        << kept.size() << " bytes kept, " << reference.size() << " decoded by libvorbisfile";
    clearReports();

    // The stream meets the gap in the music its seek decodes, and plays on past it.
    zt_AudioStream stream;
    ASSERT_TRUE(stream.open(path));
    EXPECT_TRUE(pendingReports().empty());
    stream.seek(2.3);
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].className, "zt_AudioStream");
    EXPECT_EQ(pendingReports()[0].methodName, "seek");
    EXPECT_EQ(pendingReports()[0].code, 8);
    EXPECT_EQ(pendingReports()[0].message, "Damaged Data Error");
    // Found while playing, long after the open, the damage still names its file.
    EXPECT_EQ(pendingReports()[0].file, path);
    const auto start = std::chrono::steady_clock::now();
    while (secondsSince(start) < 0.6) {
        EXPECT_TRUE(stream.play());
        sleepSeconds(0.005);
    }
    EXPECT_GT(stream.tell(), 2.7);
    // Once an open: passing the gap again says nothing more.
    stream.seek(2.3);
    EXPECT_TRUE(stream.play());
    EXPECT_EQ(pendingReports().size(), 1u);
    clearReports();

    // An early page damaged: the stream passes over it while it decodes its first blocks.
    pages = zt_oggPages(music);
    pages[3][pages[3].size() - 10] ^= 0x55;
    zt_AudioStream early;
    ASSERT_TRUE(early.open(put("early.ogg", joined(pages))));
    EXPECT_EQ(early.getReadyBlocks(), zt_AudioStream::AUDIO_STREAM_READY_BLOCKS);
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].methodName, "open");
}

TEST_F(OggFiles, ChainedLinksOfOneFormatPlayOneAfterAnother) {
    const std::vector<Bytes> links = {tone(2, 22050, 0.3, 0.5f, 11), tone(2, 22050, 0.2, 0.2f, 12),
                                      tone(2, 22050, 0.4, 0.4f, 13)};
    long expected = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        zt_AudioOggBuffer one;
        ASSERT_TRUE(one.open(put("link" + std::to_string(i) + ".ogg", links[i])));
        for (int b = 0; b < one.getBlockCount(); ++b)
            expected += one.getBlockSize(b);
    }
    const std::string path = put("chain.ogg", joined(links));
    zt_AudioOggBuffer buffer;
    ASSERT_TRUE(buffer.open(path));
    long total = 0;
    for (int i = 0; i < buffer.getBlockCount(); ++i) {
        // Each block starts where the frames before it end, across the links.
        EXPECT_NEAR(buffer.getBlockTime(i), total / (4.0 * 22050), 1e-9) << "block " << i;
        total += buffer.getBlockSize(i);
    }
    EXPECT_EQ(total, expected);
    EXPECT_NEAR(total / (4.0 * 22050), 0.9, 0.01);

    // The stream plays through all three links and then ends.
    zt_AudioStream stream;
    ASSERT_TRUE(stream.open(path));
    const auto start = std::chrono::steady_clock::now();
    while (stream.play() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double played =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(played, 0.9, 0.2);
    EXPECT_TRUE(pendingReports().empty());
}

// libvorbisfile holds some 60 KB of set-up for every link of a file it opens whole; read a link
// at a time, thousands of links take no more memory than one, and the buffer's ceiling counts
// the time their set-up takes.
TEST_F(OggFiles, ThousandsOfTinyLinksStayWithinBoundedMemory) {
    const Bytes link = tone(2, 44100, 0.002);
    long linkBytes = 0;
    {
        zt_AudioOggBuffer one;
        ASSERT_TRUE(one.open(put("link.ogg", link)));
        for (int i = 0; i < one.getBlockCount(); ++i)
            linkBytes += one.getBlockSize(i);
    }
    const std::string many = put("many.ogg", chained(link, 3000));
    const std::string few = put("few.ogg", chained(link, 400));
    // The device is open before the limit, as its mixing thread takes address space of its own.
    zt_AudioStream stream;
    zt_AudioOggBuffer fewBuffer;
    zt_AudioOggBuffer manyBuffer;
#if !defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    rlimit tight = limit;
    tight.rlim_cur = mappedBytes() + (size_t(160) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
#endif
    const bool streamOpened = stream.open(many);
    for (int i = 0; i < 20; ++i)
        stream.play();
    const bool fewOpened = fewBuffer.open(few);
    const bool manyOpened = manyBuffer.open(many);
#if !defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
    setrlimit(RLIMIT_AS, &limit);
#endif
    EXPECT_TRUE(streamOpened);
    EXPECT_TRUE(fewOpened);
    long total = 0;
    for (int i = 0; i < fewBuffer.getBlockCount(); ++i)
        total += fewBuffer.getBlockSize(i);
    EXPECT_EQ(total, 400 * linkBytes);
    // 3000 links count for 96000 blocks of the 65536 the default ceiling allows.
    EXPECT_FALSE(manyOpened);
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().message, "Too Long Error");
}

TEST_F(OggFiles, MoreLinksThanTheTableHoldsAreRefused) {
    // The smallest links the scan counts: an identification page and one page after it.
    const std::vector<Bytes> pages = zt_oggPages(tone(1, 8000, 0.01));
    const Bytes& first = pages.front();
    Bytes second = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,
                    0,   0,   0,   1,   0, 0, 0, 0, 0, 0, 0, 1, 1, 0x05};
    Bytes file;
    for (uint32_t i = 0; i <= 65536; ++i)
        for (Bytes page : {first, second}) {
            zt_setOggSerial(page, 5000 + i);
            file.insert(file.end(), page.begin(), page.end());
        }
    const std::string path = put("table.ogg", file);
    expectRefused(Kind::BUFFER, path, 7, "Too Many Links Error");
    expectRefused(Kind::STREAM, path, 7, "Too Many Links Error");
}

// libvorbis 1.3.7 leaves a link's code books half built when setting up its decoder fails, and
// asked to decode again it divides by zero; such a link is given up at its first failure.
TEST_F(OggFiles, LinkWhoseDecoderCannotBeSetUpIsNeverDecoded) {
    std::vector<Bytes> pages = zt_oggPages(zt_encodeOggVorbis(
        1, 8000, 600, [](int, long f) { return 0.4f * static_cast<float>(std::sin(f * 0.05)); },
        0.0f, 1));
    ASSERT_GE(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 58u);
    // One byte of the set-up header, found by the fuzzer: the header still reads, the decoder
    // cannot be set up from it.
    ASSERT_EQ(pages[1][386], 0x53);
    pages[1][386] = 0x26;
    zt_setOggChecksum(pages[1]);
    const std::string path = put("halfbuilt.ogg", joined(pages));
    expectRefused(Kind::BUFFER, path, 6, "No Audio Error");
    expectRefused(Kind::STREAM, path, 6, "No Audio Error");
}
