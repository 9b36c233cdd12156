// Start-up time of the game: from the moment the process is started to its window being shown,
// and to the first drawn frame, seen as the sky colour (0.3, 0.6, 0.8) near the window's
// top-right corner on the screen. The game is then ended by its pid.
//   bench_StartupTime [path of ztgame, default ./ztgame] [runs, default 5]   (needs DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const char* const GAME_TITLE = "ZTUT Window";
constexpr double GIVE_UP_SECONDS = 30.0;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shown top-level window with the game's title, or 0.
Window findGameWindow(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            XWindowAttributes attributes;
            if (std::strcmp(name, GAME_TITLE) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// Whether the screen shows the sky at (x, y) of the window: 0.3 x 255 may round either way.
bool showsSky(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (r == 76 || r == 77) && g == 153 && b == 204;
}

struct Run {
    double windowMs = -1.0;
    double frameMs = -1.0;
};

Run startOnce(Display* display, const std::string& game) {
    Run run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string folder = game.substr(0, game.find_last_of('/') + 1);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return run;
    Window window = 0;
    while (millisecondsSince(start) < GIVE_UP_SECONDS * 1000.0) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return run;
        if (!window) {
            window = findGameWindow(display);
            if (window) run.windowMs = millisecondsSince(start);
        }
        XWindowAttributes attributes;
        if (window && XGetWindowAttributes(display, window, &attributes) &&
            showsSky(display, window, attributes.width - 10, 10)) {
            run.frameMs = millisecondsSince(start);
            break;
        }
        usleep(500);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // The next run must not find this run's window.
    while (findGameWindow(display))
        usleep(1000);
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::string game = argc > 1 ? argv[1] : "./ztgame";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (runs < 1 || runs > 100) {
        std::fprintf(stderr, "usage: %s [path of ztgame] [runs, 1..100]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_StartupTime: needs DISPLAY (an X server or Xvfb)\n");
        return 1;
    }
    std::vector<double> windows, frames;
    std::printf("start-up of %s, %d runs, ms from fork to window shown / first frame drawn\n",
                game.c_str(), runs);
    for (int i = 0; i < runs; ++i) {
        const Run run = startOnce(display, game);
        std::printf("run %2d %9.1f %9.1f\n", i + 1, run.windowMs, run.frameMs);
        if (run.frameMs < 0) {
            std::fprintf(stderr, "bench_StartupTime: no first frame within %.0f s\n",
                         GIVE_UP_SECONDS);
            XCloseDisplay(display);
            return 1;
        }
        windows.push_back(run.windowMs);
        frames.push_back(run.frameMs);
    }
    std::printf("median %8.1f %9.1f\n", median(windows), median(frames));
    XCloseDisplay(display);
    return 0;
}
