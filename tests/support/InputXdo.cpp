/*
 * Drives a game window through real window-system input and waits for the effect by stepping the
 * game in the same thread. Focus is requested only after the window is shown, and updateUntil then
 * runs game.update() until FLTK reports it. pressCloseBox only sends its message, so the caller
 * has to keep the game updating for it to arrive.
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

// Command output ends in a newline, which would make an empty search result look like an id and
// spoil later commands built from it.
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
    // The condition is asked before the clock, so one that already holds succeeds even with a
    // limit of 0; a slow update() can overrun the limit.
    while (!done()) {
        if (Clock::now() > end) return false;
        game.update();
    }
    return true;
}

bool focusGameWindow(ztut_GameWindow& game) {
    Fl_Window& top = game.window();
    // Both waits have their own default 3 seconds, so a failing call can take about 6.
    if (!updateUntil(game, [&] { return top.shown() && fl_xid(&top) != 0 && shownBySystem(top); }))
        return false;
    requestFocus(top);
    return updateUntil(game, [&] {
        const Fl_Widget* focus = Fl::focus();
        // The focus may sit on a child widget, such as the GL view, instead of the top-level
        // window.
        return focus && (focus == &top || top.contains(focus));
    });
}

void pressCloseBox(const Fl_Window& window) {
    // xdotool has no such command; Python's ctypes reaches Xlib on any machine with X.
    static const char* const SEND_DELETE = R"(
import ctypes as c, sys
x = c.CDLL("libX11.so.6")
x.XOpenDisplay.restype = c.c_void_p
x.XOpenDisplay.argtypes = [c.c_char_p]
x.XInternAtom.restype = c.c_ulong
x.XInternAtom.argtypes = [c.c_void_p, c.c_char_p, c.c_int]
x.XSendEvent.argtypes = [c.c_void_p, c.c_ulong, c.c_int, c.c_long, c.c_void_p]
x.XFlush.argtypes = [c.c_void_p]
x.XCloseDisplay.argtypes = [c.c_void_p]
class Message(c.Structure):
    _fields_ = [("type", c.c_int), ("serial", c.c_ulong), ("send_event", c.c_int),
                ("display", c.c_void_p), ("window", c.c_ulong), ("message_type", c.c_ulong),
                ("format", c.c_int), ("data", c.c_long * 5)]
class Event(c.Union):
    _fields_ = [("xclient", Message), ("pad", c.c_long * 24)]
display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, c.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
)";
    // The shell gets the script in single quotes, so its text must not contain one; the window id
    // becomes sys.argv[1].
    run("python3 -c '" + std::string(SEND_DELETE) + "' " + xid(window));
}

OtherClient::OtherClient() {
    process = zt_test::startInBackground(
        "xmessage -title zt_other_client -geometry +700+600 'other client'");
    if (process.empty()) return;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (id.empty() && Clock::now() < end) {
        // The anchored pattern matches the whole title only, and head keeps one id if several
        // windows match.
        id = trimmed(run("xdotool search --onlyvisible --name '^zt_other_client$' 2>/dev/null"
                         " | head -n 1"));
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

OtherClient::~OtherClient() {
    zt_test::stopBackground(process);
}

} // namespace zt_input_test
