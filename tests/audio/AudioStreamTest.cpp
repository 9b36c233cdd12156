#include <zt/audio/AudioStream.h>

#include "OggEncoder.h"
#include "support/AudioFixtures.h"
#include "support/FreshProcess.h"
#include <zt/base/ErrorService.h>

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace zt_audio_test;

namespace {

class AudioStreamFiles : public AudioFileTest {
protected:
    AudioStreamFiles() : AudioFileTest("stream") {}
    // A 441 Hz tone of `seconds` at `rate`, `channels` channels, amplitude level(t).
    std::string tone(const std::string& name, int channels, int rate, double seconds,
                     const std::function<double(double)>& level) {
        std::string path = folder + "/" + name;
        EXPECT_TRUE(encodeOgg(path, channels, rate, std::lround(seconds * rate), [&](int, long f) {
            double t = static_cast<double>(f) / rate;
            return static_cast<float>(level(t) * std::sin(2 * M_PI * 441.0 * t));
        }));
        return path;
    }
};

} // namespace

TEST_F(AudioStreamFiles, RefillsContinueFromWhereTheFirstFillStopped) {
    // 64 blocks of 16-bit stereo at 44100 Hz are 262144 bytes, 1.486 s of music.
    std::string path = tone("long.ogg", 2, 44100, 6.0, [](double) { return 0.3; });
    zt_AudioStream bgm;
    EXPECT_FALSE(bgm.play());
    ASSERT_TRUE(bgm.open(path));
    EXPECT_EQ(bgm.tell(), -1.0);
    EXPECT_TRUE(bgm.play());
    EXPECT_TRUE(bgm.isPrepared());
    EXPECT_FALSE(bgm.isFinished());
    EXPECT_NE(bgm.getId(), -1);
    auto start = std::chrono::steady_clock::now();
    while (secondsSince(start) < 0.4) {
        EXPECT_TRUE(bgm.play());
        sleepSeconds(0.005);
    }
    EXPECT_NEAR(bgm.getLastRefillTime(), 262144.0 / 176400.0 + 0.4, 0.08);
    EXPECT_NEAR(bgm.tell(), 0.4, 0.08);
    bgm.end();
    EXPECT_FALSE(bgm.isOpened());
    EXPECT_EQ(bgm.getId(), -1);
    EXPECT_FALSE(bgm.play());
}

TEST_F(AudioStreamFiles, ShortFileIsQueuedAtOnceAndLoopsOrEnds) {
    // 0.3 s of 16-bit mono at 22050 Hz is 13230 bytes: far less than the 64 buffers hold.
    std::string path = tone("short.ogg", 1, 22050, 0.3, [](double) { return 0.3; });
    zt_AudioStream loop;
    ASSERT_TRUE(loop.open(path));
    loop.setLoopMode(true);
    EXPECT_TRUE(loop.ready());
    EXPECT_TRUE(loop.isFinished());
    bool alwaysTrue = true, wentBack = false;
    double last = 0.0;
    auto start = std::chrono::steady_clock::now();
    while (secondsSince(start) < 1.0) {
        alwaysTrue = loop.play() && alwaysTrue;
        double now = loop.tell();
        if (now >= 0.0 && now < last - 0.1) wentBack = true;
        if (now >= 0.0) last = now;
        sleepSeconds(0.005);
    }
    EXPECT_TRUE(alwaysTrue);
    EXPECT_TRUE(wentBack);

    zt_AudioStream once;
    ASSERT_TRUE(once.open(path));
    start = std::chrono::steady_clock::now();
    while (once.play() && secondsSince(start) < 3.0)
        sleepSeconds(0.005);
    EXPECT_NEAR(secondsSince(start), 0.3, 0.15);
    EXPECT_FALSE(once.play());
}

// A WAV file streams through the same playback as Ogg: decoded ahead, refilled, seeked to the
// frame, looped and played out.
TEST_F(AudioStreamFiles, PlaysAWavFileAsItPlaysOgg) {
    // 2 s of 16-bit stereo at 22050 Hz: 176400 bytes, 44 blocks (the last one short).
    std::vector<float> samples(2 * 44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(0.05 * static_cast<double>(i / 2)));
    const std::string path = folder + "/music.wav";
    writeFile(path, pcmWav(2, 22050, 16, pcm16(samples)));
    zt_AudioStream bgm;
    ASSERT_TRUE(bgm.open(path));
    EXPECT_EQ(bgm.getFormat(), AL_FORMAT_STEREO16);
    EXPECT_EQ(bgm.getFrequency(), 22050);
    EXPECT_EQ(bgm.getReadyBlocks(), 44);
    // A WAV seek lands on the frame asked for, not on a page before it.
    bgm.seek(1.5);
    EXPECT_TRUE(bgm.isPrepared());
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(bgm.play());
    EXPECT_NEAR(bgm.tell(), 1.5, 0.01);
    while (bgm.play() && secondsSince(start) < 3.0)
        sleepSeconds(0.005);
    EXPECT_TRUE(bgm.isFinished());
    EXPECT_NEAR(secondsSince(start), 0.5, 0.15);
    EXPECT_FALSE(bgm.play());

    // Looping from the start, it goes back once its end has played.
    bgm.setLoopMode(true);
    bgm.seek(1.8);
    bool wentBack = false;
    start = std::chrono::steady_clock::now();
    while (!wentBack && secondsSince(start) < 2.0) {
        EXPECT_TRUE(bgm.play());
        const double now = bgm.tell();
        wentBack = now >= 0.0 && now < 1.0;
        sleepSeconds(0.005);
    }
    EXPECT_TRUE(wentBack);
    EXPECT_TRUE(pendingReports().empty());

    // Data cut short: what is there plays, and the cut is reported once, by the call that met
    // it.
    std::vector<uint8_t> cut = pcmWav(2, 22050, 16, pcm16(samples));
    cut.resize(cut.size() - 100000);
    zt_AudioStream cutStream;
    ASSERT_TRUE(cutStream.open(put("cut.wav", cut)));
    EXPECT_EQ(cutStream.getReadyBlocks(), 19);
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].methodName, "open");
    EXPECT_EQ(pendingReports()[0].code, 1);
    EXPECT_EQ(pendingReports()[0].message, "Read Error");
    EXPECT_TRUE(cutStream.play());
    EXPECT_TRUE(cutStream.isFinished());
    EXPECT_EQ(pendingReports().size(), 1u);
}

TEST_F(AudioStreamFiles, FailedReopenLeavesNothingToDecode) {
    std::string good = tone("good.ogg", 1, 22050, 4.0, [](double) { return 0.3; });
    std::string bad = folder + "/bad.ogg";
    writeFile(bad, std::vector<uint8_t>(500, 'z'));
    zt_AudioStream bgm;
    ASSERT_TRUE(bgm.open(good));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(bgm.play());
    EXPECT_EQ(zt_AudioBase::sourcesInUse(), 1);

    EXPECT_FALSE(bgm.open(bad));
    ASSERT_EQ(pendingReports().size(), 1u);
    EXPECT_EQ(pendingReports()[0].className, "zt_AudioStream");
    EXPECT_EQ(pendingReports()[0].methodName, "open");
    EXPECT_EQ(pendingReports()[0].code, 1);
    EXPECT_EQ(pendingReports()[0].message, "Not Vorbis Error");
    // The previous file and its source are gone: nothing plays, nothing decodes.
    EXPECT_FALSE(bgm.isOpened());
    EXPECT_EQ(bgm.getId(), -1);
    EXPECT_EQ(zt_AudioBase::sourcesInUse(), 0);
    EXPECT_FALSE(bgm.ready());
    EXPECT_FALSE(bgm.play());
    bgm.seek(1.0);
    EXPECT_FALSE(bgm.isPrepared());
    EXPECT_EQ(bgm.tell(), -1.0);

    EXPECT_TRUE(bgm.open(good));
    EXPECT_TRUE(bgm.play());
    EXPECT_EQ(zt_AudioBase::sourcesInUse(), 1);
}

TEST_F(AudioStreamFiles, PauseSilencesTheMusicAndPlayResumesWhereItStopped) {
    ZT_RUN_IN_FRESH_PROCESS();
    std::string wave = folder + "/capture.wav";
    captureTo(folder, wave);
    // The level rises steadily, so a restart from the beginning would be heard as a drop.
    std::string path = tone("ramp.ogg", 1, 44100, 5.0, [](double t) { return 0.1 + 0.15 * t; });
    long pausedAt = 0, resumedAt = 0;
    {
        zt_AudioStream bgm;
        ASSERT_TRUE(bgm.open(path));
        auto start = std::chrono::steady_clock::now();
        while (secondsSince(start) < 1.0) {
            EXPECT_TRUE(bgm.play());
            sleepSeconds(0.005);
        }
        bgm.pause();
        pausedAt = fileBytes(wave);
        sleepSeconds(0.6);
        resumedAt = fileBytes(wave);
        start = std::chrono::steady_clock::now();
        while (secondsSince(start) < 0.6) {
            EXPECT_TRUE(bgm.play());
            sleepSeconds(0.005);
        }
    }
    Capture capture = Capture::read(wave);
    const long second = CAPTURE_RATE;
    long pause = capture.frameAt(pausedAt);
    long resume = capture.frameAt(resumedAt);
    ASSERT_GT(resume - pause, second / 2);
    ASSERT_GT(capture.frames(), resume + second / 2);
    double before = capture.rms(pause - second / 4, pause - second / 20);
    double paused = capture.rms(pause + second / 10, resume - second / 20);
    double after = capture.rms(resume + second / 10, resume + second * 3 / 10);
    EXPECT_GT(before, 0.05);
    EXPECT_LT(paused, 0.002);
    // About 0.25 s of rising level lie between the two windows: 0.27 before, 0.3 after.
    EXPECT_GT(after / before, 0.95);
    EXPECT_LT(after / before, 1.4);
}

// The first play hands over the blocks decoded at open; later polls decode a few each, so that
// no poll pays for a whole queue. A looping stream decodes its restart while its end plays.
TEST_F(AudioStreamFiles, DecodesAheadAFewBlocksPerPoll) {
    constexpr int READY = zt_AudioStream::AUDIO_STREAM_READY_BLOCKS;
    constexpr int PER_POLL = zt_AudioStream::AUDIO_STREAM_DECODES_PER_POLL;
    std::string path = tone("long.ogg", 2, 44100, 6.0, [](double) { return 0.3; });
    zt_AudioStream bgm;
    ASSERT_TRUE(bgm.open(path));
    EXPECT_EQ(bgm.getReadyBlocks(), READY);
    ASSERT_TRUE(bgm.play());
    EXPECT_EQ(bgm.getReadyBlocks(), 0);
    int polls = 0;
    for (int last = 0; bgm.getReadyBlocks() < READY && polls < 200; ++polls) {
        ASSERT_TRUE(bgm.play());
        EXPECT_LE(bgm.getReadyBlocks() - last, PER_POLL) << "poll " << polls;
        last = bgm.getReadyBlocks();
    }
    EXPECT_EQ(bgm.getReadyBlocks(), READY);
    EXPECT_GE(polls, READY / PER_POLL);

    // 0.5 s of stereo is 22 blocks: queued whole by the first play, then decoded again for the
    // restart while they play, and queued whole again by the restart.
    zt_AudioStream loop;
    ASSERT_TRUE(loop.open(tone("short.ogg", 2, 44100, 0.5, [](double) { return 0.3; })));
    const int blocks = loop.getReadyBlocks();
    EXPECT_EQ(blocks, 22);
    loop.setLoopMode(true);
    ASSERT_TRUE(loop.play());
    EXPECT_TRUE(loop.isFinished());
    int readyBeforeRestart = -1;
    bool restarted = false;
    const auto start = std::chrono::steady_clock::now();
    while (!restarted && secondsSince(start) < 2.0) {
        const int ready = loop.getReadyBlocks();
        EXPECT_TRUE(loop.play());
        restarted = loop.getReadyBlocks() < ready;
        if (!restarted) readyBeforeRestart = loop.getReadyBlocks();
        sleepSeconds(0.005);
    }
    ASSERT_TRUE(restarted);
    EXPECT_EQ(readyBeforeRestart, blocks);
    EXPECT_EQ(loop.getReadyBlocks(), 0);
    EXPECT_TRUE(loop.isFinished());
}

// A looping stream restarts at the start of the Ogg page that holds its loop start, also when
// the loop start changed after the restart's blocks were decoded.
TEST_F(AudioStreamFiles, LoopingStreamRestartsAtThePageHoldingItsLoopStart) {
    // Noise codes into short pages.
    std::string path = folder + "/noise.ogg";
    std::mt19937 noise(5);
    ASSERT_TRUE(encodeOgg(path, 2, 44100, 44100 * 3 / 2, [&](int, long) {
        return static_cast<float>(noise() % 2001) / 1250.0f - 0.8f;
    }));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // Where each page's audio ends, in seconds.
    std::vector<double> pageEnds;
    for (const std::vector<uint8_t>& page : zt_oggPages(bytes)) {
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | page[6 + static_cast<size_t>(i)];
        if (granule > 0) pageEnds.push_back(granule / 44100.0);
    }
    // Decoding restarts where the page holding `time` begins: where the page before it ends.
    auto pageStart = [&](double time) {
        double start = 0.0;
        for (double end : pageEnds)
            if (end <= time) start = end;
        return start;
    };
    ASSERT_GT(pageStart(0.3), 0.0);
    ASSERT_GT(pageStart(1.0), pageStart(0.3) + 0.3);

    zt_AudioStream bgm;
    ASSERT_TRUE(bgm.open(path));
    bgm.setLoopMode(true);
    bgm.setLoopStart(0.3);
    std::vector<double> restarts;
    bool changed = false;
    double last = 0.0;
    const auto start = std::chrono::steady_clock::now();
    while (restarts.size() < 2 && secondsSince(start) < 5.0) {
        EXPECT_TRUE(bgm.play());
        // Once the second pass has been queued and its restart decoded, the loop start moves.
        if (restarts.size() == 1 && !changed && bgm.isFinished() && bgm.getReadyBlocks() > 0) {
            bgm.setLoopStart(1.0);
            changed = true;
        }
        const double now = bgm.tell();
        if (now >= 0.0 && now < last - 0.1) restarts.push_back(now);
        if (now >= 0.0) last = now;
        sleepSeconds(0.005);
    }
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_TRUE(changed);
    // tell() is read a poll after the restart, a few milliseconds into it.
    EXPECT_NEAR(restarts[0], pageStart(0.3) + 0.01, 0.02);
    EXPECT_NEAR(restarts[1], pageStart(1.0) + 0.01, 0.02);
}

// A seek queues enough music at once that a frame loop stalled for 250 ms right after it does
// not run the music dry; the polls after it top the queue up to its length.
TEST_F(AudioStreamFiles, SeekThenAQuarterSecondWithoutPollsLeavesNoGap) {
    ZT_RUN_IN_FRESH_PROCESS();
    std::string wave = folder + "/capture.wav";
    captureTo(folder, wave);
    std::string path = tone("steady.ogg", 2, 44100, 6.0, [](double) { return 0.3; });
    double queuedAhead = 0.0;
    {
        zt_AudioStream bgm;
        ASSERT_TRUE(bgm.open(path));
        auto start = std::chrono::steady_clock::now();
        while (secondsSince(start) < 0.5) {
            EXPECT_TRUE(bgm.play());
            sleepSeconds(0.005);
        }
        bgm.seek(3.0);
        EXPECT_TRUE(bgm.play());
        sleepSeconds(0.25);
        start = std::chrono::steady_clock::now();
        while (secondsSince(start) < 0.6) {
            EXPECT_TRUE(bgm.play());
            sleepSeconds(0.016);
        }
        queuedAhead = bgm.getLastRefillTime() - bgm.tell();
        bgm.end();
        sleepSeconds(0.05);
    }
    // 64 blocks of 44.1 kHz stereo are 1.49 s.
    EXPECT_GT(queuedAhead, 1.3);
    const std::vector<double> levels = windowLevels(Capture::read(wave));
    ASSERT_FALSE(levels.empty());
    const double peak = *std::max_element(levels.begin(), levels.end());
    ASSERT_GT(peak, 0.1);
    const int onset = firstWindow(levels, 0, 0.05 * peak, 10);
    ASSERT_GE(onset, 0);
    int end = onset;
    for (size_t i = static_cast<size_t>(onset); i < levels.size(); ++i)
        if (levels[i] >= 0.05 * peak) end = static_cast<int>(i);
    // Half a second, the stall and the polls after it: 1.35 s of music. The seek itself may cut
    // the sound for a mixer period or two while it stops and queues anew; a queue that ran dry
    // in the stall would be silent for most of its quarter second.
    EXPECT_GT(end - onset, 130);
    int longestSilence = 0, silence = 0, silentFrom = -1;
    for (int i = onset; i <= end; ++i) {
        silence = levels[static_cast<size_t>(i)] < 0.05 * peak ? silence + 1 : 0;
        if (silence > longestSilence) {
            longestSilence = silence;
            silentFrom = i + 1 - silence;
        }
    }
    EXPECT_LE(longestSilence, 5) << longestSilence << " silent windows of 10 ms from window "
                                 << silentFrom;
}

// What is heard of looping music decoded a few blocks per poll: all of it from its first
// moment, without a gap, and then its start again right after its end.
TEST_F(AudioStreamFiles, LoopingMusicIsHeardWholeAndStartsOverAfterItsEnd) {
    ZT_RUN_IN_FRESH_PROCESS();
    std::string wave = folder + "/capture.wav";
    captureTo(folder, wave);
    // 2 s: a loud opening 0.1 s (0.8), a quiet middle (0.2), a medium closing 0.1 s (0.5).
    std::string path = tone("marked.ogg", 1, 44100, 2.0,
                            [](double t) { return t < 0.1 ? 0.8 : (t >= 1.9 ? 0.5 : 0.2); });
    {
        zt_AudioStream bgm;
        ASSERT_TRUE(bgm.open(path));
        bgm.setLoopMode(true);
        const auto start = std::chrono::steady_clock::now();
        while (secondsSince(start) < 2.6) {
            EXPECT_TRUE(bgm.play());
            sleepSeconds(0.005);
        }
        bgm.end();
        sleepSeconds(0.05);
    }
    const MarkedPass pass = findMarkedPass(windowLevels(Capture::read(wave)), 0.2 / 0.8, 0.5 / 0.8);
    // The opening lasts 0.1 s; the closing comes 1.9 s after the start, the restart at 2 s.
    ASSERT_NO_FATAL_FAILURE(expectWholePassThenAgain(pass, 190, 4, 200, 5));
    EXPECT_NEAR(pass.body - pass.onset, 10, 2);
}
