#include "DisplayPolicy.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace zt_test {

std::string missingDisplay() {
    // Asked once: the answer holds for the process, and opening a display costs a round trip.
    static const std::string reason = [] {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return std::string("no X display: DISPLAY is not set (ctest starts an Xvfb of its "
                               "own; by hand, set DISPLAY or run under xvfb-run)");
        Display* display = XOpenDisplay(nullptr);
        if (!display) return "no X display: " + std::string(name) + " does not answer";
        XCloseDisplay(display);
        return std::string();
    }();
    return reason;
}

bool runByCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

bool haveDisplay() {
    const std::string reason = missingDisplay();
    if (reason.empty()) return true;
    if (runByCi()) ADD_FAILURE() << reason << " (CI is set)";
    return false;
}

} // namespace zt_test
