/*
 * Creates, plays and destroys real sounds and checks when the shared OpenAL device opens, when it
 * closes and what playing leaves behind. The device, its current context and the count of sources
 * in use belong to the whole process, so each test reads them back after a sound comes or goes.
 * Lifetimes therefore matter: resets and inner scopes end a sound just before the device is
 * checked. Playback is polled, with `play()` called over and over between short sleeps and
 * `tell()` showing how far the sound has got. Tests that set environment variables run in a fresh
 * process.
 */
#include <zt/audio/AudioBase.h>
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include "support/AudioFixtures.h"
#include "support/FreshProcess.h"
#include "support/HostShell.h"
#include <zt/base/ErrorService.h>
#include <zt/scene/Model.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace zt_audio_test;

namespace {

// Gives each test its own scratch folder with a one-second mono WAV: 22050 samples at 22050 Hz, a
// square wave of 50 samples a period, which makes 441 Hz.
class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        folder = makeTempFolder("base");
        wav = folder + "/tone.wav";
        std::vector<float> samples(22050);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i % 50 < 25) ? 0.3f : -0.3f;
        writeFile(wav, pcmWav(1, 22050, 16, pcm16(samples)));
    }
    void TearDown() override {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // teardown.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::string folder;
    std::string wav;
};

} // namespace

// The first sound opens the device and later ones share its context. No sound here holds a source,
// so the first to go closes the device although two others are still alive.
TEST_F(AudioDevice, OpensOnceAndClosesWhenASoundGoesWhileNoneHoldsASource) {
    auto a = std::make_unique<zt_AudioWavBuffer>();
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(zt_AudioBase::isDeviceReady());
    auto b = std::make_unique<zt_AudioWavBuffer>();
    auto c = std::make_unique<zt_AudioStream>();
    EXPECT_EQ(alcGetCurrentContext(), context);
    // An id of -1 means that no source is held. `pause()` must not take one, or the device would
    // stay open at the reset below.
    EXPECT_EQ(a->getId(), -1);
    a->pause();
    EXPECT_EQ(a->getId(), -1);
    EXPECT_EQ(zt_AudioBase::sourcesInUse(), 0);

    a.reset();
    EXPECT_FALSE(zt_AudioBase::isDeviceReady());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // These two outlive the device; destroying them must not open it again.
    b.reset();
    c.reset();
    EXPECT_FALSE(zt_AudioBase::isDeviceReady());
}

TEST_F(AudioDevice, SoundNeedingASourceAfterTheDeviceClosedOpensItAgain) {
    auto a = std::make_unique<zt_AudioWavBuffer>();
    zt_AudioWavBuffer b;
    ASSERT_TRUE(b.open(wav));
    // `b` was opened while the device was up but holds no source yet, so this reset closes the
    // device under it. Its loaded blocks must survive for the `play()` below.
    a.reset();
    ASSERT_FALSE(zt_AudioBase::isDeviceReady());

    EXPECT_TRUE(b.play());
    EXPECT_TRUE(zt_AudioBase::isDeviceReady());
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(zt_AudioBase::sourcesInUse(), 1);
    // Waits at most about 2 s (400 rounds of 5 ms) for the position to reach 0.1 s, well inside
    // the one-second tone.
    for (int i = 0; i < 400 && b.tell() < 0.1; ++i) {
        b.play();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    b.play();
    EXPECT_GE(b.tell(), 0.1);
}

TEST_F(AudioDevice, DestroyingAPlayingSoundDeletesItsSourceAndBuffers) {
    // The log level has to be in the environment before OpenAL Soft first reads it, which a fresh
    // process makes possible.
    ZT_RUN_IN_FRESH_PROCESS();
    // OpenAL Soft warns about every source and buffer still alive when the device closes.
    zt_test::setEnvironment("ALSOFT_LOGLEVEL", "2");
    std::string ogg = folder + "/music.ogg";
    ASSERT_TRUE(
        encodeOgg(ogg, 1, 22050, 44100, [](int, long f) { return (f % 40 < 20) ? 0.2f : -0.2f; }));
    // The leak warnings come when the device closes, so the capture has to span the whole life of
    // both sounds.
    testing::internal::CaptureStderr();
    {
        auto drum = std::make_unique<zt_AudioWavBuffer>();
        auto bgm = std::make_unique<zt_AudioStream>();
        ASSERT_TRUE(drum->open(wav));
        ASSERT_TRUE(bgm->open(ogg));
        EXPECT_TRUE(drum->play());
        EXPECT_TRUE(bgm->play());
        EXPECT_EQ(zt_AudioBase::sourcesInUse(), 2);
        // With the music still holding a source the device stays up; it closes only when that last
        // source is given back.
        drum.reset();
        EXPECT_EQ(zt_AudioBase::sourcesInUse(), 1);
        EXPECT_TRUE(zt_AudioBase::isDeviceReady());
        bgm.reset();
        EXPECT_EQ(zt_AudioBase::sourcesInUse(), 0);
        EXPECT_FALSE(zt_AudioBase::isDeviceReady());
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Deleted"), std::string::npos) << log;
}

TEST_F(AudioDevice, WithoutAnyDeviceEverySoundStaysSilent) {
    ZT_RUN_IN_FRESH_PROCESS();
    // The wave backend refuses to open without a file name, and it is the only one allowed.
    std::string conf = folder + "/alsoft.conf";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the library is pointed at it.
    std::ofstream(conf) << "[wave]\nfile =\n";
    zt_test::setEnvironment("ALSOFT_CONF", conf);
    zt_test::setEnvironment("ALSOFT_DRIVERS", "wave");
    std::string ogg = folder + "/music.ogg";
    ASSERT_TRUE(encodeOgg(ogg, 2, 44100, 44100 * 3,
                          [](int, long f) { return (f % 40 < 20) ? 0.2f : -0.2f; }));

    // Only the first constructor runs inside the capture, which ties the message to the attempt to
    // open the device.
    testing::internal::CaptureStderr();
    zt_AudioWavBuffer drum;
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(zt_AudioBase::isDeviceReady());
    EXPECT_NE(printed.find("There was an error opening the ALC device"), std::string::npos)
        << printed;

    zt_AudioStream bgm;
    zt_AudioOggBuffer music;
    // Loading needs no device: all three files open and keep their blocks even though nothing can
    // be heard.
    ASSERT_TRUE(drum.open(wav));
    ASSERT_TRUE(bgm.open(ogg));
    ASSERT_TRUE(music.open(ogg));
    bgm.setLoopMode(true);
    music.setLoopMode(true);
    drum.setPosition(1.0, 2.0, 3.0);
    // Results are ignored on purpose; what counts is that repeated calls neither crash nor bring a
    // device up.
    for (int i = 0; i < 20; ++i) {
        drum.play();
        bgm.play();
        music.play();
    }
    bgm.pause();
    drum.seek(0.0);
    bgm.seek(0.5);
    EXPECT_LE(drum.tell(), 0.0);
    drum.stop();
    drum.end();
    bgm.end();
    EXPECT_FALSE(zt_AudioBase::isDeviceReady());
}

namespace {

// What a program may have done to OpenAL before its last sound goes.
enum class BeforeClose { PLAYED_PARTIAL_FRAME_WAV, LEFT_AN_ERROR_PENDING, CLEARED_THE_CONTEXT };

} // namespace

// ALUT refuses to close the device while an OpenAL error is pending or no context is current;
// it then stays open and refuses to open again (OpenAL Soft names the device at exit).
TEST_F(AudioDevice, DeviceClosesAndOpensAgainWhateverWasLeftBehind) {
    ZT_RUN_IN_FRESH_PROCESS();
    // 4097 bytes of 16-bit mono end inside a frame.
    std::vector<uint8_t> data = pcm16(std::vector<float>(2048, 0.25f));
    // 2048 samples give 4096 bytes, and this one makes 4097.
    data.push_back(0x7f);
    const std::string partial = folder + "/partial.wav";
    writeFile(partial, pcmWav(1, 8000, 16, data));
    for (BeforeClose disturbance :
         {BeforeClose::PLAYED_PARTIAL_FRAME_WAV, BeforeClose::LEFT_AN_ERROR_PENDING,
          BeforeClose::CLEARED_THE_CONTEXT}) {
        SCOPED_TRACE(static_cast<int>(disturbance));
        {
            zt_AudioWavBuffer sound;
            ASSERT_TRUE(sound.open(partial));
            ASSERT_EQ(sound.getBlockCount(), 1);
            // The odd byte is cut when the file opens. OpenAL rejects buffer data that is not a
            // whole number of frames, and that error would then be pending at close.
            EXPECT_EQ(sound.getBlockSize(0), 4096);
            for (int i = 0; i < 200 && sound.play(); ++i) {
                EXPECT_EQ(alGetError(), AL_NO_ERROR);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // `alGetError` also clears what it returns, so the disturbance below is the only error
            // left for the close.
            EXPECT_EQ(alGetError(), AL_NO_ERROR);
            if (disturbance == BeforeClose::LEFT_AN_ERROR_PENDING) {
                // No source has this name, so the call leaves an error that nobody reads before
                // `sound` is destroyed.
                alSourcePlay(0xdeadbeef);
            } else if (disturbance == BeforeClose::CLEARED_THE_CONTEXT) {
                alcMakeContextCurrent(nullptr);
            }
        }
        EXPECT_FALSE(zt_AudioBase::isDeviceReady());
        EXPECT_EQ(alcGetCurrentContext(), nullptr);

        // The next sound opens the device again and is heard: its play position moves.
        zt_AudioWavBuffer next;
        ASSERT_TRUE(next.open(wav));
        EXPECT_TRUE(zt_AudioBase::isDeviceReady());
        for (int i = 0; i < 400 && next.tell() < 0.05; ++i) {
            next.play();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GE(next.tell(), 0.05);
        // Giving the source back first lets the device close when `next` goes, so the following
        // round starts with it shut.
        next.end();
    }
}

TEST_F(AudioDevice, PolledPositionedSoundMovesTheListenerToItsModel) {
    // The listener hangs under a moved parent, so its global placement differs from its own.
    zt_Model parent;
    parent.glMoveTo(5, 0, -3);
    zt_Model listener;
    listener.glMoveTo(0, 100, 400);
    listener.glVec(0, 0, -1);
    listener.glUpvec(0, 1, 0);
    ASSERT_TRUE(listener.setParent(&parent, false));
    // The model is used later, inside `play()`, so it must stay alive until the pointer is cleared
    // at the end of the test.
    zt_AudioBase::setListenerModel(&listener);

    zt_AudioWavBuffer unpositioned;
    ASSERT_TRUE(unpositioned.open(wav));
    unpositioned.play();
    ALfloat position[3] = {-1, -1, -1};
    alGetListenerfv(AL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 0.0f) << "only positioned sounds move the listener";

    zt_AudioWavBuffer chime;
    ASSERT_TRUE(chime.open(wav));
    chime.setPosition(zt_Vector(0, 0, 0));
    chime.play();
    alGetListenerfv(AL_POSITION, position);
    // The parent's (5, 0, -3) plus the listener's own (0, 100, 400) gives (5, 100, 397).
    EXPECT_FLOAT_EQ(position[0], 5.0f);
    EXPECT_FLOAT_EQ(position[1], 100.0f);
    EXPECT_FLOAT_EQ(position[2], 397.0f);
    // OpenAL returns six floats, the forward vector and then the up vector. The parent is moved
    // but not turned, so both equal the listener's own.
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    const ALfloat expected[6] = {0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(orientation[i], expected[i], 1e-6) << "component " << i;
    zt_AudioBase::setListenerModel(nullptr);
    chime.end();
    unpositioned.end();
}
