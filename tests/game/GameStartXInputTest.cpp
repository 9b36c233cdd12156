// Starts the built game under the test display, checks its window and first frame, and closes it
// with Escape as a player would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Runs a shell command, given at most ten seconds, and returns what it printed on standard output.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(("timeout 10 " + command).c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// The value after "label:" in xwininfo's output, or -1.
int infoValue(const std::string& info, const std::string& label) {
    const std::size_t at = info.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(info.c_str() + at + label.size());
}

// The game process: started by the test, and killed by pid if the test leaves it running.
class Game {
public:
    Game() {
        pid = fork();
        if (pid == 0) {
            execl(ZT_GAME_PATH, ZT_GAME_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Game() {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits up to `limit` for the game to end; its exit code, or -1 if it did not exit normally.
    int waitForExit(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool running() {
        int status = 0;
        if (exited) return false;
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
        return !exited;
    }

    pid_t pid = -1;

private:
    bool exited = false;
};

// The screen pixel at (x, y) as its 8-bit red, green and blue; all -1 when it cannot be read.
struct Rgb {
    int r = -1, g = -1, b = -1;
};

Rgb screenPixel(const std::filesystem::path& shot, int x, int y) {
    run("import -window root '" + shot.string() + "' 2>/dev/null");
    std::ostringstream command;
    command << "convert '" << shot.string() << "' -crop 1x1+" << x << "+" << y
            << " -depth 8 -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]'"
            << " info:- 2>/dev/null";
    Rgb pixel;
    std::istringstream(run(command.str())) >> pixel.r >> pixel.g >> pixel.b;
    return pixel;
}

// 0.3 x 255 is 76.5, which GL may round either way; the other channels are exact.
bool isBackground(const Rgb& p) {
    return (p.r == 76 || p.r == 77) && p.g == 153 && p.b == 204;
}

} // namespace

TEST(GameStart, OpensItsWindowDrawsTheBackgroundAndEndsWithZeroOnEscape) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display";
    Game game;
    ASSERT_GT(game.pid, 0);

    // The window appears within a few seconds.
    std::string id;
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (id.empty() && Clock::now() < giveUp && game.running()) {
        id = run("xdotool search --onlyvisible --name '^ZTUT Window$' 2>/dev/null | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
            id.pop_back();
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(id.empty()) << "no window named \"ZTUT Window\"";

    const std::string info = run("xwininfo -id " + id);
    EXPECT_EQ(infoValue(info, "Width:"), 800) << info;
    EXPECT_EQ(infoValue(info, "Height:"), 600) << info;
    const int left = infoValue(info, "Absolute upper-left X:");
    const int top = infoValue(info, "Absolute upper-left Y:");

    // The background (0.3, 0.6, 0.8) in 8-bit channels, once the first frame is on the screen:
    // near the top-right corner the camera looks over the ground into the sky.
    const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                       ("zt_game_start_" + std::to_string(getpid()) + ".png");
    Rgb pixel;
    const auto drawBy = Clock::now() + std::chrono::seconds(5);
    do {
        pixel = screenPixel(shot, left + 790, top + 10);
    } while (!isBackground(pixel) && Clock::now() < drawBy);
    std::filesystem::remove(shot);
    EXPECT_TRUE(isBackground(pixel)) << pixel.r << "," << pixel.g << "," << pixel.b;

    run("xdotool windowfocus " + id + " 2>/dev/null");
    run("xdotool key --clearmodifiers Escape");
    EXPECT_EQ(game.waitForExit(std::chrono::seconds(5)), 0);
}
