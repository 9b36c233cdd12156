// Alt+Enter full-screen switching of a game window driven by real key events, on a test display of
// 1024 x 768 pixels (under Wine, whose only display mode is the display's own).
#include "FullScreenScriptedDisplay.h"
#include "support/DisplayPolicy.h"
#include "support/InputXdo.h"
#include "support/NativeWindows.h"
#include <zt/app/GameWindow.h>
#include <zt/app/KeyState.h>

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <FL/x.H>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using zt_input_test::run;
using zt_input_test::updateUntil;

namespace {

struct Rect {
    int x, y, w, h;
};

#ifdef _WIN32
// The native window's client area on the screen as Windows has it. The X window Wine shows it in
// also holds the frame Wine draws.
Rect onScreen(const Fl_Window& window) {
    const HWND handle = fl_xid(&window);
    RECT client{};
    POINT origin{0, 0};
    if (!handle || !GetClientRect(handle, &client) || !ClientToScreen(handle, &origin))
        return {-1, -1, -1, -1};
    return {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
}
#else
// The value after "label:" in xwininfo's output, or -1.
int infoValue(const std::string& info, const std::string& label) {
    const std::size_t at = info.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(info.c_str() + at + label.size());
}

// The native window's rectangle on the screen as the X server has it.
Rect onScreen(const Fl_Window& window) {
    const std::string info = run("xwininfo -id " + zt_input_test::xid(window));
    return {infoValue(info, "Absolute upper-left X:"), infoValue(info, "Absolute upper-left Y:"),
            infoValue(info, "Width:"), infoValue(info, "Height:")};
}
#endif

// Closes the full-screen failure box as a player would, with Return, once it appears; started
// before the switch, which waits for the box to be closed.
class FailureBoxCloser {
public:
    FailureBoxCloser() : closer([this] { closeWhenShown(); }) {}
    ~FailureBoxCloser() { closer.join(); }
    FailureBoxCloser(const FailureBoxCloser&) = delete;
    FailureBoxCloser& operator=(const FailureBoxCloser&) = delete;
    bool seen() const { return boxSeen; }

private:
    void closeWhenShown() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // xwininfo shows UTF-8 window names as they are, which xdotool's search does not.
            std::istringstream tree(run("xwininfo -root -children"));
            std::string line, box;
            while (box.empty() && std::getline(tree, line))
                if (line.find("\"フルスクリーン化失敗\"") != std::string::npos)
                    std::istringstream(line) >> box;
            if (!box.empty()) {
                boxSeen = true;
                // The switching keys may still be down; Return with Alt, or a Return already
                // down, would not press the box's button.
                run("xdotool keyup Return keyup Alt_L windowfocus --sync " + box + " key Return");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> boxSeen{false};
    std::thread closer;
};

// Statuses from a script, for the combinations real key events cannot make on their own.
struct ScriptedKeys : ztut_KeySource {
    zt_KeyStatus altLeft, altRight, enter;
    ScriptedKeys(zt_KeyStatus left, zt_KeyStatus right, zt_KeyStatus enterStatus)
        : altLeft(left), altRight(right), enter(enterStatus) {}
    zt_KeyStatus keyStatus(int) const override { return KEY_IDLE; }
    zt_KeyStatus specialKeyStatus(int code) const override {
        if (code == NAMED_KEY_ALT_L) return altLeft;
        if (code == NAMED_KEY_ALT_R) return altRight;
        if (code == NAMED_KEY_ENTER) return enter;
        return KEY_IDLE;
    }
};

class FullScreenInput : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        int width = 0, height = 0;
        Fl::screen_xywh(left, top, width, height);
        if (width != 1024 || height != 768) GTEST_SKIP() << "needs a 1024 x 768 screen";
    }

    // A key pressed and released within one update is not seen, so Enter stays down until the
    // switch has happened.
    void pressEnter(bool fullScreenAfter) {
        run("xdotool keydown Return");
        EXPECT_TRUE(updateUntil(
            game, [&] { return game.fullScreenSwitcher().isFullScreen() == fullScreenAfter; }));
        run("xdotool keyup Return");
    }

    // Keys a failed check left down would disturb the next test on the same display.
    void TearDown() override { run("xdotool keyup Return keyup Alt_L keyup Alt_R"); }

    // Opens the game window at width x height with the keyboard focus.
    void openAt(int width, int height) {
        game.setSize(width, height);
        game.open();
        ASSERT_TRUE(zt_input_test::focusGameWindow(game));
        home = {game.window().x(), game.window().y(), width, height};
    }

    // Window mode: the top-level window has the widget's size at its old place, the widget fills
    // it.
    void expectWindowMode() {
        const Fl_Window& window = game.window();
        EXPECT_FALSE(game.fullScreenSwitcher().isFullScreen());
        EXPECT_EQ(window.x(), home.x);
        EXPECT_EQ(window.y(), home.y);
        EXPECT_EQ(window.w(), home.w);
        EXPECT_EQ(window.h(), home.h);
        EXPECT_EQ(game.widget().recordedX(), 0);
        EXPECT_EQ(game.widget().recordedY(), 0);
        EXPECT_EQ(game.widget().w(), home.w);
        EXPECT_EQ(game.widget().h(), home.h);
        // One more frame sends FLTK's requests for the window made anew to the X server.
        game.update();
        const Rect shown = onScreen(window);
        EXPECT_EQ(shown.w, home.w);
        EXPECT_EQ(shown.h, home.h);
    }

    ztut_GameWindow game;
    Rect home{};
    int left = 0, top = 0;
};

} // namespace

TEST_F(FullScreenInput, AltEnterCoversTheScreenWithTheWidgetCentredAndAgainRestoresTheWindow) {
    openAt(800, 600);
    // Twice, as the window made anew for window mode must take the keys as before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(zt_input_test::focusGameWindow(game));
        run("xdotool keydown Alt_L");
        pressEnter(true);

        const Fl_Window& window = game.window();
        EXPECT_EQ(window.x(), 0);
        EXPECT_EQ(window.y(), 0);
        EXPECT_EQ(window.w(), 1024);
        EXPECT_EQ(window.h(), 768);
        EXPECT_EQ(window.color(), FL_BLACK);
        const Rect shown = onScreen(window);
        EXPECT_EQ(shown.x, 0);
        EXPECT_EQ(shown.y, 0);
        EXPECT_EQ(shown.w, 1024);
        EXPECT_EQ(shown.h, 768);
        zt_Window& widget = game.widget();
        EXPECT_EQ(widget.x(), 112);
        EXPECT_EQ(widget.y(), 84);
        EXPECT_EQ(widget.w(), 800);
        EXPECT_EQ(widget.h(), 600);
        EXPECT_EQ(widget.recordedX(), 112);
        EXPECT_EQ(widget.recordedY(), 84);
        EXPECT_EQ(game.fullScreenSwitcher().modeWidthInUse(), 1024);
        EXPECT_EQ(game.fullScreenSwitcher().modeHeightInUse(), 768);

        // The pointer over the centred widget reads relative to the widget, not to the screen.
        run("xdotool mousemove 122 104");
        int x = -1, y = -1;
        EXPECT_TRUE(updateUntil(game,
                                [&] {
                                    widget.mousePosition(x, y, true);
                                    return x == 10 && y == 20;
                                }))
            << x << "," << y;

        // Stays on over further frames, then Enter again with Alt still held goes back.
        for (int frame = 0; frame < 3; ++frame)
            game.update();
        EXPECT_TRUE(game.fullScreenSwitcher().isFullScreen());
        pressEnter(false);
        run("xdotool keyup Alt_L");
        expectWindowMode();
        EXPECT_EQ(game.fullScreenSwitcher().modeWidthInUse(), 0);
    }
}

TEST_F(FullScreenInput, EitherAltDownWithEnterJustPressedTogglesAndNothingElseDoes) {
    openAt(800, 600);
    struct Case {
        zt_KeyStatus altLeft, altRight, enter;
        bool toggles;
    };
    const Case cases[] = {
        {KEY_PRESSED, KEY_IDLE, KEY_PRESSED, true},
        {KEY_HELD, KEY_IDLE, KEY_PRESSED, true},
        {KEY_IDLE, KEY_PRESSED, KEY_PRESSED, true},
        {KEY_RELEASED, KEY_HELD, KEY_PRESSED, true},
        {KEY_RELEASED, KEY_RELEASED, KEY_PRESSED, false},
        {KEY_IDLE, KEY_IDLE, KEY_PRESSED, false},
        {KEY_HELD, KEY_HELD, KEY_HELD, false},
        {KEY_HELD, KEY_IDLE, KEY_RELEASED, false},
    };
    ztut_FullScreenSwitcher& switcher = game.fullScreenSwitcher();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.altLeft << " " << c.altRight << " " << c.enter);
        ASSERT_TRUE(zt_input_test::focusGameWindow(game));
        switcher.followKeys(ScriptedKeys(c.altLeft, c.altRight, c.enter));
        EXPECT_EQ(switcher.isFullScreen(), c.toggles);
        if (!c.toggles) continue;
        // With the focus kept and no keys, full screen stays on; switching on again is a no-op.
        game.update();
        switcher.followKeys(ScriptedKeys(KEY_IDLE, KEY_IDLE, KEY_IDLE));
        EXPECT_TRUE(switcher.isFullScreen());
        EXPECT_TRUE(switcher.toFullScreen());
        EXPECT_EQ(game.widget().recordedX(), 112);
        switcher.toWindow();
        expectWindowMode();
        switcher.toWindow();
        expectWindowMode();
    }
}

TEST_F(FullScreenInput, EnterHeldBeforeAltDoesNothing) {
    openAt(800, 600);
    run("xdotool keydown Return");
    ASSERT_TRUE(updateUntil(game, [&] { return game.specialKeyStatus(NAMED_KEY_ENTER) != 0; }));
    game.update();
    ASSERT_EQ(game.specialKeyStatus(NAMED_KEY_ENTER), KEY_HELD);
    run("xdotool keydown Alt_L");
    ASSERT_TRUE(
        updateUntil(game, [&] { return game.specialKeyStatus(NAMED_KEY_ALT_L) == KEY_PRESSED; }));
    game.update();
    EXPECT_EQ(game.specialKeyStatus(NAMED_KEY_ALT_L), KEY_HELD);
    run("xdotool keyup Alt_L");
    run("xdotool keyup Return");
    EXPECT_TRUE(updateUntil(game, [&] { return game.specialKeyStatus(NAMED_KEY_ENTER) == 0; }));
    expectWindowMode();
}

TEST_F(FullScreenInput, FocusGoingToAnotherProgramEndsFullScreen) {
    zt_input_test::OtherClient other;
    ASSERT_FALSE(other.window().empty()) << "the other client's window did not appear";
    openAt(800, 600);
    run("xdotool keydown Alt_L");
    pressEnter(true);
    run("xdotool keyup Alt_L");
    run("xdotool windowfocus --sync " + other.window());
    ASSERT_TRUE(updateUntil(game, [&] { return !game.fullScreenSwitcher().isFullScreen(); }));
    expectWindowMode();
}

TEST_F(FullScreenInput, AResizedWindowGoesToFullScreenAtItsNewSizeAndBackToIt) {
    game.setResizable(true);
    openAt(640, 480);
    zt_input_test::resizeFromOutside(game.window(), 700, 500);
    ASSERT_TRUE(
        updateUntil(game, [&] { return game.viewWidth() == 700 && game.viewHeight() == 500; }));
    home = {game.window().x(), game.window().y(), 700, 500};
    run("xdotool keydown Alt_L");
    pressEnter(true);
    // The screen-sized window does not pull the widget along: it keeps the player's size,
    // centred, over further frames too.
    for (int frame = 0; frame < 3; ++frame)
        game.update();
    const zt_Window& widget = game.widget();
    EXPECT_EQ(widget.x(), (1024 - 700) / 2);
    EXPECT_EQ(widget.y(), (768 - 500) / 2);
    EXPECT_EQ(widget.w(), 700);
    EXPECT_EQ(widget.h(), 500);
    EXPECT_EQ(game.viewWidth(), 700);
    EXPECT_EQ(game.viewHeight(), 500);
    // The screen-sized window is made anew, and on a loaded machine it may take the keys only
    // after Alt went down: Alt+Enter is pressed anew once the window sees Alt, as a player would.
    run("xdotool keyup Alt_L");
    game.update();
    run("xdotool keydown Alt_L");
    ASSERT_TRUE(updateUntil(game, [&] { return game.specialKeyStatus(NAMED_KEY_ALT_L) != 0; }));
    pressEnter(false);
    run("xdotool keyup Alt_L");
    expectWindowMode();
    EXPECT_EQ(game.viewWidth(), 700);
    EXPECT_EQ(game.viewHeight(), 500);
}

TEST_F(FullScreenInput, AWidgetLargerThanTheScreenShowsTheFailureBoxAndKeepsTheWindow) {
    openAt(1100, 800);
    bool shown = false;
    {
        FailureBoxCloser closer;
        run("xdotool keydown Alt_L keydown Return");
        shown = updateUntil(
            game, [&] { return closer.seen(); }, 10);
    }
    ASSERT_TRUE(shown) << "no message box captioned フルスクリーン化失敗";
    expectWindowMode();
    EXPECT_EQ(game.fullScreenSwitcher().modeWidthInUse(), 0);
}

TEST_F(FullScreenInput, OtherWindowsAreRecordedBeforeTheModeChangeAndPutBackAfterItOrItsFailure) {
    using zt_fullscreen_test::mode;
    openAt(800, 600);
    zt_fullscreen_test::ScriptedDisplay display;
    display.current = mode(1920, 1080, 32, 60);
    display.modes = {mode(640, 480, 32, 60), mode(1024, 768, 32, 60)};
    display.monitor = {0, 0, 1024, 768};
    ztut_FullScreenSwitcher switcher(display);
    switcher.attach(&game.window(), &game.widget());

    ASSERT_TRUE(switcher.toFullScreen());
    EXPECT_EQ(display.calls, "windows change top ");
    // The first mode that fits is 1024 x 768: the widget keeps its size in its middle.
    EXPECT_EQ(game.window().w(), 1024);
    EXPECT_EQ(game.window().h(), 768);
    EXPECT_EQ(game.widget().x(), 112);
    EXPECT_EQ(game.widget().y(), 84);
    switcher.toWindow();
    EXPECT_EQ(display.calls, "windows change top restore windows untop ");
    expectWindowMode();

    // A system box that cannot be shown gives FLTK's box in its place.
    display.calls.clear();
    display.refuseChange = true;
    display.boxShown = false;
    bool shown = false;
    {
        FailureBoxCloser closer;
        EXPECT_FALSE(switcher.toFullScreen());
        shown = closer.seen();
    }
    EXPECT_TRUE(shown) << "no message box captioned フルスクリーン化失敗";
    // Put back before the box, which waits for the player.
    EXPECT_EQ(display.calls, "windows change windows box ");
    EXPECT_FALSE(switcher.isFullScreen());
    expectWindowMode();
}

#ifdef _WIN32
using zt_test::NativeWindows;

namespace {

// Where the other windows sit after full screen has come and gone, a mode change having moved
// them; `between` runs while full screen is on.
template <typename Between>
void throughFullScreen(ztut_GameWindow& game, const std::vector<HWND>& moved, Between between) {
    ASSERT_TRUE(zt_input_test::focusGameWindow(game));
    ASSERT_TRUE(game.fullScreenSwitcher().toFullScreen());
    for (HWND window : moved)
        NativeWindows::moveTo(window, 500, 400);
    between();
    game.fullScreenSwitcher().toWindow();
    NativeWindows::pump();
}

} // namespace

TEST_F(FullScreenInput, OtherShownTitledUnownedWindowsGetTheirPlacesBackAndNoOthersDo) {
    openAt(800, 600);
    NativeWindows windows;
    HWND first = windows.make(L"zt first", 40, 50);
    HWND second = windows.make(L"zt second", 240, 60);
    HWND untitled = windows.make(L"", 60, 260);
    HWND owned = windows.make(L"zt owned", 260, 270, first);
    HWND hidden = windows.make(L"zt hidden", 80, 300, nullptr, false);
    HWND hiding = windows.make(L"zt hiding", 100, 320);
    HWND maximized = windows.make(L"zt maximized", 20, 20);
    ShowWindow(maximized, SW_MAXIMIZE);
    throughFullScreen(game, {first, second, untitled, owned, hidden, hiding},
                      [&] { ShowWindow(hiding, SW_HIDE); });
    EXPECT_EQ(NativeWindows::placedAt(first).x, 40);
    EXPECT_EQ(NativeWindows::placedAt(first).y, 50);
    EXPECT_EQ(NativeWindows::placedAt(second).x, 240);
    EXPECT_EQ(NativeWindows::placedAt(second).y, 60);
    EXPECT_TRUE(IsZoomed(maximized));
    for (HWND window : {untitled, owned, hidden, hiding})
        EXPECT_EQ(NativeWindows::placedAt(window).x, 500);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_FALSE(IsWindowVisible(hiding)) << "a window that hid itself meanwhile stays hidden";
    EXPECT_EQ(GetForegroundWindow(), fl_xid(&game.window()))
        << "putting windows back must not take the focus from the game";
}

TEST_F(FullScreenInput, OnlyTheFirst128OtherWindowsAreRemembered) {
    openAt(800, 600);
    NativeWindows windows;
    std::vector<HWND> made;
    for (int i = 0; i < 130; ++i)
        made.push_back(windows.make((L"zt window " + std::to_wstring(i)).c_str(), 10 + i, 20));
    throughFullScreen(game, made, [] {});
    int restored = 0;
    for (HWND window : made)
        restored += NativeWindows::placedAt(window).x != 500;
    // Windows of other programs on this desktop may take some of the places.
    EXPECT_LE(restored, 128);
    EXPECT_GE(restored, 120);
}

TEST_F(FullScreenInput, SwitchingToAnotherProgramLeavesTheGameWindowJustBelowItAndInactive) {
    zt_test::OtherProgram notepad;
    ASSERT_NE(notepad.window, nullptr) << "notepad did not show its window";
    openAt(800, 600);
    ASSERT_TRUE(zt_input_test::focusGameWindow(game));
    ASSERT_TRUE(game.fullScreenSwitcher().toFullScreen());
    const HWND window = fl_xid(&game.window());
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Alt+Tab: the other program comes to the front, and the game sees its focus gone.
    ASSERT_TRUE(NativeWindows::bringToFront(notepad.window));
    ASSERT_TRUE(updateUntil(game, [&] { return !game.fullScreenSwitcher().isFullScreen(); }));
    NativeWindows::pump();
    EXPECT_FALSE(GetWindowLongW(fl_xid(&game.window()), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(NativeWindows::shownWindowAbove(fl_xid(&game.window())), notepad.window)
        << "the game window is to be just below the program the player went to";
    EXPECT_EQ(GetForegroundWindow(), notepad.window) << "and not take the focus from it";
}

TEST_F(FullScreenInput, DestroyingTheGameWindowInFullScreenPutsTheOtherWindowsBack) {
    NativeWindows windows;
    HWND other = windows.make(L"zt other", 40, 50);
    {
        ztut_GameWindow doomed;
        doomed.setSize(800, 600);
        ASSERT_TRUE(doomed.open());
        ASSERT_TRUE(zt_input_test::focusGameWindow(doomed));
        ASSERT_TRUE(doomed.fullScreenSwitcher().toFullScreen());
        NativeWindows::moveTo(other, 500, 400);
    }
    NativeWindows::pump();
    EXPECT_EQ(NativeWindows::placedAt(other).x, 40);
}
#endif
