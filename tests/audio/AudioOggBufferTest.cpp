/*
 * Checks how sound buffers turn WAV and Ogg Vorbis files into a table of timed PCM blocks of at
 * most 4096 bytes, and how those blocks are queued, sought, looped and played. Test files are
 * generated in a scratch folder and opened, and the block table or the list of pending error
 * reports is compared with values worked out by hand. Playback tests record the output to a file
 * and measure its loudness in 10 ms windows, or its samples. They move to a fresh process and
 * choose the output before their first buffer exists. In their loops play() is also the poll that
 * keeps a sound going, so it is called about every 5 ms.
 */
#include <zt/audio/AudioOggBuffer.h>

#include "OggEncoder.h"
#include "support/AudioFixtures.h"
#include "support/FreshProcess.h"
#include "support/HostShell.h"
#include <zt/base/ErrorService.h>

#include <AL/al.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace zt_audio_test;

namespace {

// Test data is a fixed pattern, so a run can be repeated exactly. The cast keeps the low eight
// bits: index 36 gives 252 and index 37 gives 259, stored as 3. As 7 is odd, the pattern passes
// through 256 different values before it repeats.
std::vector<uint8_t> bytesOf(size_t count) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    return data;
}

// Joins the parts in the order given, with nothing put between them. The order matters to the
// tests: one case places the data chunk before fmt to show that the header walk accepts it.
std::vector<uint8_t> chunks(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A sizeField other than -1 is written in place of the body's real length, so a header can claim
// more bytes than follow. The type is long long because claims such as 0xFFFFFFF0 do not fit a
// signed 32-bit integer.
std::vector<uint8_t> chunk(const char* tag, const std::vector<uint8_t>& body,
                           long long sizeField = -1) {
    std::vector<uint8_t> out;
    appendChunk(out, tag, body, sizeField);
    return out;
}

// One file and what opening it must give. When opens is false, format, frequency and both lists
// stay at zero or empty, since the loop then checks just that the buffer holds nothing. sizes and
// times run in parallel, one entry per block: bytes, and start in seconds.
struct WavCase {
    const char* name;
    std::vector<uint8_t> file;
    bool opens;
    int format;
    int frequency;
    std::vector<int> sizes;
    std::vector<double> times;
    // The report, 0 for none: a rate is refused by the header walk (method "open"), the rest by
    // ReadBuffer.
    int reportCode;
    // Compared with the report only when reportCode is not 0; an empty text therefore goes with
    // the cases that must leave no report.
    const char* reportMessage;
};

class AudioBufferFiles : public AudioFileTest {
protected:
    AudioBufferFiles() : AudioFileTest("buffer") {}
};

} // namespace

// Expected start times are the bytes before a block divided by the bytes per second. 16-bit stereo
// at 22050 Hz takes 88200 bytes a second, so block 1 starts at 4096 / 88200, about 0.046 s. The
// last block holds the rest: 20000 - 4 * 4096 = 3616 bytes.
TEST_F(AudioBufferFiles, WavHeaderWalkAndBlockTable) {
    const std::vector<uint8_t> fmtStereo16 = chunk("fmt ", formatBody(1, 2, 22050, 16));
    // Overwrites bytes 4 to 7 of the fmt body, where WAV keeps the sample rate in little-endian
    // order. The other fields stay as formatBody made them for 8000 Hz, so the cases differ in
    // nothing but the rate. Taking uint32_t lets a rate of 2^31 through without a sign.
    const auto withRate = [](uint32_t rate) {
        std::vector<uint8_t> format = formatBody(1, 1, 8000, 16);
        for (size_t i = 0; i < 4; ++i)
            format[4 + i] = static_cast<uint8_t>(rate >> (8 * i));
        return riffFile(chunks({chunk("fmt ", format), chunk("data", bytesOf(64))}));
    };
    // Empty chunks without end: the walk gives up after a bounded number of them.
    std::vector<uint8_t> endlessChunks = riffFile(chunks({fmtStereo16}));
    // Each group of eight zero bytes reads as a chunk header with a blank tag and size 0, so this
    // adds 2000 chunks that hold nothing and no data chunk at all. The file must be refused
    // without a report.
    endlessChunks.resize(endlessChunks.size() + 2000 * 8, 0);
    // Cutting to whole frames drops the odd bytes at the end: 8190 bytes of 16-bit stereo hold
    // 2047 frames of 4 bytes, or 8188 bytes, which split into 4096 and 4092. Refused formats leave
    // no report, while a bad rate, a short read and an oversized chunk leave one each.
    const std::vector<WavCase> cases = {
        {"16-bit stereo, 20000 bytes", pcmWav(2, 22050, 16, bytesOf(20000)), true, AL_FORMAT_STEREO16, 22050,
         {4096, 4096, 4096, 4096, 3616},
         {0.0, 4096.0 / 88200, 2 * 4096.0 / 88200, 3 * 4096.0 / 88200, 4 * 4096.0 / 88200}, 0, ""},
        {"8-bit mono", pcmWav(1, 8000, 8, bytesOf(5000)), true, AL_FORMAT_MONO8, 8000, {4096, 904}, {0.0, 0.512},
         0, ""},
        {"16-bit mono", pcmWav(1, 11025, 16, bytesOf(8192)), true, AL_FORMAT_MONO16, 11025, {4096, 4096},
         {0.0, 4096.0 / 22050}, 0, ""},
        {"8-bit stereo, 4097 bytes: cut to whole frames", pcmWav(2, 11025, 8, bytesOf(4097)), true, AL_FORMAT_STEREO8,
         11025, {4096}, {0.0}, 0, ""},
        {"16-bit mono, 4097 bytes: cut to whole frames", pcmWav(1, 11025, 16, bytesOf(4097)), true, AL_FORMAT_MONO16,
         11025, {4096}, {0.0}, 0, ""},
        {"16-bit stereo, 4099 bytes: cut to whole frames", pcmWav(2, 11025, 16, bytesOf(4099)), true,
         AL_FORMAT_STEREO16, 11025, {4096}, {0.0}, 0, ""},
        {"16-bit stereo, 8190 bytes: the last block ends on a frame", pcmWav(2, 11025, 16, bytesOf(8190)), true,
         AL_FORMAT_STEREO16, 11025, {4096, 4092}, {0.0, 4096.0 / 44100}, 0, ""},
        {"LIST chunk of odd size between fmt and data",
         riffFile(chunks({fmtStereo16, chunk("LIST", bytesOf(7)), chunk("data", bytesOf(4096))})), true,
         AL_FORMAT_STEREO16, 22050, {4096}, {0.0}, 0, ""},
        {"18-byte fmt chunk", riffFile(chunks({chunk("fmt ", formatBody(1, 1, 22050, 16, 2)), chunk("data", bytesOf(6000))})),
         true, AL_FORMAT_MONO16, 22050, {4096, 1904}, {0.0, 4096.0 / 44100}, 0, ""},
        {"odd chunk before fmt, data before fmt",
         riffFile(chunks({chunk("junk", bytesOf(3)), chunk("data", bytesOf(100)), fmtStereo16})), true,
         AL_FORMAT_STEREO16, 22050, {100}, {0.0}, 0, ""},
        {"lowest rate", withRate(1000), true, AL_FORMAT_MONO16, 1000, {64}, {0.0}, 0, ""},
        {"highest rate", withRate(384000), true, AL_FORMAT_MONO16, 384000, {64}, {0.0}, 0, ""},
        {"empty data chunk", pcmWav(2, 22050, 16, {}), true, AL_FORMAT_STEREO16, 22050, {}, {}, 0, ""},
        {"less than one frame", pcmWav(1, 8000, 16, bytesOf(1)), true, AL_FORMAT_MONO16, 8000, {}, {}, 0, ""},
        {"format tag 3", riffFile(chunks({chunk("fmt ", formatBody(3, 2, 22050, 32)), chunk("data", bytesOf(64))})),
         false, 0, 0, {}, {}, 0, ""},
        {"six channels", riffFile(chunks({chunk("fmt ", formatBody(1, 6, 22050, 16)), chunk("data", bytesOf(64))})),
         false, 0, 0, {}, {}, 0, ""},
        {"24 bits per sample", riffFile(chunks({chunk("fmt ", formatBody(1, 2, 22050, 24)), chunk("data", bytesOf(60))})),
         false, 0, 0, {}, {}, 0, ""},
        {"rate too low to play at its speed", withRate(999), false, 0, 0, {}, {}, 4, "Sample Rate Error"},
        {"rate too high to play at its speed", withRate(384001), false, 0, 0, {}, {}, 4, "Sample Rate Error"},
        {"rate 2^31", withRate(0x80000000u), false, 0, 0, {}, {}, 4, "Sample Rate Error"},
        {"file ends before data", riffFile(fmtStereo16), false, 0, 0, {}, {}, 0, ""},
        {"endless empty chunks", endlessChunks, false, 0, 0, {}, {}, 0, ""},
        {"not RIFF", std::vector<uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0, {}, {},
         0, ""},
        {"truncated data", [&] {
             auto file = riffFile(chunks({fmtStereo16, chunk("data", bytesOf(8000))}));
             // Takes 5000 of the 8000 data bytes away but leaves the size field alone, so reading
             // stops after 3000 bytes and ends in a read error rather than a shorter sound.
             file.resize(file.size() - 5000);
             return file;
         }(),
         false, 0, 0, {}, {}, 1, "Read Error"},
        {"size field beyond the file, within the ceiling",
         riffFile(chunks({fmtStereo16, chunk("data", bytesOf(100), 1 << 20)})), false, 0, 0, {}, {}, 1,
         "Read Error"},
        {"size field far beyond the ceiling", riffFile(chunks({fmtStereo16, chunk("data", bytesOf(100), 0xFFFFFFF0LL)})),
         false, 0, 0, {}, {}, 2, "Too Long Error"},
    };
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports gather in a list outside the buffer, so it is emptied here; otherwise the report
        // of an earlier case would upset the count of exactly one below.
        clearReports();
        zt_AudioWavBuffer wav;
        EXPECT_EQ(wav.open(put("case.wav", c.file)), c.opens);
        // Opening a file fills the block table but does not prepare playback, whether it succeeds
        // or not.
        EXPECT_FALSE(wav.isPrepared());
        if (c.reportCode != 0) {
            // The count is asserted before front() is used, as front() on an empty list is
            // undefined. A failed assertion leaves the whole test, so the cases after it do not
            // run.
            ASSERT_EQ(pendingReports().size(), 1u);
            const zt_Report& report = pendingReports().front();
            EXPECT_EQ(report.className, "zt_AudioWavBuffer");
            EXPECT_EQ(report.methodName, c.reportCode == 4 ? "open" : "ReadBuffer");
            EXPECT_EQ(report.code, c.reportCode);
            EXPECT_EQ(report.message, c.reportMessage);
        } else {
            EXPECT_TRUE(pendingReports().empty());
        }
        // A refused file leaves an empty table and frequency 0, not a half-filled buffer. The
        // remaining expectations describe an opened file, so they are skipped.
        if (!c.opens) {
            EXPECT_EQ(wav.getBlockCount(), 0);
            EXPECT_EQ(wav.getFrequency(), 0);
            continue;
        }
        EXPECT_EQ(wav.getFormat(), c.format);
        EXPECT_EQ(wav.getFrequency(), c.frequency);
        // Asserted rather than expected, because the loop below uses the block number as an index
        // into the case's own lists.
        ASSERT_EQ(wav.getBlockCount(), static_cast<int>(c.sizes.size()));
        for (int i = 0; i < wav.getBlockCount(); ++i) {
            EXPECT_EQ(wav.getBlockSize(i), c.sizes[static_cast<size_t>(i)]) << "block " << i;
            EXPECT_NEAR(wav.getBlockTime(i), c.times[static_cast<size_t>(i)], 1e-12)
                << "block " << i;
        }
    }
    zt_AudioWavBuffer missing;
    EXPECT_FALSE(missing.open(folder + "/no such file.wav"));
}

// WAV data shares the Ogg buffer's ceiling: a data chunk beyond it is refused before any of it
// is read, and below it storage follows the bytes that really arrive.
TEST_F(AudioBufferFiles, WavDataBeyondTheCeilingIsNeitherReadNorAllocated) {
    const std::vector<uint8_t> header =
        riffFile(chunks({chunk("fmt ", formatBody(1, 2, 44100, 16))}));
    // A sparse file of 3 GiB whose data chunk really holds 3 GiB less a few bytes.
    const uint32_t dataBytes = 0xC0000000u;
    std::vector<uint8_t> start = header;
    appendTag(start, "data");
    appendU32(start, dataBytes);
    const std::string huge = put("huge.wav", start);
    // Lengthening the file to match its size field makes the claim true. The refusal must then
    // come from the ceiling, by default 256 MiB against the 3 GiB here, and not from running into
    // the end of the file.
    std::filesystem::resize_file(huge, start.size() + dataBytes);
    zt_AudioWavBuffer wav;
    EXPECT_FALSE(wav.open(huge));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().code, 2);
    EXPECT_EQ(pendingReports().front().message, "Too Long Error");
    EXPECT_EQ(wav.getBlockCount(), 0);
    clearReports();

    // One block of PCM fits exactly; a byte less does not.
    const std::string block = put("block.wav", pcmWav(2, 44100, 16, bytesOf(4096)));
    // The ceiling is inclusive, and a new value takes effect at the next open() of the same
    // buffer: the same file passes at 4096 and fails at 4095.
    wav.setMaxPcmBytes(4096);
    EXPECT_TRUE(wav.open(block));
    wav.setMaxPcmBytes(4095);
    EXPECT_FALSE(wav.open(block));
    EXPECT_EQ(pendingReports().size(), 1u);
    clearReports();
}

// The address-space limit turns a wrong allocation into a failure that can be seen. Without it a
// request for 4 GB might succeed unnoticed, as untouched memory need not be backed by real pages.
TEST_F(AudioBufferFiles, OversizedDataSizeIsNotAllocated) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#elif defined(_WIN32)
    GTEST_SKIP() << "Linux only: Windows has no address-space limit a process can set on itself "
                    "(Wine does not enforce job memory limits), and without one a 4 GB request "
                    "may simply succeed; the size check is shared code";
#else
    // With the ceiling raised, a size field claiming 4 GB of a small file is read only as far
    // as the file goes: four gigabytes of address space are out of reach and not asked for.
    const std::string liar =
        put("liar.wav", riffFile(chunks({chunk("fmt ", formatBody(1, 2, 44100, 16)),
                                         chunk("data", bytesOf(4096), 0xFFFFFF00LL)})));
    zt_AudioWavBuffer wav;
    // 8 GiB lies above the claimed size of nearly 4 GiB, so the ceiling does not refuse the file
    // first and the reading itself is put to the test.
    wav.setMaxPcmBytes(size_t(8) << 30);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // Starts from the current limits and lowers just the soft one to 2 GiB. The hard limit stays
    // as it was, which is what allows the process to raise the soft limit again afterwards.
    rlimit tight = limit;
    tight.rlim_cur = 2ull << 30;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    bool opened = wav.open(liar);
    // The limit holds for the whole process, so it is put back before the result is examined. A
    // failed check then reports, and later tests run, with normal memory.
    setrlimit(RLIMIT_AS, &limit);
    EXPECT_FALSE(opened);
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports().front().message, "Read Error");
#endif
}

TEST_F(AudioBufferFiles, OggDecodesWholeFileIntoTimedBlocks) {
    const int rate = 44100;
    std::string stereo = folder + "/stereo.ogg";
    // The channel number picks the frequency, so left and right carry different tones. One second
    // at 44100 Hz gives 44100 frames, or 176400 bytes of PCM once decoded.
    ASSERT_TRUE(encodeOgg(stereo, 2, rate, rate, [](int c, long f) {
        return 0.5f * static_cast<float>(std::sin(f * (c ? 0.05 : 0.03)));
    }));
    zt_AudioOggBuffer ogg;
    ASSERT_TRUE(ogg.open(stereo));
    EXPECT_EQ(ogg.getFormat(), AL_FORMAT_STEREO16);
    EXPECT_EQ(ogg.getFrequency(), rate);
    long total = 0;
    for (int i = 0; i < ogg.getBlockCount(); ++i) {
        EXPECT_GT(ogg.getBlockSize(i), 0);
        EXPECT_LE(ogg.getBlockSize(i), 4096);
        // Each block starts where the bytes before it end: 4 bytes per stereo frame.
        EXPECT_NEAR(ogg.getBlockTime(i), total / (4.0 * rate), 1e-9) << "block " << i;
        // Added after the time check, so that total holds the bytes before the current block while
        // its start is compared.
        total += ogg.getBlockSize(i);
    }
    // The length must match to the frame: the encoder's padding at the end of the stream may not
    // show up as extra sound.
    EXPECT_EQ(total, 4L * rate);

    std::string mono = folder + "/mono.ogg";
    ASSERT_TRUE(encodeOgg(mono, 1, 22050, 2000, [](int, long f) {
        return 0.3f * static_cast<float>(std::sin(f * 0.1));
    }));
    // The buffer still holds the stereo file here. A second open() must replace its format, rate
    // and block table, leaving 2000 mono frames of 2 bytes each.
    ASSERT_TRUE(ogg.open(mono));
    EXPECT_EQ(ogg.getFormat(), AL_FORMAT_MONO16);
    EXPECT_EQ(ogg.getFrequency(), 22050);
    total = 0;
    for (int i = 0; i < ogg.getBlockCount(); ++i)
        total += ogg.getBlockSize(i);
    EXPECT_EQ(total, 2L * 2000);
}

// The file's first bytes pick its reader, so each buffer reads the other's files alike.
TEST_F(AudioBufferFiles, EachBufferReadsTheOthersFilesByTheirContent) {
    // The extensions are swapped on purpose: WAV content goes under an .ogg name, and Vorbis
    // content under a .wav name below. A reader chosen by extension would fail on both.
    const std::string wavPath = put("sample.ogg", pcmWav(1, 11025, 16, bytesOf(10000)));
    const std::string oggPath = folder + "/sample.wav";
    ASSERT_TRUE(encodeOgg(oggPath, 2, 22050, 5000, [](int, long f) {
        return 0.3f * static_cast<float>(std::sin(f * 0.02));
    }));
    zt_AudioWavBuffer wav;
    zt_AudioOggBuffer ogg;
    for (const std::string& path : {wavPath, oggPath}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(wav.open(path));
        ASSERT_TRUE(ogg.open(path));
        EXPECT_EQ(wav.getFormat(), ogg.getFormat());
        EXPECT_EQ(wav.getFrequency(), ogg.getFrequency());
        ASSERT_EQ(wav.getBlockCount(), ogg.getBlockCount());
        for (int i = 0; i < wav.getBlockCount(); ++i) {
            ASSERT_EQ(wav.getBlockSize(i), ogg.getBlockSize(i));
            // Sizes are asserted equal just before, so comparing the length of one block cannot
            // run past the end of the other.
            EXPECT_EQ(std::memcmp(wav.getBlockData(i), ogg.getBlockData(i),
                                  static_cast<size_t>(wav.getBlockSize(i))),
                      0);
        }
    }
    // The block before the first and the one after the last give a null pointer instead of memory
    // outside the table. The buffer still holds the last file of the loop at this point.
    EXPECT_EQ(wav.getBlockData(-1), nullptr);
    EXPECT_EQ(wav.getBlockData(wav.getBlockCount()), nullptr);
    EXPECT_TRUE(pendingReports().empty());
}

// Rewrites the granule position of the last Ogg page, the field from which a reader learns a
// stream's length. A decoder that reserved memory from that length would ask for terabytes, so the
// buffer has to go by what it really decodes.
TEST_F(AudioBufferFiles, OggWhoseLengthLiesDecodesOnlyWhatItHolds) {
    // The last page's granule position claims 2^40 frames (some 4 TB of PCM) for 3 s of audio.
    std::string path = folder + "/liar.ogg";
    const long frames = 3 * 44100;
    ASSERT_TRUE(encodeOgg(path, 2, 44100, frames, [](int, long f) {
        return 0.2f * static_cast<float>(std::sin(f * 0.07));
    }));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // libogg hands out its own memory to fill, and ogg_sync_wrote then tells it how many bytes
    // arrived. Pages can be taken out only after that second call.
    char* into = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), into);
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    std::vector<uint8_t> patched;
    ogg_page page;
    size_t lastHeader = 0;
    // Copies the pages one by one and notes where each header begins, so that lastHeader ends up
    // at the last page. The header and body point into libogg's memory, so they are copied before
    // ogg_sync_clear releases it.
    while (ogg_sync_pageout(&sync, &page) == 1) {
        lastHeader = patched.size();
        patched.insert(patched.end(), page.header, page.header + page.header_len);
        patched.insert(patched.end(), page.body, page.body + page.body_len);
    }
    ogg_sync_clear(&sync);
    ASSERT_GT(patched.size(), 27u);
    // The granule position fills bytes 6 to 13 of a page header, lowest byte first. For 2^40 the
    // sixth byte becomes 1 and the other seven 0.
    const uint64_t claimed = 1ull << 40;
    for (int i = 0; i < 8; ++i)
        patched[lastHeader + 6 + static_cast<size_t>(i)] = static_cast<uint8_t>(claimed >> (8 * i));
    ogg_page last{};
    last.header = patched.data() + lastHeader;
    // A page header has 27 fixed bytes followed by one byte for each segment, and byte 26 holds
    // the number of segments. The body starts right after and, this being the last page, runs to
    // the end of the data.
    last.header_len = 27 + patched[lastHeader + 26];
    last.body = patched.data() + lastHeader + static_cast<size_t>(last.header_len);
    last.body_len = static_cast<long>(patched.size() - lastHeader) - last.header_len;
    // The page checksum covers the granule position too. Left as it was, it would make libogg drop
    // the page as damaged, and the false length would never reach the decoder.
    ogg_page_checksum_set(&last);
    writeFile(path, patched);
    OggVorbis_File check;
    ASSERT_EQ(ov_fopen(path.c_str(), &check), 0);
    // Shows that the patch worked: vorbisfile itself believes the false length. Without this check
    // the test could pass on a file whose claim had no effect.
    EXPECT_GT(ov_pcm_total(&check, -1), static_cast<ogg_int64_t>(claimed / 2));
    ov_clear(&check);

    zt_AudioOggBuffer ogg;
    ASSERT_TRUE(ogg.open(path));
    long total = 0;
    for (int i = 0; i < ogg.getBlockCount(); ++i)
        total += ogg.getBlockSize(i);
    EXPECT_GE(total, 4L * frames);
    // With the true end gone from the last page, the padding after the sound is no longer trimmed,
    // so up to 4096 extra frames are allowed. That puts the total between 529200 and 545584 bytes.
    EXPECT_LE(total, 4L * (frames + 4096));
}

// Two ways to fail must stay apart: a file that is there but holds no Vorbis stream, and a file
// that cannot be found. One buffer is used for both, and the reports are kept in the order of the
// calls.
TEST_F(AudioBufferFiles, OggOpenErrorsAreReported) {
    zt_AudioOggBuffer ogg;
    EXPECT_FALSE(ogg.open(put("text.ogg", std::vector<uint8_t>(300, 'x'))));
    EXPECT_FALSE(ogg.open(folder + "/missing.ogg"));
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].className, "zt_AudioOggBuffer");
    EXPECT_EQ(pendingReports()[0].methodName, "open");
    EXPECT_EQ(pendingReports()[0].code, 1);
    EXPECT_EQ(pendingReports()[0].message, "Not Vorbis Error");
    EXPECT_EQ(pendingReports()[1].message, "Undefined Error");
    EXPECT_FALSE(ogg.isPrepared());
}

// Vorbis codes ten minutes of stereo silence in about 30 KB, so only a ceiling on the decoded
// PCM keeps a small hostile file from taking all memory.
TEST_F(AudioBufferFiles, OggDecodingBeyondTheCeilingIsRefusedAndKeepsNothing) {
    // Pins the default at 256 MiB as a number, so that a change of the constant shows up here and
    // not just in the sounds that stop loading.
    EXPECT_EQ(zt_AudioOggBuffer::AUDIO_DEFAULT_MAX_PCM_BYTES, 268435456u);
    const std::string path = folder + "/silence.ogg";
    ASSERT_TRUE(encodeOgg(path, 2, 22050, 22050, [](int, long) { return 0.0f; }));
    zt_AudioOggBuffer ogg;
    EXPECT_EQ(ogg.getMaxPcmBytes(), zt_AudioOggBuffer::AUDIO_DEFAULT_MAX_PCM_BYTES);
    ASSERT_TRUE(ogg.open(path));
    const int blocks = ogg.getBlockCount();
    ASSERT_GE(blocks, 22); // one second of 16-bit stereo is 88200 bytes

    // For Ogg data the ceiling counts a block as 4096 bytes even when it is not full. The 88200
    // bytes of this file do not divide evenly by 4096, yet 4096 * blocks is the lowest ceiling
    // that passes, and one byte less is refused.
    ogg.setMaxPcmBytes(size_t(4096) * blocks);
    ASSERT_TRUE(ogg.open(path));
    EXPECT_EQ(ogg.getBlockCount(), blocks);
    EXPECT_TRUE(pendingReports().empty());

    ogg.setMaxPcmBytes(size_t(4096) * blocks - 1);
    EXPECT_FALSE(ogg.open(path));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].className, "zt_AudioOggBuffer");
    EXPECT_EQ(pendingReports()[0].methodName, "open");
    EXPECT_EQ(pendingReports()[0].code, 2);
    EXPECT_EQ(pendingReports()[0].message, "Too Long Error");
    // The previous open() had succeeded, so this also shows that a refused file clears the old
    // sound instead of leaving it in place.
    EXPECT_EQ(ogg.getBlockCount(), 0);
    EXPECT_EQ(ogg.getFrequency(), 0);
    // Nothing is left to play.
    EXPECT_TRUE(ogg.ready());
    EXPECT_EQ(ogg.getNextBlock(), 0);
    clearReports();

    // The process-wide default reaches every buffer without a ceiling of its own, those made
    // before it was set too.
    zt_AudioOggBuffer older;
    // Neither older nor newer has called setMaxPcmBytes, so both follow the default at the moment
    // they open a file, not the one in force when they were made.
    zt_AudioOggBuffer::setDefaultMaxPcmBytes(size_t(4096) * blocks - 1);
    zt_AudioOggBuffer newer;
    EXPECT_EQ(newer.getMaxPcmBytes(), size_t(4096) * blocks - 1);
    EXPECT_FALSE(older.open(path));
    EXPECT_FALSE(newer.open(path));
    // A ceiling set on the buffer itself wins over the default, which is one byte too low for this
    // file at this point.
    ogg.setMaxPcmBytes(size_t(4096) * blocks);
    EXPECT_TRUE(ogg.open(path));
    // The default is shared by the whole process and has to be put back, or later tests would be
    // refused their files. The buffer newer then opens the same file without being made again.
    zt_AudioOggBuffer::setDefaultMaxPcmBytes(zt_AudioOggBuffer::AUDIO_DEFAULT_MAX_PCM_BYTES);
    EXPECT_EQ(zt_AudioOggBuffer::getDefaultMaxPcmBytes(),
              zt_AudioOggBuffer::AUDIO_DEFAULT_MAX_PCM_BYTES);
    EXPECT_TRUE(newer.open(path));
    EXPECT_EQ(pendingReports().size(), 2u);
}

// The largest legitimate files of a buffer, long pieces of 44.1 kHz stereo music and the highest
// rate recordings have, pass the defaults (about 25 minutes of PCM, 384 kHz); the hostile ones
// above stay refused at no more cost.
TEST_F(AudioBufferFiles, LargestLegitimateFilesOpenWithTheDefaults) {
    // 30 s of sound is encoded once and repeated, 14 times for 420 s and 40 times for 1200 s,
    // which spares the test from encoding 27 minutes of audio.
    const long piece = 30 * 44100;
    const std::vector<uint8_t> thirtySeconds =
        zt_encodeOggVorbis(2, 44100, piece, [](int c, long f) {
            return 0.3f * static_cast<float>(std::sin(f * (c ? 0.031 : 0.027)));
        });
    ASSERT_FALSE(thirtySeconds.empty());
    // Silence as a sparse file: only the header is written.
    const auto silentWav = [&](const std::string& name, double seconds, uint32_t rate = 44100) {
        std::vector<uint8_t> start = riffFile(chunks({chunk("fmt ", formatBody(1, 2, rate, 16))}));
        // A stereo frame of 16-bit samples takes 4 bytes. 1200 s at 44100 Hz come to 211680000
        // bytes, which stays below the default ceiling of 268435456.
        const uint32_t dataBytes = 4u * static_cast<uint32_t>(seconds * rate);
        appendTag(start, "data");
        appendU32(start, dataBytes);
        const std::string path = put(name, start);
        // The bytes gained by the resize read as zeros, which is silence in 16-bit PCM.
        std::filesystem::resize_file(path, start.size() + dataBytes);
        return path;
    };
    struct Case {
        const char* name;
        std::string path;
        double seconds;
    };
    const Case cases[] = {
        {"7-minute Ogg", put("7.ogg", zt_repeatOggVorbis(thirtySeconds, piece, 14)), 420.0},
        {"20-minute Ogg", put("20.ogg", zt_repeatOggVorbis(thirtySeconds, piece, 40)), 1200.0},
        {"7-minute WAV", silentWav("7.wav", 420.0), 420.0},
        {"20-minute WAV", silentWav("20.wav", 1200.0), 1200.0},
        {"a minute of 384 kHz WAV", silentWav("384k.wav", 60.0, 384000), 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One buffer type serves the WAV cases as well, since the content of a file and not the
        // class decides how it is read.
        zt_AudioOggBuffer music;
        ASSERT_TRUE(music.open(c.path));
        EXPECT_TRUE(pendingReports().empty());
        EXPECT_EQ(music.getFormat(), AL_FORMAT_STEREO16);
        const int last = music.getBlockCount() - 1;
        // The length is the start of the last block plus its own duration. The rate comes from the
        // file, so the same sum holds for 44.1 kHz and 384 kHz.
        const double seconds =
            music.getBlockTime(last) + music.getBlockSize(last) / (4.0 * music.getFrequency());
        // Each seam of the repeated piece adds a block or two of sound.
        EXPECT_GE(seconds, c.seconds - 0.01);
        EXPECT_LE(seconds, c.seconds + 5.0);
    }
}

TEST_F(AudioBufferFiles, BackslashPathsOpenRelativeToTheCurrentFolder) {
    std::filesystem::create_directories(folder + "/drum");
    std::filesystem::create_directories(folder + "/BGM");
    writeFile(folder + "/drum/BDTIGHT2.wav", pcmWav(1, 22050, 16, bytesOf(1000)));
    ASSERT_TRUE(
        encodeOgg(folder + "/BGM/stage_01.ogg", 1, 22050, 4000, [](int, long) { return 0.0f; }));
    // The current folder is the process's: it is put back, as the scratch folder goes.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    zt_AudioWavBuffer wav;
    // On Linux a backslash is an ordinary character in a file name, so this opens only if the
    // buffer turns it into a folder separator first.
    EXPECT_TRUE(wav.open("drum\\BDTIGHT2.wav"));
    zt_AudioOggBuffer ogg;
    EXPECT_TRUE(ogg.open("BGM\\stage_01.ogg"));
    std::filesystem::current_path(before);
    EXPECT_TRUE(pendingReports().empty());
}

// A WAV without a whole frame of data is a sound of no length: it plays out at its first poll,
// looping or not, and is heard as nothing.
TEST_F(AudioBufferFiles, EmptyWavPlaysOutAtOnceSilently) {
    ZT_RUN_IN_FRESH_PROCESS();
    const std::string wave = folder + "/capture.wav";
    captureTo(folder, wave);
    {
        zt_AudioWavBuffer empty;
        ASSERT_TRUE(empty.open(put("empty.wav", pcmWav(2, 44100, 16, {}))));
        // Neither a seek to the start nor loop mode brings the empty sound to life: play() still
        // returns false. This matters most for looping, where a restart with no blocks to queue
        // could go on without end.
        EXPECT_FALSE(empty.play());
        EXPECT_TRUE(empty.isFinished());
        EXPECT_EQ(empty.tell(), -1.0);
        empty.seek(0.0);
        EXPECT_FALSE(empty.play());
        empty.setLoopMode(true);
        EXPECT_FALSE(empty.play());
        EXPECT_TRUE(pendingReports().empty());
        // A sound played beside it shows the capture was running.
        zt_AudioWavBuffer tone;
        std::vector<float> samples(4410, 0.5f);
        ASSERT_TRUE(tone.open(put("tone.wav", pcmWav(1, 44100, 16, pcm16(samples)))));
        // Leaves about 0.2 s of recorded silence, some 20 windows, before the tone. The check
        // below asks for at least 15, which allows for a slow start of the recording.
        sleepSeconds(0.2);
        const auto start = std::chrono::steady_clock::now();
        while (tone.play() && secondsSince(start) < 2.0)
            sleepSeconds(0.005);
        sleepSeconds(0.05);
    }
    // Nothing was heard before the tone (but the window its onset falls in).
    const std::vector<double> levels = windowLevels(Capture::read(wave));
    const int heard = firstWindow(levels, 0, 0.05, 10);
    ASSERT_GE(heard, 15);
    // Looks again with a threshold fifty times lower, so that even a faint click from the empty
    // sound would be found ahead of the tone.
    EXPECT_GE(firstWindow(levels, 0, 0.001, 10), heard - 1);
}

TEST_F(AudioBufferFiles, SeekPicksTheFirstBlockStartingAtTheTime) {
    // 100 blocks of 16-bit mono at 8192 Hz: block i starts at i / 4 seconds.
    zt_AudioWavBuffer wav;
    // A block of 4096 bytes holds 2048 samples, a quarter of a second at 8192 Hz. Such times are
    // exact in binary, so the block borders carry no rounding error.
    ASSERT_TRUE(wav.open(put("long.wav", pcmWav(1, 8192, 16, bytesOf(100 * 4096)))));
    ASSERT_EQ(wav.getBlockCount(), 100);
    struct {
        double time;
        int firstBlock;
    } const seeks[] = {{0.0, 0},          {2.5, 10},   {2.5 - 0.000005, 10},
                       {2.5 + 0.001, 11}, {24.75, 99}, {30.0, 100}};
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.time);
        wav.seek(s.time);
        EXPECT_TRUE(wav.isPrepared());
        EXPECT_FALSE(wav.isFinished());
        // getNextBlock() tells which block will be queued next, not which one is heard. A seek
        // fills the queue with up to 64 blocks: from block 10 it stands at 74, and from block 99
        // it stops at the end, 100.
        EXPECT_EQ(wav.getNextBlock(), std::min(100, s.firstBlock + 64));
    }
    EXPECT_NE(wav.getId(), -1);
    wav.end();
    // end() gives up the source: the id returns to -1 and the position is unknown until the sound
    // is prepared again.
    EXPECT_EQ(wav.getId(), -1);
    EXPECT_FALSE(wav.isPrepared());
    EXPECT_EQ(wav.tell(), -1.0);
}

// A looping buffer restarts at the first block starting at or after its loop start.
TEST_F(AudioBufferFiles, LoopingSampleRestartsAtItsLoopStart) {
    // 1.5 s of 16-bit mono at 8192 Hz: six blocks, block i starting at i / 4 seconds.
    zt_AudioWavBuffer chime;
    ASSERT_TRUE(chime.open(put("chime.wav", pcmWav(1, 8192, 16, bytesOf(6 * 4096)))));
    ASSERT_EQ(chime.getBlockCount(), 6);
    chime.setLoopMode(true);
    chime.setLoopStart(0.6);
    double restartedAt = -1.0, last = 0.0;
    const auto start = std::chrono::steady_clock::now();
    // The time limit keeps a sound that does not restart from hanging the test; restartedAt then
    // stays at -1 and the check below fails.
    while (restartedAt < 0.0 && secondsSince(start) < 3.0) {
        EXPECT_TRUE(chime.play());
        const double now = chime.tell();
        // A restart shows as a jump back in time, here from nearly 1.5 s to about 0.75 s. The
        // margin of 0.1 s keeps small backward steps of the clock from counting.
        if (now >= 0.0 && now < last - 0.1) restartedAt = now;
        if (now >= 0.0) last = now;
        sleepSeconds(0.005);
    }
    // Block 3, at 0.75 s, is the first at or after 0.6 s; tell() is read a poll after it began.
    EXPECT_NEAR(restartedAt, 0.76, 0.02);
    // After the restart the blocks 3, 4 and 5 all fit in the queue together, so the next block is
    // already the end of the table.
    EXPECT_EQ(chime.getNextBlock(), 6);
}

TEST_F(AudioBufferFiles, SeekRestartsAPlayingSampleFromItsStart) {
    ZT_RUN_IN_FRESH_PROCESS();
    std::string wave = folder + "/capture.wav";
    captureTo(folder, wave);
    // 0.6 s at 44100 Hz: a loud first 0.1 s (amplitude 0.8), then a quiet tone (0.2).
    std::vector<float> samples(26460);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            (i < 4410 ? 0.8f : 0.2f) * static_cast<float>(std::sin(2 * M_PI * 441.0 * i / 44100.0));
    std::string path = put("drum.wav", pcmWav(1, 44100, 16, pcm16(samples)));
    double playedFor = 0;
    {
        zt_AudioWavBuffer drum;
        ASSERT_TRUE(drum.open(path));
        // 26460 samples make 52920 bytes, or 12.9 blocks. That is well under the queue's 64, so
        // the seek below can queue the whole sound at once.
        ASSERT_EQ(drum.getBlockCount(), 13);
        auto start = std::chrono::steady_clock::now();
        while (secondsSince(start) < 0.3) {
            EXPECT_TRUE(drum.play());
            sleepSeconds(0.005);
        }
        // Seeks in the middle of the quiet part, 0.3 s in. The loud opening must be heard a second
        // time, and the first pass must not play on beneath it or after it.
        drum.seek(0.0);
        EXPECT_EQ(drum.getNextBlock(), 13);
        EXPECT_FALSE(drum.isFinished());
        start = std::chrono::steady_clock::now();
        while (drum.play() && secondsSince(start) < 3.0)
            sleepSeconds(0.005);
        playedFor = secondsSince(start);
        EXPECT_TRUE(drum.isFinished());
        sleepSeconds(0.1);
    }
    // A full pass lasts 0.6 s from the seek. A sound that merely went on from 0.3 s would be over
    // after another 0.3 s and miss the lower bound.
    EXPECT_GT(playedFor, 0.55);
    EXPECT_LT(playedFor, 1.0);

    std::vector<double> levels = windowLevels(Capture::read(wave));
    ASSERT_FALSE(levels.empty());
    double peak = *std::max_element(levels.begin(), levels.end());
    ASSERT_GT(peak, 0.1);
    // Thresholds are fractions of the loudest window, so the output volume of the device does not
    // matter. The quiet tone has a quarter of the loud amplitude and falls between 0.15 and 0.35.
    int onset = firstWindow(levels, 0, 0.05 * peak, 10);
    ASSERT_GE(onset, 0);
    int quiet = firstWindow(levels, static_cast<size_t>(onset), 0.15 * peak, 0.35 * peak);
    int loudAgain = firstWindow(levels, static_cast<size_t>(quiet + 2), 0.7 * peak, 10);
    int silence = firstWindow(levels, static_cast<size_t>(loudAgain), 0, 0.02 * peak);
    ASSERT_GT(quiet, onset);
    ASSERT_GT(loudAgain, quiet);
    ASSERT_GT(silence, loudAgain);
    // The loud start lasts 0.1 s; the restart comes about 0.3 s in and then plays 0.6 s.
    EXPECT_NEAR(quiet - onset, 10, 2);
    EXPECT_NEAR(loudAgain - onset, 30, 6);
    EXPECT_NEAR(silence - loudAgain, 60, 3);
    // The quiet part keeps the sample's 1 : 4 amplitude ratio.
    EXPECT_NEAR(levels[static_cast<size_t>(quiet + 5)] / levels[static_cast<size_t>(onset + 5)],
                0.25, 0.03);
}

// The highest rate a file may have plays at its speed and pitch through a 44.1 kHz device.
TEST_F(AudioBufferFiles, HighestRatePlaysAtItsSpeed) {
    ZT_RUN_IN_FRESH_PROCESS();
    const std::string wave = folder + "/capture.wav";
    captureTo(folder, wave);
    // 0.5 s of a 1 kHz tone at 384 kHz.
    std::vector<float> samples(192000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 384000.0));
    {
        zt_AudioWavBuffer tone;
        ASSERT_TRUE(tone.open(put("tone.wav", pcmWav(1, 384000, 16, pcm16(samples)))));
        const auto start = std::chrono::steady_clock::now();
        while (tone.play() && secondsSince(start) < 3.0)
            sleepSeconds(0.005);
        sleepSeconds(0.05);
    }
    const Capture capture = Capture::read(wave);
    // The capture is stereo with the channels interleaved, so the left sample of a frame sits at
    // twice the frame number.
    const auto left = [&](long frame) { return capture.samples[static_cast<size_t>(2 * frame)]; };
    long first = -1, last = -1;
    for (long f = 0; f < capture.frames(); ++f)
        if (std::abs(left(f)) > 3000) {
            if (first < 0) first = f;
            last = f;
        }
    // The loop below looks at the frame before the first loud one, so that frame has to exist.
    ASSERT_GT(first, 0);
    long rises = 0;
    for (long f = first; f <= last; ++f)
        if (left(f - 1) < 0 && left(f) >= 0) ++rises;
    // The duration and the count of rising zero crossings belong together. A sound played too
    // slowly would still rise 500 times but last longer; 500 rises in 0.5 s are what fix the pitch
    // at 1 kHz.
    EXPECT_NEAR(static_cast<double>(last - first) / CAPTURE_RATE, 0.5, 0.01);
    EXPECT_NEAR(static_cast<double>(rises), 500.0, 10.0);
}

// With a device slower than 38.4 kHz the ceiling is ten times its rate, beyond which OpenAL Soft
// would play a sound slow; the refusal is reported like any other rate's.
TEST_F(AudioBufferFiles, RatesBeyondTenTimesASlowDevicesAreRefused) {
    ZT_RUN_IN_FRESH_PROCESS();
    const std::string conf = folder + "/alsoft.conf";
    std::ofstream(conf) << "frequency = 22050\n";
    zt_test::setEnvironment("ALSOFT_CONF", conf);
    zt_AudioWavBuffer wav;
    // The ceiling depends on the rate of the device, so the test stops here if there is none. At
    // 22050 Hz the limit is 220500: that rate opens, and 220501 is refused.
    ASSERT_TRUE(zt_AudioBase::isDeviceReady());
    EXPECT_TRUE(wav.open(put("fits.wav", pcmWav(1, 220500, 16, bytesOf(4096)))));
    EXPECT_TRUE(pendingReports().empty());
    EXPECT_FALSE(wav.open(put("beyond.wav", pcmWav(1, 220501, 16, bytesOf(4096)))));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].methodName, "open");
    EXPECT_EQ(pendingReports()[0].code, 4);
    EXPECT_EQ(pendingReports()[0].message, "Sample Rate Error");
}

// With 70 blocks the sound does not fit the queue of 64, so the last six can be queued only as
// earlier ones finish. The markers at both ends show whether the tail is heard before the loop
// starts over.
TEST_F(AudioBufferFiles, LoopingSampleLongerThanTheQueuePlaysOutAndRestarts) {
    ZT_RUN_IN_FRESH_PROCESS();
    std::string wave = folder + "/capture.wav";
    captureTo(folder, wave);
    // 70 blocks of 16-bit stereo at 96000 Hz (0.7467 s): a loud opening 0.05 s (0.9), a middle
    // tone (0.15) and a closing 0.05 s of medium level (0.5).
    const long frames = 70 * 4096 / 4;
    const long marker = 4800;
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (long f = 0; f < frames; ++f) {
        // The first and last 4800 frames, 0.05 s at 96000 Hz, get levels of their own, so the
        // recording shows which part of the sound is playing.
        float level = f < marker ? 0.9f : (f >= frames - marker ? 0.5f : 0.15f);
        float v = level * static_cast<float>(std::sin(2 * M_PI * 480.0 * f / 96000.0));
        samples[static_cast<size_t>(2 * f)] = v;
        samples[static_cast<size_t>(2 * f + 1)] = v;
    }
    std::string path = put("loop.wav", pcmWav(2, 96000, 16, pcm16(samples)));
    {
        zt_AudioWavBuffer chime;
        ASSERT_TRUE(chime.open(path));
        ASSERT_EQ(chime.getBlockCount(), 70);
        chime.setLoopMode(true);
        bool reachedEnd = false, restarted = false, alwaysTrue = true;
        int lastNext = 0;
        auto start = std::chrono::steady_clock::now();
        while (secondsSince(start) < 1.9) {
            // play() stands first so that it is called on each pass. The other way round, one
            // false result would end the polling for the rest of the loop.
            alwaysTrue = chime.play() && alwaysTrue;
            // The end is reached when the last block has been queued, although play() keeps
            // returning true for a looping sound. The restart then shows as getNextBlock() falling
            // below its value of the poll before.
            if (chime.getNextBlock() == 70 && chime.isFinished()) reachedEnd = true;
            if (reachedEnd && chime.getNextBlock() < lastNext) restarted = true;
            lastNext = chime.getNextBlock();
            sleepSeconds(0.005);
        }
        EXPECT_TRUE(alwaysTrue);
        EXPECT_TRUE(reachedEnd);
        EXPECT_TRUE(restarted);
        chime.end();
        sleepSeconds(0.05);
    }
    const MarkedPass pass =
        findMarkedPass(windowLevels(Capture::read(wave)), 0.15 / 0.9, 0.5 / 0.9);
    // Every block was heard: the closing tone comes 0.697 s after the start, the restart 0.747
    // s.
    expectWholePassThenAgain(pass, 70, 4, 75, 4);
}
