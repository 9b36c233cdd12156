/*
 * Creates plain top-level windows in this process and the window of a second program, and places,
 * raises and inspects them through the Win32 API. Making, moving and raising a window also run
 * pump, because posted messages are handled only when the thread that owns the window fetches
 * them. The second program, notepad, lives as long as its OtherProgram object.
 */
#include "support/NativeWindows.h"

#include <string>

namespace zt_test {

NativeWindows::NativeWindows() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className();
    // A second registration of the class fails harmlessly.
    RegisterClassW(&windowClass);
}

NativeWindows::~NativeWindows() {
    // Destroying an owner also destroys the windows it owns, so a later call in this loop may find
    // its window gone and simply fail.
    for (HWND window : windows)
        DestroyWindow(window);
    pump();
}

HWND NativeWindows::make(const wchar_t* title, int x, int y, HWND owner, bool visible) {
    HWND window = CreateWindowExW(0, className(), title, WS_OVERLAPPEDWINDOW, x, y, 160, 120, owner,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    // Shows the window without taking the activation from the one that has it.
    if (window && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
    windows.push_back(window);
    pump();
    return window;
}

const wchar_t* NativeWindows::className() {
    return L"ZtTestWindow";
}

void NativeWindows::pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

POINT NativeWindows::placedAt(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    // This is the restored position, even while the window is minimised or maximised. For these
    // windows it counts from the work area, not the screen: with a taskbar 40 pixels high at the
    // top, a window at screen y 100 gives 60. moveTo takes screen coordinates.
    return {placement.rcNormalPosition.left, placement.rcNormalPosition.top};
}

void NativeWindows::moveTo(HWND window, int x, int y) {
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
}

// GW_HWNDPREV goes one step up in the Z order, so the first visible window found is the nearest
// one above; null means that none is shown there.
HWND NativeWindows::shownWindowAbove(HWND window) {
    // Programs keep hidden top-level windows of their own (IME, message windows) anywhere in the
    // order; the player sees only the shown ones.
    for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
        if (IsWindowVisible(above)) return above;
    return nullptr;
}

bool NativeWindows::underWine() {
    // Wine's own ntdll tells its version; Windows' has no such export.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

bool NativeWindows::bringToFront(HWND window) {
    // The system may refuse the foreground or grant it late, so the request is repeated up to 100
    // times, 20 ms apart, for about 2 seconds in all.
    for (int attempt = 0; attempt < 100; ++attempt) {
        SetForegroundWindow(window);
        pump();
        if (GetForegroundWindow() == window) return true;
        Sleep(20);
    }
    return false;
}

OtherProgram::OtherProgram() {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // CreateProcessW may write into its command line, so it needs a buffer of its own; the quotes
    // keep a path with spaces together.
    std::wstring line = L"\"" + std::wstring(windows) + L"\\notepad.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return;
    WaitForInputIdle(process.hProcess, 10000);
    // The window can appear after the program first waits for input. The search runs up to 200
    // times, 50 ms apart, and leaves window null when nothing turns up in about 10 seconds.
    for (int attempt = 0; attempt < 200 && !window; ++attempt) {
        EnumWindows(
            [](HWND found, LPARAM self) -> BOOL {
                auto& other = *reinterpret_cast<OtherProgram*>(self);
                DWORD id = 0;
                GetWindowThreadProcessId(found, &id);
                // Owned windows, such as dialogs, and hidden ones are passed over; returning FALSE
                // at the first match ends the enumeration.
                if (id != other.process.dwProcessId || !IsWindowVisible(found) ||
                    GetWindow(found, GW_OWNER))
                    return TRUE;
                other.window = found;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(this));
        if (!window) Sleep(50);
    }
}

OtherProgram::~OtherProgram() {
    if (!process.hProcess) return;
    // TerminateProcess only starts the ending, hence the wait of up to 5 seconds before the
    // handles are closed.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

} // namespace zt_test
