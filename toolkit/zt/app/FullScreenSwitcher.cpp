#include <zt/app/FullScreenSwitcher.h>

#include <zt/app/KeyState.h>
#include <zt/app/Window.h>
#include <zt/platform/Platform.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <string>

namespace {

const char* const ZTUT_FULL_SCREEN_FAILED_CAPTION = "フルスクリーン化失敗";
const char* const ZTUT_FULL_SCREEN_FAILED_TEXT =
    "この環境ではフルスクリーン化できませんでした。\n"
    "画面のプロパティを確認するか、ウィンドウモードでプレイしてください。";

// How long a re-created full-screen window may take to get the keyboard focus back, in seconds.
const double ZTUT_FOCUS_WAIT_SECONDS = 0.5;

// A display driver's list ends long before this; a list that does not end is not searched on.
const int ZTUT_MAX_DISPLAY_MODES = 4096;
// The game's frame rate: a display at this rate shows every frame once.
const int ZTUT_FULL_SCREEN_REFRESH_RATE = 60;

// Only the first ones found are remembered around a mode change.
const std::size_t ZTUT_MAX_RECORDED_WINDOWS = 128;

// Sizes are compared as the system's unsigned counts, so a negative request fits no mode.
bool isAtLeast(const zt_platform::DisplayMode& mode, int width, int height) {
    return unsigned(mode.width) >= unsigned(width) && unsigned(mode.height) >= unsigned(height);
}

// FLTK font slot for the message text; FLTK's own fonts have no Japanese glyphs.
const Fl_Font ZTUT_MESSAGE_FONT = FL_FREE_FONT;
const Fl_Fontsize ZTUT_MESSAGE_FONT_SIZE = 14;

bool isSame(const zt_platform::WindowPlacement& a, const zt_platform::WindowPlacement& b) {
    return a.showState == b.showState && a.flags == b.flags && a.minimizedX == b.minimizedX &&
           a.minimizedY == b.minimizedY && a.maximizedX == b.maximizedX &&
           a.maximizedY == b.maximizedY && a.normal.x == b.normal.x && a.normal.y == b.normal.y &&
           a.normal.width == b.normal.width && a.normal.height == b.normal.height;
}

bool isDownNow(zt_KeyStatus status) {
    return status == KEY_PRESSED || status == KEY_HELD;
}

// FLTK's alert in the place of the system's box, with its one button (the Return button)
// labelled OK and a font that shows the text, for this box only.
void showFallbackFailureBox() {
    // FLTK keeps the name's pointer, so it lives as long as the program.
    static const std::string fontName = " " + zt_platform::japaneseFontFamily();
    const char* const closeLabel = fl_close;
    const Fl_Font font = fl_message_font_;
    const Fl_Fontsize size = fl_message_size_;
    if (fontName.size() > 1) {
        Fl::set_font(ZTUT_MESSAGE_FONT, fontName.c_str());
        fl_message_font(ZTUT_MESSAGE_FONT, ZTUT_MESSAGE_FONT_SIZE);
    }
    fl_close = fl_ok;
    fl_message_title(ZTUT_FULL_SCREEN_FAILED_CAPTION);
    fl_alert("%s", ZTUT_FULL_SCREEN_FAILED_TEXT);
    fl_close = closeLabel;
    fl_message_font(font, size);
}

} // namespace

void ztut_FullScreenSwitcher::attach(Fl_Window* top, zt_Window* gl) {
    topWindow = top;
    glWindow = gl;
    fullScreen = false;
}

bool ztut_FullScreenSwitcher::toFullScreen() {
    if (fullScreen) return true;
    if (!topWindow || !glWindow) return false;
    recordOtherWindows();
    savedX = topWindow->x();
    savedY = topWindow->y();
    savedWidth = glWindow->w();
    savedHeight = glWindow->h();
    topWindow->fullscreen();
    if (changeDisplayMode(0, savedWidth, savedHeight) != 1) {
        topWindow->fullscreen_off(savedX, savedY, savedWidth, savedHeight);
        restoreOtherWindows();
        showFailureBox();
        return false;
    }
    // The monitor as the new mode has it: a monitor beside the primary one keeps its corner.
    zt_platform::ScreenArea monitor;
    if (!display.monitorArea(windowHandle(), monitor)) monitor = {};
    topWindow->resize(monitor.x, monitor.y, modeWidth, modeHeight);
    topWindow->color(FL_BLACK);
    topWindow->redraw();
    glWindow->resizeWindow((modeWidth - savedWidth) / 2, (modeHeight - savedHeight) / 2, savedWidth,
                           savedHeight);
    fullScreen = true;
    // Without a window manager FLTK makes the window anew, and it gets the keyboard back only
    // with that window's keyboard grab; until then the focus test would end full screen at once.
    for (double waited = 0; !topWindowHasFocus() && waited < ZTUT_FOCUS_WAIT_SECONDS;
         waited += 0.01)
        Fl::wait(0.01);
    return true;
}

void ztut_FullScreenSwitcher::toWindow() {
    if (!fullScreen) return;
    topWindow->fullscreen_off(savedX, savedY, savedWidth, savedHeight);
    // FLTK only clears the full-screen flag of a window that was closed meanwhile; shown again,
    // it is to come back as a window.
    if (!topWindow->shown()) topWindow->resize(savedX, savedY, savedWidth, savedHeight);
    glWindow->resizeWindow(0, 0, savedWidth, savedHeight);
    display.restoreMode();
    restoreOtherWindows();
    // Let go last, so that nothing put back afterwards lifts it over the window the player is in.
    display.keepOnTop(windowHandle(), false);
    modeWidth = 0;
    modeHeight = 0;
    fullScreen = false;
}

int ztut_FullScreenSwitcher::changeDisplayMode(int mode, int width, int height) {
    if (mode == 0) return enterDisplayMode(width, height) ? 1 : 0;
    if (mode == 1) {
        display.restoreMode();
        display.keepOnTop(windowHandle(), false);
        modeWidth = 0;
        modeHeight = 0;
    }
    return 1;
}

bool ztut_FullScreenSwitcher::enterDisplayMode(int width, int height) {
    const zt_platform::WindowHandle window = windowHandle();
    zt_platform::DisplayMode current;
    if (!display.currentMode(window, current)) return false;
    if (current.width == width && current.height == height) {
        modeWidth = width;
        modeHeight = height;
    } else {
        zt_platform::DisplayMode found;
        if (!findDisplayMode(current, width, height, found)) return false;
        modeWidth = found.width;
        modeHeight = found.height;
        if (!display.changeMode(window, found)) {
            modeWidth = 0;
            modeHeight = 0;
            return false;
        }
    }
    // Another of the program's windows in front (an alert, the error list) must not end up
    // under a topmost game window.
    if (display.hasFocus(window)) display.keepOnTop(window, true);
    return true;
}

bool ztut_FullScreenSwitcher::findDisplayMode(const zt_platform::DisplayMode& current, int width,
                                              int height, zt_platform::DisplayMode& found) {
    // A mode that names no rate runs at the display's own one; drivers that name none (basic and
    // virtual displays) would otherwise never allow full screen.
    const zt_platform::WindowHandle window = windowHandle();
    bool ownRateFound = false;
    zt_platform::DisplayMode mode;
    for (int index = 0; index < ZTUT_MAX_DISPLAY_MODES && display.modeAt(window, index, mode);
         ++index) {
        if (!isAtLeast(mode, width, height) || mode.bitsPerPixel != current.bitsPerPixel) continue;
        if (mode.refreshRate == ZTUT_FULL_SCREEN_REFRESH_RATE) {
            found = mode;
            return true;
        }
        if (mode.refreshRate == 0 && !ownRateFound) {
            found = mode;
            ownRateFound = true;
        }
    }
    return ownRateFound;
}

void ztut_FullScreenSwitcher::recordOtherWindows() {
    recorded.clear();
    // The window going full screen is placed by the switcher itself. A cloaked window is not on
    // this desktop's screen, so the mode change does not move it.
    const zt_platform::WindowHandle own = windowHandle();
    for (const zt_platform::DesktopWindow& window : display.desktopWindows()) {
        if (recorded.size() >= ZTUT_MAX_RECORDED_WINDOWS) break;
        if (window.handle == own || !window.shown || window.owned || !window.titled ||
            window.desktop || window.cloaked)
            continue;
        RecordedWindow entry{window.handle, {}};
        if (display.placement(window.handle, entry.placement)) recorded.push_back(entry);
    }
}

void ztut_FullScreenSwitcher::restoreOtherWindows() {
    // A window closed since is not found; one that has hidden itself or gone off this desktop
    // since stays so, and one where it was is left alone.
    for (const zt_platform::DesktopWindow& window : display.desktopWindows()) {
        if (!window.shown || window.cloaked) continue;
        for (const RecordedWindow& entry : recorded) {
            zt_platform::WindowPlacement now;
            if (entry.handle == window.handle &&
                !(display.placement(window.handle, now) && isSame(now, entry.placement)))
                display.place(window.handle, entry.placement);
        }
    }
}

void ztut_FullScreenSwitcher::showFailureBox() {
    // Owned by the game window only while the player is in it; otherwise by none, so that
    // another of the program's windows keeps its place in front.
    const zt_platform::WindowHandle window = windowHandle();
    const zt_platform::WindowHandle owner = display.hasFocus(window) ? window : 0;
    if (!display.showMessageBox(owner, ZTUT_FULL_SCREEN_FAILED_CAPTION,
                                ZTUT_FULL_SCREEN_FAILED_TEXT))
        showFallbackFailureBox();
}

void ztut_FullScreenSwitcher::followKeys(const ztut_KeySource& keys) {
    if (!topWindow) return;
    const bool alt = isDownNow(keys.specialKeyStatus(NAMED_KEY_ALT_L)) ||
                     isDownNow(keys.specialKeyStatus(NAMED_KEY_ALT_R));
    if (alt && keys.specialKeyStatus(NAMED_KEY_ENTER) == KEY_PRESSED) {
        if (fullScreen)
            toWindow();
        else
            toFullScreen();
    }
    if (fullScreen && !topWindowHasFocus()) toWindow();
}

bool ztut_FullScreenSwitcher::topWindowHasFocus() const {
    const Fl_Widget* focus = Fl::focus();
    return focus && (focus == topWindow || topWindow->contains(focus));
}

zt_platform::WindowHandle ztut_FullScreenSwitcher::windowHandle() const {
    // FLTK may make the native window anew, so its handle is asked for each time.
    return topWindow ? zt_platform::WindowHandle(fl_xid(topWindow)) : 0;
}
