/*
 * Sends real X input to an FLTK window of this process and keeps that window's event loop turning
 * meanwhile. Focusing goes in two waits: first until the server shows the window, then, after the
 * request, until FLTK itself reports the focus. The second client runs as a background process and
 * is found by its title.
 */
#include "InputXdo.h"

#include "FrameWait.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <thread>

namespace zt_input_test {

namespace {

using Clock = std::chrono::steady_clock;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string pointerTo(const Fl_Window& window, int x, int y) {
    return "xdotool mousemove " + std::to_string(window.x_root() + x) + " " +
           std::to_string(window.y_root() + y);
}

bool updateUntil(ztut_GameWindow& game, const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // A condition that already holds returns true without any update. The time is checked only
    // between updates, so a slow one can run past the limit.
    while (!done()) {
        if (Clock::now() > end) return false;
        game.update();
    }
    return true;
}

bool focusGameWindow(ztut_GameWindow& game) {
    Fl_Window& top = game.window();
    if (!updateUntil(game, [&] { return top.shown() && fl_xid(&top) != 0 && shownBySystem(top); }))
        return false;
    requestFocus(top);
    return updateUntil(game, [&] {
        // FLTK may give the focus to a widget inside the window, which counts as well.
        const Fl_Widget* focus = Fl::focus();
        return focus && (focus == &top || top.contains(focus));
    });
}

OtherClient::OtherClient() {
    process = zt_test::startInBackground(
        "xmessage -title zt_other_client -geometry +700+600 'other client'");
    if (process.empty()) return;
    // Polls because the window appears some time after the process starts; after ten seconds id
    // stays empty.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (id.empty() && Clock::now() < end) {
        id = trimmed(run("xdotool search --onlyvisible --name '^zt_other_client$' 2>/dev/null"
                         " | head -n 1"));
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

OtherClient::~OtherClient() {
    zt_test::stopBackground(process);
}

} // namespace zt_input_test
