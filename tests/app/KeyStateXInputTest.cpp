// Real key, wheel and pointer events sent with xdotool into a game window under the test display.
#include "support/DisplayPolicy.h"
#include "support/HostShell.h"
#include "support/InputXdo.h"
#include "support/NativeWindows.h"
#include <zt/app/GameWindow.h>
#include <zt/app/KeyState.h>

#include <FL/Fl.H>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using zt_input_test::run;
using zt_input_test::updateUntil;

namespace {

class KeyStateInput : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        game.setSize(320, 240);
        game.open();
        ASSERT_TRUE(zt_input_test::focusGameWindow(game));
    }

    // A key a failed check left down would never be pressed again in the next test.
    void TearDown() override { run("xdotool keyup x keyup z keyup m keyup Shift_L keyup Shift_R"); }

    ztut_GameWindow game;
};

struct KeyCase {
    const char* xdoName;
    bool named;
    int code;
};

} // namespace

TEST_F(KeyStateInput, PressHoldOverThreeUpdatesAndReleaseGiveTheFourStatusesInOrder) {
    const std::vector<KeyCase> cases = {{"x", false, 'x'}, {"Left", true, NAMED_KEY_LEFT}};
    for (const KeyCase& key : cases) {
        SCOPED_TRACE(key.xdoName);
        auto status = [&] {
            return key.named ? game.specialKeyStatus(key.code) : game.keyStatus(key.code);
        };
        ASSERT_EQ(status(), KEY_IDLE);
        run(std::string("xdotool keydown ") + key.xdoName);
        ASSERT_TRUE(updateUntil(game, [&] { return status() != KEY_IDLE; }));
        EXPECT_EQ(status(), KEY_PRESSED);
        game.update();
        EXPECT_EQ(status(), KEY_HELD);
        game.update();
        EXPECT_EQ(status(), KEY_HELD);
        run(std::string("xdotool keyup ") + key.xdoName);
        ASSERT_TRUE(updateUntil(game, [&] { return status() != KEY_HELD; }));
        EXPECT_EQ(status(), KEY_RELEASED);
        game.update();
        EXPECT_EQ(status(), KEY_IDLE);
    }
    // Codes without a table entry are idle rather than read out of bounds.
    EXPECT_EQ(game.keyStatus(255), KEY_IDLE);
    EXPECT_EQ(game.keyStatus(-1), KEY_IDLE);
    EXPECT_EQ(game.specialKeyStatus(32), KEY_IDLE);
    EXPECT_FALSE(game.widget().namedKeyDown(-1, false));
}

TEST_F(KeyStateInput, KeysOfAnotherProgramNeverReadDownAndAKeyHeldWhileTheFocusLeavesReadsUp) {
    zt_input_test::OtherClient other;
    ASSERT_FALSE(other.window().empty()) << "the other client's window did not appear";

    // Held here, then the focus goes to the other program, where the key is released.
    run("xdotool keydown z");
    ASSERT_TRUE(updateUntil(game, [&] { return game.keyStatus('z') == KEY_PRESSED; }));
    run("xdotool windowfocus --sync " + other.window());
    ASSERT_TRUE(updateUntil(game, [&] { return Fl::focus() == nullptr; }));
    EXPECT_FALSE(game.widget().keyDown('z', false));
    run("xdotool keyup z");

    // Pressed in the other program and still held when the focus comes back here.
    run("xdotool keydown x");

    // A marker key pressed here tells that every earlier event has been through this program.
    ASSERT_TRUE(zt_input_test::focusGameWindow(game));
    run("xdotool keydown m");
    bool sawForeignKey = false;
    ASSERT_TRUE(updateUntil(game, [&] {
        sawForeignKey = sawForeignKey || game.keyStatus('x') != KEY_IDLE;
        return game.keyStatus('m') == KEY_PRESSED;
    }));
    EXPECT_FALSE(sawForeignKey);
    EXPECT_FALSE(game.widget().keyDown('x', false));
    EXPECT_FALSE(game.widget().keyDown('z', false)) << "a key released elsewhere stays down";
    run("xdotool keyup x");
    run("xdotool keyup m");
    EXPECT_EQ(game.keyStatus('z'), KEY_IDLE);
}

TEST_F(KeyStateInput, EachShiftKeyReadsAsItselfThoughWindowsSendsBothAsOne) {
    // Under Wine a right Shift from xdotool also arrives as the left one; only the right one is
    // checked here.
    run("xdotool keydown Shift_R");
    ASSERT_TRUE(
        updateUntil(game, [&] { return game.specialKeyStatus(NAMED_KEY_SHIFT_R) == KEY_PRESSED; }));
    game.update();
    EXPECT_EQ(game.specialKeyStatus(NAMED_KEY_SHIFT_R), KEY_HELD);
    run("xdotool keyup Shift_R");
    ASSERT_TRUE(updateUntil(
        game, [&] { return game.specialKeyStatus(NAMED_KEY_SHIFT_R) == KEY_RELEASED; }));
    game.update();
    EXPECT_FALSE(game.widget().namedKeyDown(NAMED_KEY_SHIFT_R, false));
    EXPECT_FALSE(game.widget().namedKeyDown(NAMED_KEY_SHIFT_L, false));

    run("xdotool keydown Shift_L");
    ASSERT_TRUE(
        updateUntil(game, [&] { return game.specialKeyStatus(NAMED_KEY_SHIFT_L) == KEY_PRESSED; }));
    EXPECT_FALSE(game.widget().namedKeyDown(NAMED_KEY_SHIFT_R, false));
    run("xdotool keyup Shift_L");
    ASSERT_TRUE(
        updateUntil(game, [&] { return !game.widget().namedKeyDown(NAMED_KEY_SHIFT_L, false); }));
}

TEST_F(KeyStateInput, ATappedAltOrF10LeavesTheKeysToTheGame) {
    // On Windows either would hand the keyboard to the window's menu, with the game standing
    // still inside update() until Alt or Escape came again.
    for (const char* tapped : {"Alt_L", "Alt_R", "F10"}) {
        SCOPED_TRACE(tapped);
        run(std::string("xdotool key ") + tapped);
        for (int frame = 0; frame < 3; ++frame)
            game.update();
        run("xdotool keydown x");
        EXPECT_TRUE(updateUntil(game, [&] { return game.keyStatus('x') == KEY_PRESSED; }));
        run("xdotool keyup x");
        EXPECT_TRUE(updateUntil(game, [&] { return game.keyStatus('x') == KEY_IDLE; }));
    }
}

#ifdef _WIN32
TEST_F(KeyStateInput, AKeyWhoseReleaseNeverReachesTheWindowReadsUpAtTheNextEvent) {
    run("xdotool keydown x");
    ASSERT_TRUE(updateUntil(game, [&] { return game.keyStatus('x') == KEY_PRESSED; }));
    run("xdotool keyup x");
    // The window menu's own message loop, or a lost release of the first of two Shift keys,
    // leaves the window no release to see; here the test takes the release out of the queue.
    bool taken = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!taken && std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE))
            taken = true;
        Sleep(1);
    }
    ASSERT_TRUE(taken) << "the release did not arrive";
    run("xdotool key m");
    EXPECT_TRUE(updateUntil(game, [&] { return !game.widget().keyDown('x', false); }));
    EXPECT_EQ(game.keyStatus('x'), KEY_RELEASED);
}

namespace {

// The system's beeps as Wine rings them, on the X display's bell, which xkbevd (run in the shell
// beside Wine) notes in a file; nothing where that does not start.
class BellWatch {
public:
    BellWatch() {
        const std::string folder = zt_test::shellPath(testing::TempDir());
        log = folder + "/zt_bells_" + std::to_string(zt_test::processId());
        const std::string config = log + ".cf";
        run("rm -f '" + log + "'; echo 'Bell() shell \"echo bell >> " + log + "\"' > '" + config +
            "'");
        watcher = zt_test::startInBackground("exec xkbevd -cfg '" + config + "'");
    }
    ~BellWatch() {
        zt_test::stopBackground(watcher);
        run("rm -f '" + log + "' '" + log + ".cf'");
    }
    BellWatch(const BellWatch&) = delete;
    BellWatch& operator=(const BellWatch&) = delete;

    // The bells noted so far.
    int count() const { return std::atoi(run("cat '" + log + "' 2>/dev/null | wc -l").c_str()); }
    // Rings the bell as a window without a menu does for a character typed with Alt that it
    // leaves to the system, and waits until it is noted; false when it never is.
    bool ringAndWait() const {
        const int before = count();
        zt_test::NativeWindows windows;
        DefWindowProcW(windows.make(L"zt bell", 0, 0), WM_SYSCHAR, 'x', LPARAM(1) << 29);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (count() > before) return true;
            Sleep(50);
        }
        return false;
    }

private:
    std::string log;
    std::string watcher;
};

} // namespace

TEST_F(KeyStateInput, TheGamesAltCombinationsNeverBeep) {
    BellWatch bells;
    // xkbevd may take a moment to listen; the first bell it notes shows it does.
    ASSERT_TRUE(bells.ringAndWait()) << "the bell watch did not start";
    const int before = bells.count();
    // As a player types them: Alt held over a few frames, the key, then Alt let go.
    for (const char* key : {"x", "z", "a", "s", "Return", "Return"}) {
        SCOPED_TRACE(key);
        for (const std::string& step : {std::string("keydown Alt_L"), std::string("key ") + key,
                                        std::string("keyup Alt_L")}) {
            run("xdotool " + step);
            for (int frame = 0; frame < 5; ++frame)
                game.update();
        }
    }
    EXPECT_FALSE(game.fullScreenSwitcher().isFullScreen()) << "Alt+Enter twice is back";
    // A bell of the keys would be noted before this one.
    ASSERT_TRUE(bells.ringAndWait());
    EXPECT_EQ(bells.count(), before + 1) << "a key combination with Alt beeped";
}
#endif

TEST_F(KeyStateInput, EachWheelNotchIsTakenOnceWithItsDirection) {
    zt_Window& widget = game.widget();
    run(zt_input_test::pointerTo(game.window(), 100, 100));
    ASSERT_TRUE(updateUntil(game, [&] { return widget.mouseInside(); }));
    widget.takeWheelDelta();
    // X buttons 5 and 4 turn the wheel towards and away from the user.
    const std::vector<std::pair<const char*, int>> cases = {{"5", 1}, {"4", -1}};
    for (const auto& [button, notch] : cases) {
        SCOPED_TRACE(button);
        run(std::string("xdotool click ") + button);
        int taken = 0;
        ASSERT_TRUE(updateUntil(game, [&] { return (taken = widget.takeWheelDelta()) != 0; }));
        EXPECT_EQ(taken, notch);
        EXPECT_EQ(widget.takeWheelDelta(), 0);
    }
}

TEST_F(KeyStateInput, MousePositionIsThatOfTheLastMouseEventAndInsideOnlyHidesItOutside) {
    zt_Window& widget = game.widget();
    int x = 0, y = 0;
    run(zt_input_test::pointerTo(game.window(), 30, 40));
    ASSERT_TRUE(updateUntil(game,
                            [&] {
                                widget.mousePosition(x, y, false);
                                return x == 30 && y == 40;
                            }))
        << x << "," << y;
    EXPECT_TRUE(widget.mouseInside());
    widget.mousePosition(x, y, true);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);

    run("xdotool mousedown 1");
    EXPECT_TRUE(updateUntil(game, [&] { return widget.mouseButtonDown(0, true); }));
    EXPECT_FALSE(widget.mouseButtonDown(2, false));
    EXPECT_FALSE(widget.mouseButtonDown(3, false));
    run("xdotool mouseup 1");
    EXPECT_TRUE(updateUntil(game, [&] { return !widget.mouseButtonDown(0, false); }));

    // Far outside the window: this program gets no motion event, so the last position stays.
    const int outsideX = game.window().x_root() + 600, outsideY = game.window().y_root() + 500;
    run("xdotool mousemove " + std::to_string(outsideX) + " " + std::to_string(outsideY));
    ASSERT_TRUE(updateUntil(game, [&] { return !widget.mouseInside(); }));
    widget.mousePosition(x, y, true);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_FALSE(widget.mouseButtonDown(0, true));
    widget.mousePosition(x, y, false);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

namespace {

// Dispatch functions a program installs after the game window: one hands every event on to the
// function it found in charge, the other handles events itself with FLTK's own handling. Each
// counts the mouse pushes it saw, which, unlike keys, never repeat.
Fl_Event_Dispatch chainingFound = nullptr;
int chainingPushes = 0;
int selfPushes = 0;

int chainingDispatch(int event, Fl_Window* window) {
    if (event == FL_PUSH) ++chainingPushes;
    return chainingFound ? chainingFound(event, window) : Fl::handle_(event, window);
}

int selfHandlingDispatch(int event, Fl_Window* window) {
    if (event == FL_PUSH) ++selfPushes;
    return Fl::handle_(event, window);
}

} // namespace

TEST_F(KeyStateInput, DispatchFunctionsInstalledLaterGetEveryEventOnceAndStatusesGoOn) {
    run(zt_input_test::pointerTo(game.window(), 100, 100));
    ASSERT_TRUE(updateUntil(game, [&] { return game.widget().mouseInside(); }));
    // A key pressed and released, then a click, each seen through the game window.
    auto pressAndClick = [&](const std::string& key) {
        const int code = key[0];
        run("xdotool keydown " + key);
        EXPECT_TRUE(updateUntil(game, [&] { return game.keyStatus(code) == KEY_PRESSED; }));
        run("xdotool keyup " + key);
        EXPECT_TRUE(updateUntil(game, [&] { return game.keyStatus(code) == KEY_RELEASED; }));
        run("xdotool mousedown 1");
        EXPECT_TRUE(updateUntil(game, [&] { return game.widget().mouseButtonDown(0, false); }));
        run("xdotool mouseup 1");
        EXPECT_TRUE(updateUntil(game, [&] { return !game.widget().mouseButtonDown(0, false); }));
    };

    chainingFound = Fl::event_dispatch();
    Fl::event_dispatch(chainingDispatch);
    {
        SCOPED_TRACE("a function that hands events on");
        pressAndClick("x");
        EXPECT_EQ(chainingPushes, 1);
    }

    const Fl_Event_Dispatch beforeSelf = Fl::event_dispatch();
    Fl::event_dispatch(selfHandlingDispatch);
    {
        SCOPED_TRACE("then one that handles events itself");
        pressAndClick("z");
        EXPECT_EQ(selfPushes, 1);
        // As without the record: the function in charge does not hand events to the earlier one.
        EXPECT_EQ(chainingPushes, 1);
    }

    // Each program removes its function by putting back the one it found.
    Fl::event_dispatch(beforeSelf);
    {
        SCOPED_TRACE("the self-handling one removed");
        pressAndClick("c");
        EXPECT_EQ(selfPushes, 1);
        EXPECT_EQ(chainingPushes, 2);
    }
    Fl::event_dispatch(chainingFound);
    {
        SCOPED_TRACE("both removed");
        pressAndClick("v");
        EXPECT_EQ(chainingPushes, 2);
    }
}
