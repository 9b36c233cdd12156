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

bool playerCanResize(const Fl_Window& window) {
    return (GetWindowLongW(fl_xid(&window), GWL_STYLE) & WS_THICKFRAME) != 0;
}

void resizeFromOutside(const Fl_Window& window, int width, int height) {
    // A frame dragged by the player ends in the same size change of the Windows window; Wine
    // resizes the X window after it.
    const HWND handle = fl_xid(&window);
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(handle, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(handle, GWL_EXSTYLE)));
    SetWindowPos(handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace zt_input_test
