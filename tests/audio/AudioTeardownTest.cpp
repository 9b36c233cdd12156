// Tear-down of the sounds a game holds, in every state the game leaves them in: after the last
// one goes, the device is closed and OpenAL Soft has no source or buffer of ours left to delete.
#include <zt/audio/AudioBase.h>
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include "support/AudioFixtures.h"
#include "support/FreshProcess.h"
#include "support/HostShell.h"
#include <zt/math/Vector.h>

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace zt_audio_test;

namespace {

// The sounds of the game in its order of construction: music, two drums, a positioned chime.
struct GameSounds {
    zt_AudioStream bgm;
    zt_AudioWavBuffer drumA;
    zt_AudioWavBuffer drumS;
    zt_AudioWavBuffer chime;
    zt_AudioOggBuffer music;
};

// What a run of the game did to its sounds before it ended.
enum class LastState { OPENED_ONLY, PLAYING, PAUSED, STOPPED, ENDED, FINISHED, OPEN_FAILED };

class AudioTeardown : public testing::TestWithParam<LastState> {
protected:
    void SetUp() override {
        folder = makeTempFolder("teardown");
        wav = folder + "/drum.wav";
        std::vector<float> samples(2205);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i % 40 < 20) ? 0.4f : -0.4f;
        writeFile(wav, pcmWav(1, 22050, 16, pcm16(samples)));
        ogg = folder + "/music.ogg";
        ASSERT_TRUE(encodeOgg(ogg, 2, 44100, 44100 * 3,
                              [](int, long f) { return (f % 60 < 30) ? 0.2f : -0.2f; }));
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Brings every sound into the state and polls them as a few frames of the game would.
    void drive(GameSounds& s, LastState state) {
        const bool fail = state == LastState::OPEN_FAILED;
        const std::string missing = folder + "/missing";
        ASSERT_EQ(s.bgm.open(fail ? missing : ogg), !fail);
        s.bgm.setLoopMode(true);
        ASSERT_EQ(s.drumA.open(fail ? missing : wav), !fail);
        ASSERT_EQ(s.drumS.open(fail ? missing : wav), !fail);
        ASSERT_EQ(s.chime.open(fail ? missing : wav), !fail);
        s.chime.setLoopMode(true);
        s.chime.setPosition(zt_Vector(0, 0, 0));
        s.chime.setReferenceDistance(100.0);
        ASSERT_EQ(s.music.open(fail ? missing : ogg), !fail);
        if (state == LastState::OPENED_ONLY || fail) return;

        for (int frame = 0; frame < 10; ++frame) {
            s.bgm.play();
            s.drumA.play();
            s.music.play();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(zt_AudioBase::sourcesInUse(), 0);
        switch (state) {
        case LastState::PAUSED:
            s.bgm.pause();
            s.drumA.pause();
            s.music.pause();
            break;
        case LastState::STOPPED:
            s.bgm.stop();
            s.drumA.stop();
            s.music.stop();
            break;
        case LastState::ENDED:
            s.bgm.end();
            s.drumA.end();
            s.music.end();
            EXPECT_EQ(zt_AudioBase::sourcesInUse(), 0);
            break;
        case LastState::FINISHED:
            // The 0.1 s drum runs out while it is polled; play() then reports false.
            for (int frame = 0; frame < 400 && s.drumA.play(); ++frame)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_FALSE(s.drumA.play());
            break;
        default:
            break;
        }
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << "an OpenAL error was left pending";
    }

    std::string folder;
    std::string wav;
    std::string ogg;
};

TEST_P(AudioTeardown, LeavesNoSourceBufferOrOpenDevice) {
    ZT_RUN_IN_FRESH_PROCESS();
    // OpenAL Soft names every source and buffer still alive when its device closes.
    zt_test::setEnvironment("ALSOFT_LOGLEVEL", "2");
    testing::internal::CaptureStderr();
    {
        auto sounds = std::make_unique<GameSounds>();
        drive(*sounds, GetParam());
        sounds.reset();
        EXPECT_EQ(zt_AudioBase::sourcesInUse(), 0);
        EXPECT_FALSE(zt_AudioBase::isDeviceReady());
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Deleted"), std::string::npos) << log;
    EXPECT_EQ(log.find("possible leak"), std::string::npos) << log;
}

// Readable test names for the states.
std::string stateName(const testing::TestParamInfo<LastState>& info) {
    static const char* const NAMES[] = {"OpenedOnly", "Playing",  "Paused",    "Stopped",
                                        "Ended",      "Finished", "OpenFailed"};
    return NAMES[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(GameStates, AudioTeardown,
                         testing::Values(LastState::OPENED_ONLY, LastState::PLAYING,
                                         LastState::PAUSED, LastState::STOPPED, LastState::ENDED,
                                         LastState::FINISHED, LastState::OPEN_FAILED),
                         stateName);

} // namespace
