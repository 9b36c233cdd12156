// Fired plays of a buffer sound that overlap, and gain and pitch changed while sounds play, heard
// through OpenAL Soft's wave backend.
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include "support/AudioFixtures.h"
#include "support/FreshProcess.h"
#include "support/QueuedReports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zt_audio_test;

namespace {

// Frames of the capture, at its rate.
long framesOf(double seconds) {
    return std::lround(seconds * CAPTURE_RATE);
}

// 44100 Hz mono: a 1 kHz click of 30 ms at the start and a second one 0.35 s in, silence
// between and after (0.45 s in all). A play cut short loses its second click.
constexpr double SECOND_CLICK = 0.35;

std::vector<float> twoClicks() {
    std::vector<float> samples(static_cast<size_t>(0.45 * 44100));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 44100;
        const bool click = t < 0.03 || (t >= SECOND_CLICK && t < SECOND_CLICK + 0.03);
        samples[i] = click ? static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * t)) : 0.0f;
    }
    return samples;
}

// Frames where a click begins: 5 ms windows loud after a quiet one, from `from` to `to`.
std::vector<long> clickOnsets(const Capture& capture, long from, long to) {
    const long window = framesOf(0.005);
    std::vector<long> onsets;
    bool quiet = true;
    for (long at = from; at + window <= std::min(to, capture.frames()); at += window) {
        const double level = capture.rms(at, at + window);
        if (quiet && level > 0.1) onsets.push_back(at);
        if (level > 0.1) quiet = false;
        if (level < 0.02) quiet = true;
    }
    return onsets;
}

// Whether an onset lies within 10 ms of `frame`.
bool hasOnsetNear(const std::vector<long>& onsets, long frame) {
    for (long onset : onsets)
        if (std::labs(onset - frame) <= framesOf(0.01)) return true;
    return false;
}

// Frequency of the left channel over frames [from, to) in Hz, from its sign changes.
double frequencyOf(const Capture& capture, long from, long to) {
    int changes = 0;
    for (long f = from + 1; f < to; ++f) {
        const bool before = capture.samples[static_cast<size_t>(2 * (f - 1))] >= 0;
        const bool now = capture.samples[static_cast<size_t>(2 * f)] >= 0;
        if (before != now) ++changes;
    }
    return changes / 2.0 / (static_cast<double>(to - from) / CAPTURE_RATE);
}

class AudioVoices : public QueuedReports {
protected:
    void SetUp() override {
        QueuedReports::SetUp();
        folder = makeTempFolder("voices");
        wave = folder + "/capture.wav";
        clicks = folder + "/clicks.wav";
        writeFile(clicks, pcmWav(1, 44100, 16, pcm16(twoClicks())));
    }
    void TearDown() override {
        QueuedReports::TearDown();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    // The frame the capture has reached.
    long captured() const { return Capture::read(wave).frames(); }

    std::string folder;
    std::string wave;
    std::string clicks;
};

} // namespace

// Fired 0.15 s apart, both plays are heard whole: each click of the first play and of the second.
// With a pool of two, a third fire takes the voice fired first, whose second click never comes.
TEST_F(AudioVoices, FiredPlaysOverlapAndAFullPoolRestartsTheOldest) {
    ZT_RUN_IN_FRESH_PROCESS();
    captureTo(folder, wave);
    struct Case {
        const char* name;
        int voices;
        std::vector<double> fireTimes;
        // Which plays keep their second click.
        std::vector<bool> heardWhole;
    };
    const Case cases[] = {
        {"two plays in a pool of four", 4, {0.0, 0.15}, {true, true}},
        {"three plays in a pool of two", 2, {0.0, 0.1, 0.2}, {false, true, true}},
    };
    struct Heard {
        long from;
        long to;
    };
    std::vector<Heard> spans;
    {
        zt_AudioWavBuffer drum;
        ASSERT_TRUE(drum.open(clicks));
        sleepSeconds(0.2);
        for (const Case& c : cases) {
            ASSERT_TRUE(drum.setVoiceCount(c.voices));
            const long from = captured();
            const auto start = std::chrono::steady_clock::now();
            for (double at : c.fireTimes) {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(at));
                EXPECT_TRUE(drum.fire()) << c.name;
            }
            EXPECT_EQ(drum.getVoicesPlaying(), std::min<int>(c.voices, c.fireTimes.size()))
                << c.name;
            // The sound's own source is not used, and nothing is left to poll.
            EXPECT_FALSE(drum.isPrepared()) << c.name;
            sleepSeconds(0.9);
            EXPECT_EQ(drum.getVoicesPlaying(), 0) << c.name;
            spans.push_back({from, captured()});
        }
    }
    const Capture capture = Capture::read(wave);
    for (size_t i = 0; i < spans.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::vector<long> onsets = clickOnsets(capture, spans[i].from, spans[i].to);
        size_t whole = 0;
        for (bool w : c.heardWhole)
            if (w) ++whole;
        ASSERT_EQ(onsets.size(), c.fireTimes.size() + whole);
        // The first clicks come in order of the fires, with the gaps between them.
        const long first = onsets[0];
        for (size_t n = 0; n < c.fireTimes.size(); ++n) {
            const long start = onsets[n];
            EXPECT_NEAR(start - first, framesOf(c.fireTimes[n]), framesOf(0.035)) << n;
            EXPECT_EQ(hasOnsetNear(onsets, start + framesOf(SECOND_CLICK)), c.heardWhole[n])
                << "second click of play " << n;
        }
    }
}

// Halving the gain halves the level and a pitch of 1.5 raises a 441 Hz tone to 661.5 Hz, at once,
// for every kind of sound that plays.
TEST_F(AudioVoices, GainAndPitchChangeWhatIsHeardWhilePlaying) {
    ZT_RUN_IN_FRESH_PROCESS();
    captureTo(folder, wave);
    const auto tone = [](double t) { return 0.4 * std::sin(2 * M_PI * 441.0 * t); };
    std::vector<float> samples(static_cast<size_t>(2.0 * 44100));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(tone(static_cast<double>(i) / 44100));
    const std::string wav = folder + "/tone.wav";
    writeFile(wav, pcmWav(1, 44100, 16, pcm16(samples)));
    const std::string ogg = folder + "/tone.ogg";
    ASSERT_TRUE(encodeOgg(ogg, 1, 44100, 2 * 44100,
                          [&](int, long f) { return static_cast<float>(tone(f / 44100.0)); }));

    enum Kind { BUFFER, POSITIONED_BUFFER, STREAM, FIRED_PLAY };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {{"buffer", BUFFER},
                          {"positioned buffer", POSITIONED_BUFFER},
                          {"stream", STREAM},
                          {"fired play", FIRED_PLAY}};
    // The device closes when the last sound holding a source goes, and the wave backend would
    // start its file afresh: a sound that holds a source and is never played keeps it open.
    zt_AudioWavBuffer holder;
    ASSERT_TRUE(holder.open(wav));
    ASSERT_TRUE(holder.ready());
    std::vector<long> changes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<zt_AudioBase> sound;
        if (c.kind == STREAM) {
            sound = std::make_unique<zt_AudioStream>();
            ASSERT_TRUE(sound->open(ogg));
        } else {
            auto buffer = std::make_unique<zt_AudioWavBuffer>();
            ASSERT_TRUE(buffer->open(wav));
            // Straight ahead of the listener at twice the reference distance: heard at half.
            if (c.kind == POSITIONED_BUFFER) buffer->setPosition(0.0, 0.0, -2.0);
            if (c.kind == FIRED_PLAY) {
                EXPECT_TRUE(buffer->fire());
            }
            sound = std::move(buffer);
        }
        const auto pollFor = [&](double seconds) {
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start <
                   std::chrono::duration<double>(seconds)) {
                if (c.kind != FIRED_PLAY) {
                    EXPECT_TRUE(sound->play());
                }
                sleepSeconds(0.005);
            }
        };
        pollFor(0.4);
        changes.push_back(captured());
        EXPECT_TRUE(sound->setGain(0.5));
        EXPECT_TRUE(sound->setPitch(1.5));
        pollFor(0.4);
        sound->end();
        sleepSeconds(0.2);
    }

    // A pitch of 2 set before a 384 kHz file is opened would step through it at 768 kHz, which
    // OpenAL Soft cannot: it plays at the pitch its rate allows, 1, rather than at a wrong speed.
    std::vector<float> fast(static_cast<size_t>(0.6 * 384000));
    for (size_t i = 0; i < fast.size(); ++i)
        fast[i] = static_cast<float>(tone(static_cast<double>(i) / 384000));
    const std::string fastWav = folder + "/fast.wav";
    writeFile(fastWav, pcmWav(1, 384000, 16, pcm16(fast)));
    long fastStart = 0;
    {
        zt_AudioWavBuffer high;
        EXPECT_TRUE(high.setPitch(2.0));
        ASSERT_TRUE(high.open(fastWav));
        EXPECT_EQ(high.getPitch(), 2.0);
        fastStart = captured();
        for (int i = 0; i < 80 && high.play(); ++i)
            sleepSeconds(0.005);
        high.end();
    }

    const Capture capture = Capture::read(wave);
    ASSERT_LE(fastStart + framesOf(0.35), capture.frames());
    EXPECT_NEAR(frequencyOf(capture, fastStart + framesOf(0.15), fastStart + framesOf(0.35)), 441.0,
                5.0);
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const long at = changes[i];
        const long beforeFrom = at - framesOf(0.25), beforeTo = at - framesOf(0.05);
        const long afterFrom = at + framesOf(0.1), afterTo = at + framesOf(0.3);
        ASSERT_GE(beforeFrom, 0);
        ASSERT_LE(afterTo, capture.frames());
        const double before = capture.rms(beforeFrom, beforeTo);
        const double after = capture.rms(afterFrom, afterTo);
        ASSERT_GT(before, 0.05);
        EXPECT_NEAR(after / before, 0.5, 0.03);
        EXPECT_NEAR(frequencyOf(capture, beforeFrom, beforeTo), 441.0, 5.0);
        EXPECT_NEAR(frequencyOf(capture, afterFrom, afterTo), 661.5, 7.0);
    }
}

TEST_F(AudioVoices, SettingsOutOfRangeAreReportedAndKept) {
    zt_AudioWavBuffer drum;
    struct Case {
        const char* what;
        std::function<bool()> set;
        const char* className;
        const char* method;
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case refused[] = {
        {"gain -0.1", [&] { return drum.setGain(-0.1); }, "zt_AudioBase", "setGain",
         "Gain Range Error"},
        {"gain NaN", [&] { return drum.setGain(nan); }, "zt_AudioBase", "setGain",
         "Gain Range Error"},
        {"gain infinite", [&] { return drum.setGain(inf); }, "zt_AudioBase", "setGain",
         "Gain Range Error"},
        {"pitch 0.49", [&] { return drum.setPitch(0.49); }, "zt_AudioBase", "setPitch",
         "Pitch Range Error"},
        {"pitch 2.01", [&] { return drum.setPitch(2.01); }, "zt_AudioBase", "setPitch",
         "Pitch Range Error"},
        {"pitch NaN", [&] { return drum.setPitch(nan); }, "zt_AudioBase", "setPitch",
         "Pitch Range Error"},
        {"no voices", [&] { return drum.setVoiceCount(0); }, "zt_AudioOggBuffer", "setVoiceCount",
         "Voice Count Error"},
        {"33 voices", [&] { return drum.setVoiceCount(33); }, "zt_AudioOggBuffer", "setVoiceCount",
         "Voice Count Error"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.set());
        expectOnlyReport(c.className, c.method, 1, c.message);
        EXPECT_EQ(drum.getGain(), 1.0);
        EXPECT_EQ(drum.getPitch(), 1.0);
        EXPECT_EQ(drum.getVoiceCount(), zt_AudioOggBuffer::AUDIO_DEFAULT_VOICES);
    }
    EXPECT_TRUE(drum.setGain(0.0));
    EXPECT_TRUE(drum.setPitch(0.5));
    EXPECT_TRUE(drum.setPitch(2.0));
    EXPECT_TRUE(drum.setVoiceCount(32));
    EXPECT_EQ(drum.getGain(), 0.0);
    EXPECT_EQ(drum.getPitch(), 2.0);
    EXPECT_EQ(drum.getVoiceCount(), 32);
    EXPECT_TRUE(pendingReports().empty());
    // Nothing loaded, nothing to fire.
    EXPECT_FALSE(drum.fire());

    // A sound's rate times its pitch must be a rate that plays at its speed.
    struct RateCase {
        int rate;
        double refused;
        double taken;
    };
    for (const RateCase& c :
         {RateCase{384000, 1.01, 1.0}, RateCase{300000, 1.5, 1.25}, RateCase{1500, 0.6, 0.7}}) {
        SCOPED_TRACE(c.rate);
        zt_AudioWavBuffer sound;
        const std::string path = folder + "/rate.wav";
        writeFile(path, pcmWav(1, c.rate, 16, pcm16(std::vector<float>(64, 0.1f))));
        ASSERT_TRUE(sound.open(path));
        EXPECT_FALSE(sound.setPitch(c.refused));
        expectOnlyReport("zt_AudioBase", "setPitch", 1, "Pitch Range Error");
        EXPECT_TRUE(sound.setPitch(c.taken));
        EXPECT_EQ(sound.getPitch(), c.taken);
    }
}

// Fired plays hold sources of their own: the device stays open for them until end(), and a
// smaller pool stops the plays fired longest ago.
TEST_F(AudioVoices, FiredPlaysHoldTheDeviceUntilTheSoundEnds) {
    auto other = std::make_unique<zt_AudioWavBuffer>();
    zt_AudioWavBuffer drum;
    ASSERT_TRUE(drum.open(clicks));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(drum.fire());
    EXPECT_EQ(drum.getVoicesPlaying(), zt_AudioOggBuffer::AUDIO_DEFAULT_VOICES);
    EXPECT_EQ(drum.getId(), -1);
    EXPECT_EQ(zt_AudioBase::sourcesInUse(), 1);
    EXPECT_TRUE(drum.setVoiceCount(2));
    EXPECT_EQ(drum.getVoicesPlaying(), 2);

    other.reset();
    EXPECT_TRUE(zt_AudioBase::isDeviceReady());
    drum.end();
    EXPECT_EQ(drum.getVoicesPlaying(), 0);
    EXPECT_EQ(zt_AudioBase::sourcesInUse(), 0);
    // Fired again after end(), the sound is handed to OpenAL afresh.
    EXPECT_TRUE(drum.fire());
    EXPECT_EQ(drum.getVoicesPlaying(), 1);
}
