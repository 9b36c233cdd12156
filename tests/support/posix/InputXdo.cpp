#include "support/InputXdo.h"

#include <FL/x.H>

namespace zt_input_test {

std::string xid(const Fl_Window& window) {
    return std::to_string(static_cast<unsigned long>(fl_xid(&window)));
}

void requestFocus(const Fl_Window& window) {
    run("xdotool windowfocus --sync " + xid(window));
}

} // namespace zt_input_test
