/*
 * Tells whether an X server answers at DISPLAY by opening a connection and closing it at once; an
 * empty string means it does, any other text says why not.
 */
#include "support/DisplayPolicy.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace zt_test {

std::string probeDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "no X display: DISPLAY is not set (ctest starts an Xvfb of its own; by hand, set "
               "DISPLAY or run under xvfb-run)";
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "no X display: " + std::string(name) + " does not answer";
    XCloseDisplay(display);
    return std::string();
}

} // namespace zt_test
