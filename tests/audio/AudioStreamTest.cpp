#include <zt/audio/AudioStream.h>

#include "support/AudioFixtures.h"
#include <zt/base/ErrorService.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

using namespace zt_audio_test;

namespace {

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class AudioStreamFiles : public ::testing::Test {
protected:
    void SetUp() override {
        setReportMode(REPORT_STDERR_QUEUED);
        clearReports();
        folder = makeTempFolder("stream");
    }
    void TearDown() override {
        clearReports();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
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
    std::string folder;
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
