// Puts what Wine's GL child windows show onto their top-level windows, so that a screenshot of an
// Xvfb screen shows a Windows program's GL widgets as a Windows desktop would. A test helper of
// the Windows suite only: a native X program, started beside the suite's Xvfb and ended with it.
//
// Wine draws a GL window that is a child of another window into an X window of its own, kept off
// screen under a 1 x 1 override-redirect window at (-1, -1) among the root's children, and its
// copy of each frame onto the top-level window fails on this X server. Every 30 ms this program
// finds those windows and copies each onto every top-level window whose client area it fills,
// at the offset of the frame that Wine draws around the client area of an unmanaged window. The
// GL window's colormap is never filled, so its raw pixels, not a screenshot of it, are the frame.
//   wine-gl-mirror            runs until SIGTERM or SIGINT, or until the X server goes
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Wine's frame around an unmanaged window's client area: a border on each side and a caption
// above; no real frame is wider or taller than these.
constexpr int MAX_BORDER = 16;
constexpr int MAX_CAPTION = 64;
constexpr long COPY_INTERVAL_NS = 30L * 1000 * 1000;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

// Windows come and go between a query and the copy that follows it; such errors mean only that
// the window is gone.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

struct Placed {
    Window window;
    XWindowAttributes attributes;
};

bool isGlParent(const XWindowAttributes& a) {
    return a.override_redirect && a.width == 1 && a.height == 1 && a.x == -1 && a.y == -1;
}

std::vector<Placed> children(Display* display, Window parent) {
    std::vector<Placed> placed;
    Window root = 0, up = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &list, &count)) return placed;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, list[i], &attributes) &&
            attributes.map_state == IsViewable)
            placed.push_back({list[i], attributes});
    }
    if (list) XFree(list);
    return placed;
}

// Where a client area of width x height starts inside `top`; false when it does not fit Wine's
// frame around such an area.
bool clientOffset(const XWindowAttributes& top, int width, int height, int& x, int& y) {
    const int wider = top.width - width;
    if (wider < 0 || wider % 2 != 0 || wider / 2 > MAX_BORDER) return false;
    const int border = wider / 2;
    const int caption = top.height - height - 2 * border;
    if (caption < 0 || caption > MAX_CAPTION) return false;
    x = border;
    y = border + caption;
    return true;
}

void mirrorOnce(Display* display, GC gc) {
    const std::vector<Placed> tops = children(display, DefaultRootWindow(display));
    for (const Placed& parent : tops) {
        if (!isGlParent(parent.attributes)) continue;
        for (const Placed& gl : children(display, parent.window)) {
            for (const Placed& top : tops) {
                int x = 0, y = 0;
                if (isGlParent(top.attributes) || top.attributes.depth != gl.attributes.depth ||
                    !clientOffset(top.attributes, gl.attributes.width, gl.attributes.height, x, y))
                    continue;
                XCopyArea(display, gl.window, top.window, gc, 0, 0, unsigned(gl.attributes.width),
                          unsigned(gl.attributes.height), x, y);
            }
        }
    }
    XSync(display, False);
}

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wine-gl-mirror: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreError);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors;
    values.graphics_exposures = False;
    GC gc = XCreateGC(display, DefaultRootWindow(display), GCSubwindowMode | GCGraphicsExposures,
                      &values);
    const timespec interval{0, COPY_INTERVAL_NS};
    while (!stopRequested) {
        mirrorOnce(display, gc);
        nanosleep(&interval, nullptr);
    }
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
