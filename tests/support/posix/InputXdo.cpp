/*
 * Asks the X server about the state of an FLTK window, and changes its focus and size from outside
 * through xdotool.
 */
#include "support/InputXdo.h"

#include <FL/x.H>
#include <X11/Xutil.h>

namespace zt_input_test {

std::string xid(const Fl_Window& window) {
    return std::to_string(static_cast<unsigned long>(fl_xid(&window)));
}

bool shownBySystem(const Fl_Window& window) {
    XWindowAttributes attributes;
    // The server first handles the requests still queued on this connection, so its answer
    // includes them.
    XSync(fl_display, False);
    return XGetWindowAttributes(fl_display, fl_xid(&window), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void requestFocus(const Fl_Window& window) {
    run("xdotool windowfocus --sync " + xid(window));
}

bool playerCanResize(const Fl_Window& window) {
    XSizeHints hints{};
    long supplied = 0;
    XSync(fl_display, False);
    if (!XGetWMNormalHints(fl_display, fl_xid(&window), &hints, &supplied)) return true;
    // A window lacking either limit counts as resizable. Limits of 640 x 480 for both fix the
    // size; a difference in one direction is enough for true.
    if (!(hints.flags & PMinSize) || !(hints.flags & PMaxSize)) return true;
    return hints.min_width != hints.max_width || hints.min_height != hints.max_height;
}

void resizeFromOutside(const Fl_Window& window, int width, int height) {
    run("xdotool windowsize " + xid(window) + " " + std::to_string(width) + " " +
        std::to_string(height));
}

} // namespace zt_input_test
