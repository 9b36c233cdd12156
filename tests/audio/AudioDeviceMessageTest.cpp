// Without a sound device a program says so once, in one line, and the audio libraries' own
// messages stay off the terminal unless ZT_AUDIO_VERBOSE asks for them.
#include <zt/audio/AudioBase.h>
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include "support/AudioFixtures.h"
#include "support/FreshProcess.h"
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zt_audio_test;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char* const NO_DEVICE_LINE =
    ": no sound device (There was an error opening the ALC device); running without sound";

} // namespace

// The game's eight sounds, each trying the device again, print one line between them.
TEST(AudioDeviceMessage, OneLineSaysTheProgramRunsWithoutSound) {
    // OpenAL Soft reads its log level when it is loaded: the copy gets it from here. At 3 it
    // tells of every step, on Windows too.
    if (!zt_test::inFreshProcess()) {
        zt_test::setEnvironment("ALSOFT_LOGLEVEL", "3");
        zt_test::runInFreshProcess();
        zt_test::unsetEnvironment("ALSOFT_LOGLEVEL");
        return;
    }
    const std::string folder = makeTempFolder("device_message");
    const std::string wav = folder + "/tone.wav";
    writeFile(wav, pcmWav(1, 22050, 16, pcm16(std::vector<float>(2205, 0.25f))));
    // A backend that looks for a device and tells of its failure: on Linux ALSA, asked for a
    // device it does not know, prints half a dozen lines of its own, and OpenAL Soft one more.
    const std::string conf = folder + "/alsoft.conf";
    std::ofstream(conf) << "[alsa]\ndevice = zt-no-such-device\n";
    zt_test::setEnvironment("ALSOFT_CONF", conf);
#ifdef _WIN32
    zt_test::setEnvironment("ALSOFT_DRIVERS", "zt-no-such-backend");
#else
    zt_test::setEnvironment("ALSOFT_DRIVERS", "alsa");
#endif
    zt_test::unsetEnvironment("ZT_AUDIO_VERBOSE");

    testing::internal::CaptureStderr();
    {
        std::vector<std::unique_ptr<zt_AudioBase>> sounds;
        for (int i = 0; i < 7; ++i) {
            auto sound = std::make_unique<zt_AudioWavBuffer>();
            EXPECT_TRUE(sound->open(wav));
            EXPECT_TRUE(sound->play());
            EXPECT_FALSE(sound->fire());
            sounds.push_back(std::move(sound));
        }
        sounds.push_back(std::make_unique<zt_AudioStream>());
        EXPECT_FALSE(zt_AudioBase::isDeviceReady());
    }
    const std::vector<std::string> quiet = linesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(quiet.size(), 1u) << testing::PrintToString(quiet);
    EXPECT_TRUE(endsWith(quiet[0], NO_DEVICE_LINE)) << quiet[0];
    EXPECT_EQ(quiet[0].find('/'), std::string::npos) << "the program's name, not its path";

    // Asked for, the libraries' messages come through at every try; the line is not said again.
    zt_test::setEnvironment("ZT_AUDIO_VERBOSE", "1");
    testing::internal::CaptureStderr();
    { zt_AudioWavBuffer sound; }
    const std::string verbose = testing::internal::GetCapturedStderr();
    EXPECT_EQ(verbose.find(NO_DEVICE_LINE), std::string::npos) << verbose;
#ifdef _WIN32
    EXPECT_NE(verbose.find("[ALSOFT]"), std::string::npos) << verbose;
#else
    EXPECT_NE(verbose.find("AL lib: (II)"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("ALSA lib"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("zt-no-such-device"), std::string::npos) << verbose;
#endif
    zt_test::unsetEnvironment("ZT_AUDIO_VERBOSE");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
