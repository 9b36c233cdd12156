// The Win32 platform's display modes, the other windows it remembers and puts back around a
// mode change, the window it keeps on top, and the keyboard state it reads; real windows of
// this test program under Windows or Wine, kept apart from other tests, whose windows would take
// the focus and count among the others.
#ifdef _WIN32
#include <zt/platform/Platform.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

const wchar_t* const TEST_CLASS = L"ZtPlatformTestWindow";

// Windows of a class of the test's own, destroyed with the object.
class TestWindows {
public:
    TestWindows() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = TEST_CLASS;
        RegisterClassW(&windowClass);
    }
    ~TestWindows() {
        for (HWND window : windows)
            DestroyWindow(window);
        pump();
    }
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    // A top-level window at (x, y), shown without taking the focus unless `visible` is false.
    HWND make(const wchar_t* title, int x, int y, HWND owner = nullptr, bool visible = true) {
        HWND window = CreateWindowExW(0, TEST_CLASS, title, WS_OVERLAPPEDWINDOW, x, y, 160, 120,
                                      owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window && visible) ShowWindow(window, SW_SHOWNOACTIVATE);
        windows.push_back(window);
        pump();
        return window;
    }

    static void pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    std::vector<HWND> windows;
};

POINT placedAt(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    return {placement.rcNormalPosition.left, placement.rcNormalPosition.top};
}

void moveTo(HWND window, int x, int y) {
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TestWindows::pump();
}

bool isTopmost(HWND window) {
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

} // namespace

TEST(Win32Windows, OtherVisibleTitledUnownedWindowsGetTheirPlacesBackAndNoOthersDo) {
    TestWindows windows;
    HWND first = windows.make(L"zt first", 40, 50);
    HWND second = windows.make(L"zt second", 240, 60);
    HWND untitled = windows.make(L"", 60, 260);
    HWND owned = windows.make(L"zt owned", 260, 270, first);
    HWND hidden = windows.make(L"zt hidden", 80, 300, nullptr, false);
    HWND maximized = windows.make(L"zt maximized", 20, 20);
    ShowWindow(maximized, SW_MAXIMIZE);
    HWND active = windows.make(L"zt active", 300, 320);
    SetActiveWindow(active);
    TestWindows::pump();
    ASSERT_EQ(GetActiveWindow(), active);

    zt_platform::recordOtherWindows();
    for (HWND window : {first, second, untitled, owned, hidden, active})
        moveTo(window, 500, 400);
    zt_platform::restoreOtherWindows();
    TestWindows::pump();
    EXPECT_EQ(GetActiveWindow(), active) << "putting a window back must not give it the focus";
    EXPECT_TRUE(IsZoomed(maximized));

    EXPECT_EQ(placedAt(first).x, 40);
    EXPECT_EQ(placedAt(first).y, 50);
    EXPECT_EQ(placedAt(second).x, 240);
    EXPECT_EQ(placedAt(second).y, 60);
    for (HWND window : {untitled, owned, hidden, active}) {
        EXPECT_EQ(placedAt(window).x, 500);
        EXPECT_EQ(placedAt(window).y, 400);
    }

    // A window closed in between is passed over; the others are put back again.
    DestroyWindow(second);
    moveTo(first, 500, 400);
    zt_platform::restoreOtherWindows();
    EXPECT_EQ(placedAt(first).x, 40);
}

TEST(Win32Windows, OnlyTheFirst128WindowsAreRemembered) {
    TestWindows windows;
    std::vector<HWND> made;
    for (int i = 0; i < 130; ++i)
        made.push_back(windows.make((L"zt window " + std::to_wstring(i)).c_str(), 10 + i, 20));
    zt_platform::recordOtherWindows();
    for (HWND window : made)
        moveTo(window, 700, 500);
    zt_platform::restoreOtherWindows();
    TestWindows::pump();
    int restored = 0;
    for (HWND window : made)
        restored += placedAt(window).x != 700;
    // Windows of other programs on this desktop may take some of the places.
    EXPECT_LE(restored, 128);
    EXPECT_GE(restored, 120);
}

TEST(Win32Windows, TheWindowKeptOnTopIsLetGoEvenWhenAnotherOneIsActiveByThen) {
    TestWindows windows;
    HWND game = windows.make(L"zt game", 40, 40);
    HWND other = windows.make(L"zt other", 240, 40);
    SetActiveWindow(game);
    TestWindows::pump();
    zt_platform::keepActiveWindowOnTop(true);
    EXPECT_TRUE(isTopmost(game));
    EXPECT_FALSE(isTopmost(other));
    SetActiveWindow(other);
    TestWindows::pump();
    zt_platform::keepActiveWindowOnTop(false);
    EXPECT_FALSE(isTopmost(game));
    EXPECT_FALSE(isTopmost(other));
}

TEST(Win32DisplayModes, TheCurrentModeIsTheScreensAndModesOutsideTheListAreRefused) {
    zt_platform::DisplayMode current;
    ASSERT_TRUE(zt_platform::currentDisplayMode(current));
    int width = 0, height = 0;
    ASSERT_TRUE(zt_platform::screenSize(width, height));
    EXPECT_EQ(current.width, width);
    EXPECT_EQ(current.height, height);
    EXPECT_GT(current.bitsPerPixel, 0);
    EXPECT_NE(current.refreshRate, 1) << "1 Hz stands for the display's own rate, which is 0 here";

    zt_platform::DisplayMode mode;
    ASSERT_TRUE(zt_platform::displayModeAt(0, mode));
    EXPECT_FALSE(zt_platform::displayModeAt(-1, mode));
    EXPECT_FALSE(zt_platform::displayModeAt(1000000, mode));

    zt_platform::DisplayMode absurd;
    absurd.width = 17;
    absurd.height = 13;
    absurd.bitsPerPixel = 32;
    EXPECT_FALSE(zt_platform::changeDisplayMode(absurd));
    absurd.width = -800;
    EXPECT_FALSE(zt_platform::changeDisplayMode(absurd));
    // Nothing was changed, so nothing is restored.
    zt_platform::restoreDisplayMode();
    zt_platform::DisplayMode after;
    ASSERT_TRUE(zt_platform::currentDisplayMode(after));
    EXPECT_EQ(after.width, current.width);
    EXPECT_EQ(after.height, current.height);
}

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
