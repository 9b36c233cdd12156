/*
 * Answers through Xlib and xdotool whether an FLTK window is on screen, and gives it the input
 * focus.
 */
#include "support/InputXdo.h"

#include <FL/x.H>

namespace zt_input_test {

std::string xid(const Fl_Window& window) {
    return std::to_string(static_cast<unsigned long>(fl_xid(&window)));
}

bool shownBySystem(const Fl_Window& window) {
    XWindowAttributes attributes;
    // Waits until the server has handled earlier requests, such as a map.
    XSync(fl_display, False);
    return XGetWindowAttributes(fl_display, fl_xid(&window), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void requestFocus(const Fl_Window& window) {
    run("xdotool windowfocus --sync " + xid(window));
}

} // namespace zt_input_test
