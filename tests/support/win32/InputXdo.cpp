#include "support/InputXdo.h"

#include <FL/x.H>

namespace zt_input_test {

std::string xid(const Fl_Window& window) {
    // Wine's X11 driver keeps the X window that shows a Windows window in this property.
    const HWND handle = fl_xid(&window);
    if (!handle) return "0";
    const HANDLE x = GetPropA(handle, "__wine_x11_whole_window");
    return std::to_string(reinterpret_cast<std::uintptr_t>(x));
}

bool shownBySystem(const Fl_Window& window) {
    return window.visible() != 0;
}

void requestFocus(const Fl_Window& window) {
    // Wine follows X focus changes only for windows a window manager handles; its own
    // (unmanaged) windows are activated the Windows way, and Wine then moves the X focus.
    const HWND handle = fl_xid(&window);
    SetForegroundWindow(handle);
    SetActiveWindow(handle);
    SetFocus(handle);
    run("xdotool windowfocus --sync " + xid(window));
}

} // namespace zt_input_test
