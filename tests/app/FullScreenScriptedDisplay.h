#pragma once
// A scripted display for full-screen switching: a monitor with a fixed mode list, the other
// windows of a desktop, and a record of what the switcher asked of them.

#include <zt/app/FullScreenSwitcher.h>

#include <map>
#include <string>
#include <vector>

namespace zt_fullscreen_test {

using zt_platform::DesktopWindow;
using zt_platform::DisplayMode;
using zt_platform::ScreenArea;
using zt_platform::WindowHandle;
using zt_platform::WindowPlacement;

// A display that offers a fixed list and records what it is asked for.
class ScriptedDisplay : public zt_platform::DisplaySystem {
public:
    bool currentReadable = true;
    DisplayMode current;
    std::vector<DisplayMode> modes;
    // When set, every index past the list offers this mode: a list that never ends.
    bool endless = false;
    DisplayMode endlessMode;
    bool refuseChange = false;
    // The monitor holding the window, as it is after a change of mode.
    ScreenArea monitor{0, 0, 1920, 1080};
    bool focused = true;
    bool boxShown = true;
    // The desktop's windows, and where each one sits now.
    std::vector<DesktopWindow> windows;
    std::map<WindowHandle, WindowPlacement> placements;

    int modesRead = 0;
    std::vector<DisplayMode> changes;
    int restores = 0;
    std::vector<bool> onTop;
    // Every window handle the monitor and focus questions named.
    std::vector<WindowHandle> asked;
    std::vector<WindowHandle> boxOwners;
    std::string calls;

    bool currentMode(WindowHandle window, DisplayMode& mode) override {
        asked.push_back(window);
        if (currentReadable) mode = current;
        return currentReadable;
    }
    bool modeAt(WindowHandle window, int index, DisplayMode& mode) override {
        asked.push_back(window);
        ++modesRead;
        if (index >= 0 && index < int(modes.size())) {
            mode = modes[std::size_t(index)];
            return true;
        }
        if (endless) mode = endlessMode;
        return endless;
    }
    bool changeMode(WindowHandle window, const DisplayMode& mode) override {
        asked.push_back(window);
        changes.push_back(mode);
        calls += "change ";
        return !refuseChange;
    }
    void restoreMode() override {
        ++restores;
        calls += "restore ";
    }
    bool monitorArea(WindowHandle window, ScreenArea& area) override {
        asked.push_back(window);
        area = monitor;
        return true;
    }
    bool hasFocus(WindowHandle window) override {
        asked.push_back(window);
        return focused;
    }
    void keepOnTop(WindowHandle, bool on) override {
        onTop.push_back(on);
        calls += on ? "top " : "untop ";
    }
    std::vector<DesktopWindow> desktopWindows() override {
        calls += "windows ";
        return windows;
    }
    bool placement(WindowHandle window, WindowPlacement& placement) override {
        const auto found = placements.find(window);
        if (found == placements.end()) return false;
        placement = found->second;
        return true;
    }
    void place(WindowHandle window, const WindowPlacement& placement) override {
        calls += "place:" + std::to_string(window) + " ";
        placements[window] = placement;
    }
    bool showMessageBox(WindowHandle owner, const std::string&, const std::string&) override {
        boxOwners.push_back(owner);
        calls += "box ";
        return boxShown;
    }

    // Adds a window of the desktop at (x, y), shown, unowned and titled unless changed through
    // the reference, which holds until the next window is added.
    DesktopWindow& addWindow(WindowHandle handle, int x, int y) {
        DesktopWindow window;
        window.handle = handle;
        window.shown = true;
        window.titled = true;
        windows.push_back(window);
        WindowPlacement placement;
        placement.normal = {x, y, 160, 120};
        placements[handle] = placement;
        return windows.back();
    }
    // Where the window's normal form sits now.
    int xOf(WindowHandle handle) { return placements[handle].normal.x; }
    // What a mode change does to the windows: every one moves.
    void moveEveryWindowTo(int x) {
        for (auto& entry : placements)
            entry.second.normal.x = x;
    }
};

inline DisplayMode mode(int width, int height, int bits, int rate) {
    DisplayMode m;
    m.width = width;
    m.height = height;
    m.bitsPerPixel = bits;
    m.refreshRate = rate;
    return m;
}

} // namespace zt_fullscreen_test
