#include "InputXdo.h"

#include "FrameWait.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt_input_test {

namespace {

using Clock = std::chrono::steady_clock;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string xid(const Fl_Window& window) {
    return std::to_string(static_cast<unsigned long>(fl_xid(&window)));
}

bool updateUntil(ztut_GameWindow& game, const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        game.update();
    }
    return true;
}

bool focusGameWindow(ztut_GameWindow& game) {
    Fl_Window& top = game.window();
    // FLTK names the window before the server has it: Xlib sends the creation and the mapping
    // only when it flushes, and the server maps it later still. xdotool may focus only a window
    // that the server shows.
    const auto viewable = [&] {
        if (!top.shown() || fl_xid(&top) == 0) return false;
        XWindowAttributes attributes;
        XSync(fl_display, False);
        return XGetWindowAttributes(fl_display, fl_xid(&top), &attributes) != 0 &&
               attributes.map_state == IsViewable;
    };
    if (!zt_test::waitForFrame(viewable, [&] { game.update(); })) return false;
    run("xdotool windowfocus --sync " + xid(top));
    return updateUntil(game, [&] {
        const Fl_Widget* focus = Fl::focus();
        return focus && (focus == &top || top.contains(focus));
    });
}

OtherClient::OtherClient() {
    pid = fork();
    if (pid == 0) {
        execlp("xmessage", "xmessage", "-title", "zt_other_client", "-geometry", "+700+600",
               "other client", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (id.empty() && Clock::now() < end) {
        id = trimmed(run("xdotool search --onlyvisible --name '^zt_other_client$' 2>/dev/null"
                         " | head -n 1"));
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

OtherClient::~OtherClient() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace zt_input_test
