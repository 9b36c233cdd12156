// The Win32 platform's display modes, the other windows it reads and places around a mode
// change, the window it keeps on top and lets go, and the keyboard state it reads; real windows
// of this test program and of another program under Windows or Wine, kept apart from other
// tests, whose windows would take the focus.
#ifdef _WIN32
#include "support/NativeWindows.h"
#include <zt/platform/Platform.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using zt_test::NativeWindows;

// Asks Windows for the style bit itself, so the checks on keepOnTop do not rest on what the
// display system believes it has done.
bool isTopmost(HWND window) {
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// The toolkit's handle is the HWND's value unchanged, which is why findIn can compare handles
// directly.
zt_platform::WindowHandle handleOf(HWND window) {
    return reinterpret_cast<zt_platform::WindowHandle>(window);
}

// Returns null when the window is not in the list. The pointer goes into the caller's vector, so
// it holds only while that vector lives and is not changed.
const zt_platform::DesktopWindow* findIn(const std::vector<zt_platform::DesktopWindow>& windows,
                                         HWND window) {
    for (const zt_platform::DesktopWindow& found : windows)
        if (found.handle == handleOf(window)) return &found;
    return nullptr;
}

} // namespace

// Makes one window for each property and looks each up by handle in the list, which also holds the
// windows of other programs, so neither its length nor its order is checked.
TEST(Win32Windows, TheDesktopsWindowsComeWithWhatFullScreenWeighsThemBy) {
    NativeWindows windows;
    HWND shown = windows.make(L"zt shown", 40, 50);
    HWND untitled = windows.make(L"", 60, 260);
    // The last argument makes the first window its owner; the other three windows have none.
    HWND owned = windows.make(L"zt owned", 260, 270, shown);
    HWND hidden = windows.make(L"zt hidden", 80, 300, nullptr, false);
    const std::vector<zt_platform::DesktopWindow> found =
        zt_platform::displaySystem().desktopWindows();
    struct Case {
        HWND window;
        bool shown, owned, titled;
    };
    // The first case is the plain one and each other case differs from it in a single flag:
    // untitled in titled, owned in owned, hidden in shown. Two flags mixed up in the list would
    // therefore fail at least one case.
    for (const Case& c : {Case{shown, true, false, true}, Case{untitled, true, false, false},
                          Case{owned, true, true, true}, Case{hidden, false, false, true}}) {
        const zt_platform::DesktopWindow* window = findIn(found, c.window);
        // Holds for the hidden window too: it has to be listed with shown false, not left out.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->shown, c.shown);
        EXPECT_EQ(window->owned, c.owned);
        EXPECT_EQ(window->titled, c.titled);
        EXPECT_FALSE(window->desktop);
        EXPECT_FALSE(window->cloaked);
    }
}

// Takes the placements of a plain, a maximized and a hidden window, moves two of them away and
// puts all three back, while a fourth window holds the activation that must not change.
TEST(Win32Windows, APlacementGoesBackWithoutShowingOrActivatingAnyWindow) {
    NativeWindows windows;
    HWND first = windows.make(L"zt first", 40, 50);
    HWND maximized = windows.make(L"zt maximized", 20, 20);
    ShowWindow(maximized, SW_MAXIMIZE);
    HWND hidden = windows.make(L"zt hidden", 80, 300, nullptr, false);
    HWND active = windows.make(L"zt active", 300, 320);
    // Maximizing a window activates it, so the active window is made and set after that. The
    // assertion below makes sure of the starting state, without which the last focus check would
    // prove nothing.
    SetActiveWindow(active);
    NativeWindows::pump();
    ASSERT_EQ(GetActiveWindow(), active);

    zt_platform::DisplaySystem& display = zt_platform::displaySystem();
    zt_platform::WindowPlacement firstPlace, maximizedPlace, hiddenPlace;
    ASSERT_TRUE(display.placement(handleOf(first), firstPlace));
    ASSERT_TRUE(display.placement(handleOf(maximized), maximizedPlace));
    ASSERT_TRUE(display.placement(handleOf(hidden), hiddenPlace));
    EXPECT_EQ(firstPlace.normal.x, 40);
    EXPECT_EQ(firstPlace.normal.y, 50);
    EXPECT_EQ(firstPlace.normal.width, 160);
    EXPECT_EQ(firstPlace.normal.height, 120);
    // The maximized window is not moved; for it the test only asks that place leaves it maximized.
    // The first one goes from 40, 50 to 500, 400 and has to come back.
    for (HWND window : {first, hidden})
        NativeWindows::moveTo(window, 500, 400);
    display.place(handleOf(first), firstPlace);
    display.place(handleOf(maximized), maximizedPlace);
    display.place(handleOf(hidden), hiddenPlace);
    // These windows belong to this thread, so whatever place left in its message queue has to be
    // handled here before the results are read.
    NativeWindows::pump();
    EXPECT_EQ(NativeWindows::placedAt(first).x, 40);
    EXPECT_EQ(NativeWindows::placedAt(first).y, 50);
    EXPECT_TRUE(IsZoomed(maximized));
    EXPECT_FALSE(IsWindowVisible(hidden)) << "a hidden window is not shown again";
    EXPECT_EQ(GetActiveWindow(), active) << "putting a window back must not give it the focus";
    // A zero handle names no window, and placement reports that by returning false.
    EXPECT_FALSE(display.placement(0, firstPlace));
}

// Raises one window, brings another to the front and then lets go, as happens when the focus has
// moved on before full screen ends.
TEST(Win32Windows, TheWindowKeptOnTopIsLetGoEvenWhenAnotherOneIsActiveByThen) {
    NativeWindows windows;
    HWND game = windows.make(L"zt game", 40, 40);
    HWND other = windows.make(L"zt other", 240, 40);
    zt_platform::DisplaySystem& display = zt_platform::displaySystem();
    ASSERT_TRUE(NativeWindows::bringToFront(game));
    EXPECT_TRUE(display.hasFocus(handleOf(game)));
    EXPECT_FALSE(display.hasFocus(handleOf(other)));
    display.keepOnTop(handleOf(game), true);
    EXPECT_TRUE(isTopmost(game));
    EXPECT_FALSE(isTopmost(other));
    ASSERT_TRUE(NativeWindows::bringToFront(other));
    EXPECT_FALSE(display.hasFocus(handleOf(game)));
    // The handle passed is that of the window active now, not of the one raised. The display
    // system has to remember the window it put on top and release that one, or the game window
    // would stay above everything.
    display.keepOnTop(handleOf(other), false);
    EXPECT_FALSE(isTopmost(game));
    EXPECT_FALSE(isTopmost(other));
}

// Needs a window of another process, since the order of windows and the foreground are shared
// between programs while activation within one thread is not.
TEST(Win32Windows, LetGoTheGameWindowStaysBelowTheProgramThePlayerWentToAndInactive) {
    NativeWindows windows;
    HWND game = windows.make(L"zt game", 40, 40);
    zt_test::OtherProgram notepad;
    ASSERT_NE(notepad.window, nullptr) << "notepad did not show its window";
    zt_platform::DisplaySystem& display = zt_platform::displaySystem();
    ASSERT_TRUE(NativeWindows::bringToFront(game));
    display.keepOnTop(handleOf(game), true);
    ASSERT_TRUE(isTopmost(game));

    // Alt+Tab to the other program, whose window goes behind the topmost game window.
    ASSERT_TRUE(NativeWindows::bringToFront(notepad.window));
    // Windows puts a window that merely loses its topmost state above all the other ordinary
    // windows, which here would cover the program just switched to. Letting go therefore also has
    // to set its place in the order.
    display.keepOnTop(handleOf(game), false);
    NativeWindows::pump();
    EXPECT_FALSE(isTopmost(game));
    EXPECT_EQ(NativeWindows::shownWindowAbove(game), notepad.window)
        << "the game window is to be just below the window the player is in";
    EXPECT_EQ(GetForegroundWindow(), notepad.window) << "and not take the focus from it";
}

// Two helper threads take part: one owns a window and stops handling messages, the other calls
// place on that window. The events made, placed and release order their steps.
TEST(Win32Windows, PlacingTheWindowOfABusyThreadDoesNotWaitForIt) {
    if (NativeWindows::underWine())
        GTEST_SKIP() << "Wine places another thread's window only once that thread answers";
    NativeWindows windows;
    // A window of a thread that then stops answering, as a busy program does.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Shared between the threads without a lock. The test reads window only after made is set and
    // placedX only after waiting for the thread, which has to end before this local variable goes.
    struct Busy {
        HANDLE release, made;
        HWND window;
        // Where the window was once its thread answered again.
        LONG placedX;
    } busy{release, made, nullptr, 0};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* data) -> DWORD {
            Busy& b = *static_cast<Busy*>(data);
            // Created here and not in the test's thread, because a window's messages are handled
            // only by the thread that made it; for the same reason this thread also destroys it.
            b.window =
                CreateWindowExW(0, NativeWindows::className(), L"zt busy", WS_OVERLAPPEDWINDOW, 40,
                                50, 160, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            ShowWindow(b.window, SW_SHOWNOACTIVATE);
            NativeWindows::pump();
            SetEvent(b.made);
            // While it waits here the thread handles no messages, which is what makes its window
            // look busy. The pump after it takes in the placement that was left waiting, so
            // placedX has to be read after that pump.
            WaitForSingleObject(b.release, INFINITE);
            NativeWindows::pump();
            b.placedX = NativeWindows::placedAt(b.window).x;
            DestroyWindow(b.window);
            return 0;
        },
        &busy, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(made, 10000), WAIT_OBJECT_0);
    zt_platform::DisplaySystem& display = zt_platform::displaySystem();
    zt_platform::WindowPlacement placement;
    ASSERT_TRUE(display.placement(handleOf(busy.window), placement));
    // Only x is changed, from 40 to 300, so the value read at the end tells the new placement from
    // the old.
    placement.normal.x = 300;

    // Placed from a thread of its own, so that a placement that waited would be seen to.
    HANDLE placed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Place {
        HWND window;
        zt_platform::WindowPlacement placement;
        HANDLE done;
    } place{busy.window, placement, placed};
    HANDLE placer = CreateThread(
        nullptr, 0,
        [](void* data) -> DWORD {
            Place& p = *static_cast<Place*>(data);
            zt_platform::displaySystem().place(handleOf(p.window), p.placement);
            SetEvent(p.done);
            return 0;
        },
        &place, 0, nullptr);
    // An EXPECT and not an ASSERT, so that after a timeout the test still goes on to release the
    // busy thread and wait for both.
    EXPECT_EQ(WaitForSingleObject(placed, 5000), WAIT_OBJECT_0)
        << "placing waited for the busy window's thread";
    // Has to come before the two waits: the busy thread waits for this event without a limit, and
    // a placer held up by that thread could not end either.
    SetEvent(release);
    WaitForSingleObject(placer, 10000);
    WaitForSingleObject(thread, 10000);
    EXPECT_EQ(busy.placedX, 300) << "the placement is made once the thread answers";
    for (HANDLE handle : {placer, thread, release, made, placed})
        CloseHandle(handle);
}

TEST(Win32DisplayModes,
     TheCurrentModeIsTheMonitorsInPhysicalPixelsAndModesOutsideTheListAreRefused) {
    NativeWindows windows;
    HWND window = windows.make(L"zt monitor", 40, 40);
    zt_platform::DisplaySystem& display = zt_platform::displaySystem();
    int width = 0, height = 0;
    ASSERT_TRUE(zt_platform::screenSize(width, height));
    // Handle 0 has to give the same answers as a window standing on the main monitor, whose corner
    // is at 0, 0.
    for (const zt_platform::WindowHandle on : {handleOf(window), zt_platform::WindowHandle(0)}) {
        zt_platform::DisplayMode current;
        ASSERT_TRUE(display.currentMode(on, current));
        EXPECT_EQ(current.width, width);
        EXPECT_EQ(current.height, height);
        EXPECT_GT(current.bitsPerPixel, 0);
        EXPECT_NE(current.refreshRate, 1) << "1 Hz stands for the display's own rate, 0 here";
        zt_platform::ScreenArea area;
        ASSERT_TRUE(display.monitorArea(on, area));
        EXPECT_EQ(area.x, 0);
        EXPECT_EQ(area.y, 0);
        EXPECT_EQ(area.width, width);
        EXPECT_EQ(area.height, height);

        zt_platform::DisplayMode mode;
        // Index 0 has to exist; one below the range and one far beyond the list are refused.
        ASSERT_TRUE(display.modeAt(on, 0, mode));
        EXPECT_FALSE(display.modeAt(on, -1, mode));
        EXPECT_FALSE(display.modeAt(on, 1000000, mode));
    }

    // Tried on the real display, so both have to be turned down before anything switches: first a
    // positive size that no list holds, then a negative width.
    zt_platform::DisplayMode absurd;
    absurd.width = 17;
    absurd.height = 13;
    absurd.bitsPerPixel = 32;
    EXPECT_FALSE(display.changeMode(handleOf(window), absurd));
    absurd.width = -800;
    EXPECT_FALSE(display.changeMode(handleOf(window), absurd));
    // Nothing was changed, so nothing is restored.
    display.restoreMode();
    zt_platform::DisplayMode after;
    ASSERT_TRUE(display.currentMode(handleOf(window), after));
    EXPECT_EQ(after.width, width);
    EXPECT_EQ(after.height, height);
}

// Tells a known key that is not pressed, read as up, from a value with no key behind it, read as
// unknown. Letters are known by their lower case only: 'a' is a key, 'A' is not.
TEST(Win32Keyboard, KeysTheToolkitReadsAreKnownAndOthersAreNot) {
    using zt_platform::KeyReading;
    // Character keys, named keys and Escape, none of them held while the tests run.
    for (const int key : {int('a'), int('z'), int('0'), int(' '), int(';'), 0xff0d, 0xffe1, 0xffe2,
                          0xffe9, 0xffea, 0xff51, 0xffbe, 0xffc9, 0xffff, 0xff1b}) {
        EXPECT_EQ(zt_platform::threadKeyState(key), KeyReading::up) << std::hex << key;
    }
    // Keypad keys, F13 and values that name no key.
    for (const int key : {0xffb7, 0xff8d, 0xffca, 0, -1, int('A'), 0x1234, 0x7fffffff})
        EXPECT_EQ(zt_platform::threadKeyState(key), KeyReading::unknown) << std::hex << key;
}
#endif
