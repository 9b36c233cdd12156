#pragma once
// A scripted display for full-screen switching: a fixed mode list, and a record of what the
// switcher asked of it.

#include <zt/app/FullScreenSwitcher.h>

#include <string>
#include <vector>

namespace zt_fullscreen_test {

using zt_platform::DisplayMode;

// A display that offers a fixed list and records what it is asked for.
class ScriptedDisplay : public ztut_FullScreenSystem {
public:
    bool currentReadable = true;
    DisplayMode current;
    std::vector<DisplayMode> modes;
    // When set, every index past the list offers this mode: a list that never ends.
    bool endless = false;
    DisplayMode endlessMode;
    bool refuseChange = false;

    int modesRead = 0;
    std::vector<DisplayMode> changes;
    int restores = 0;
    std::vector<bool> onTop;
    std::string calls;

    bool currentMode(DisplayMode& mode) override {
        if (currentReadable) mode = current;
        return currentReadable;
    }
    bool modeAt(int index, DisplayMode& mode) override {
        ++modesRead;
        if (index >= 0 && index < int(modes.size())) {
            mode = modes[std::size_t(index)];
            return true;
        }
        if (endless) mode = endlessMode;
        return endless;
    }
    bool changeMode(const DisplayMode& mode) override {
        changes.push_back(mode);
        calls += "change ";
        return !refuseChange;
    }
    void restoreMode() override {
        ++restores;
        calls += "restore ";
    }
    void keepOnTop(bool on) override {
        onTop.push_back(on);
        calls += on ? "top " : "untop ";
    }
    void recordOtherWindows() override { calls += "record "; }
    void restoreOtherWindows() override { calls += "replace "; }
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
