// The built game on a machine without a sound device: it says so in one line, keeps the audio
// libraries' own messages off the terminal, plays on silently and ends with 0 on Escape.
#include "support/AudioFixtures.h"
#include "support/DisplayPolicy.h"
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether a line of output comes from the sound side: ours, ALSA's, OpenAL Soft's or ALUT's.
bool aboutSound(const std::string& line) {
    const std::string lower = lowerCase(line);
    for (const char* word : {"sound", "alsa", "al lib", "alsoft", "alut", "alc", "openal"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(GameSilent, SaysOnceThatItRunsWithoutSoundAndPlaysOn) {
    ZT_NEED_DISPLAY();
    const std::string folder = zt_audio_test::makeTempFolder("game_silent");
    // OpenAL Soft's ALSA backend asked for a device ALSA does not know; under Wine a backend
    // that does not exist.
    const std::string conf = folder + "/alsoft.conf";
    std::ofstream(conf) << "[alsa]\ndevice = zt-no-such-device\n";
#ifdef _WIN32
    const std::string backend = "zt-no-such-backend";
#else
    const std::string backend = "alsa";
#endif
    const std::string log = folder + "/game.log";
    {
        zt_game_test::GameProcess game(ZT_GAME_PATH,
                                       {{"ALSOFT_DRIVERS", backend}, {"ALSOFT_CONF", conf}}, log);
        ASSERT_TRUE(game.started());
        const std::string id = zt_game_test::waitForWindow("ZTUT Window", 10);
        ASSERT_FALSE(id.empty()) << "no game window";
        // A few frames: the drums and the music are polled without a device.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        zt_game_test::focus(id);
        zt_game_test::holdKey("a");
        zt_game_test::holdKey("space");
        zt_game_test::holdKey("Escape");
        EXPECT_EQ(game.waitForExit(std::chrono::seconds(10)), 0);
    }
    std::ifstream in(log);
    std::vector<std::string> sound;
    for (std::string line; std::getline(in, line);) {
        // Windows ends its text lines with a carriage return too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (aboutSound(line)) sound.push_back(line);
    }
    ASSERT_EQ(sound.size(), 1u) << testing::PrintToString(sound);
    EXPECT_EQ(sound[0],
              "ztgame: no sound device (There was an error opening the ALC device); running "
              "without sound");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}
