#include <zt/app/FullScreenSwitcher.h>

#include <zt/app/KeyState.h>
#include <zt/app/Window.h>
#include <zt/platform/Platform.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <string>

namespace {

const char* const ZTUT_FULL_SCREEN_FAILED_CAPTION = "フルスクリーン化失敗";
const char* const ZTUT_FULL_SCREEN_FAILED_TEXT =
    "この環境ではフルスクリーン化できませんでした。\n"
    "画面のプロパティを確認するか、ウィンドウモードでプレイしてください。";

// How long a re-created full-screen window may take to get the keyboard focus back, in seconds.
const double ZTUT_FOCUS_WAIT_SECONDS = 0.5;

// FLTK font slot for the message text; FLTK's own fonts have no Japanese glyphs.
const Fl_Font ZTUT_MESSAGE_FONT = FL_FREE_FONT;
const Fl_Fontsize ZTUT_MESSAGE_FONT_SIZE = 14;

// FLTK's alert, with its one button (the Return button) labelled OK and a font that shows the
// text, for this box only.
void showFailureBox() {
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

bool isDownNow(zt_KeyStatus status) {
    return status == KEY_PRESSED || status == KEY_HELD;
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
    savedX = topWindow->x();
    savedY = topWindow->y();
    savedWidth = glWindow->w();
    savedHeight = glWindow->h();
    topWindow->fullscreen();
    if (changeDisplayMode(0, savedWidth, savedHeight) != 1) {
        topWindow->fullscreen_off(savedX, savedY, savedWidth, savedHeight);
        showFailureBox();
        return false;
    }
    topWindow->resize(0, 0, modeWidth, modeHeight);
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
    glWindow->resizeWindow(0, 0, savedWidth, savedHeight);
    changeDisplayMode(1, 0, 0);
    fullScreen = false;
}

int ztut_FullScreenSwitcher::changeDisplayMode(int mode, int width, int height) {
    if (mode == 0) {
        int newWidth = 0, newHeight = 0;
        if (!zt_platform::enterFullScreenMode(width, height, newWidth, newHeight)) return 0;
        modeWidth = newWidth;
        modeHeight = newHeight;
        return 1;
    }
    if (mode == 1) {
        zt_platform::leaveFullScreenMode();
        modeWidth = 0;
        modeHeight = 0;
    }
    return 1;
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
