// The built game started on X servers of the test's own that cannot give it OpenGL: it says why
// on the console and in an alert, and ends with failure instead of running on with a grey window.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An Xvfb of the test's own with extra arguments; it picks a free display number itself.
class PrivateDisplay {
public:
    explicit PrivateDisplay(const std::vector<std::string>& arguments) {
        int numberPipe[2];
        if (pipe(numberPipe) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(numberPipe[0]);
            // It tries display numbers in use before it finds a free one, and says so each time.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::vector<std::string> words = {
                "Xvfb",      "-displayfd", std::to_string(numberPipe[1]),
                "-screen",   "0",          "1024x768x24",
                "-nolisten", "tcp"};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(numberPipe[1]);
        std::string number;
        pollfd wait{numberPipe[0], POLLIN, 0};
        char c = 0;
        while (pid > 0 && poll(&wait, 1, 10000) > 0 && read(numberPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(numberPipe[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~PrivateDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", empty when the server did not come up.
    const std::string& display() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GameDisplay : public testing::Test {
protected:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) previousDisplay = display;
        log = (fs::temp_directory_path() / ("zt_game_display_" + std::to_string(getpid()) + ".log"))
                  .string();
    }
    void TearDown() override {
        if (previousDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previousDisplay.c_str(), 1);
        fs::remove(log);
    }

    // Runs the game on the display with these variables added; expects its one alert with the
    // reason, closes it as a player would, and gives the exit code and what the game printed.
    void expectRefusal(const PrivateDisplay& server,
                       std::vector<std::pair<std::string, std::string>> environment,
                       const std::string& reason) {
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        // The window helpers ask the display the test process names.
        setenv("DISPLAY", server.display().c_str(), 1);
        environment.push_back({"DISPLAY", server.display()});
        environment.push_back({"ALSOFT_DRIVERS", "null"});
        zt_game_test::GameProcess game(ZT_GAME_PATH, environment, log);
        ASSERT_TRUE(game.started());

        const std::string alert = zt_game_test::waitForWindow(reason, 10);
        ASSERT_FALSE(alert.empty()) << "no alert saying \"" << reason << "\"";
        for (const zt_game_test::XWindow& window : zt_game_test::topLevelWindows())
            EXPECT_EQ(window.name, reason) << "only the alert is shown";
        zt_game_test::run("xdotool windowfocus --sync " + alert + " key Return");
        EXPECT_EQ(game.waitForExit(std::chrono::seconds(10)), 1);

        const std::string printed = readFile(log);
        EXPECT_NE(printed.find("ztgame: " + reason + "\n"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Insufficient GL support"), std::string::npos) << printed;
    }

    std::string previousDisplay;
    std::string log;
};

} // namespace

TEST_F(GameDisplay, AnXServerWithoutGlxIsNamedAndTheGameEndsWithFailure) {
    PrivateDisplay server({"-extension", "GLX"});
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    ASSERT_EQ(zt_game_test::run("env DISPLAY=" + server.display() + " xdpyinfo").find("GLX"),
              std::string::npos);
    expectRefusal(server, {},
                  "This display has no OpenGL support for the game window (an X server needs "
                  "GLX for it).");
}

TEST_F(GameDisplay, AGlContextThatCannotBeMadeIsNamedAndTheGameEndsWithFailure) {
    // The server has GLX but refuses indirect contexts, the only kind the game then asks for.
    PrivateDisplay server({"-iglx"});
    expectRefusal(server, {{"LIBGL_ALWAYS_INDIRECT", "1"}},
                  "OpenGL is offered, but no GL context could be made for the game window.");
}
