// Full-screen switching on a scripted display: the display-mode search and change on scripted
// mode lists, the monitor it takes, and the other windows it records and puts back.
#include "FullScreenScriptedDisplay.h"
#include "support/DisplayPolicy.h"
#include <zt/app/FullScreenSwitcher.h>
#include <zt/app/GameWindow.h>

#include <FL/x.H>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zt_fullscreen_test::DisplayMode;
using zt_fullscreen_test::mode;
using zt_fullscreen_test::ScriptedDisplay;

namespace {

// Compares all four fields, since size alone does not tell two listed modes apart: in the depth
// and rate case the entries are all 1024 x 768, and only 32 bits at 60 Hz is the right pick.
bool same(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.refreshRate == b.refreshRate;
}

} // namespace

// Each case gets its own display and switcher, so the recorded changes start empty and no mode is
// left in use from the case before.
TEST(FullScreenModeSearch, PicksTheFirstLargeEnoughModeOfTheDepthAt60HzOrElseAtTheDisplaysOwnRate) {
    // Larger than the sizes asked for below, so the rule that keeps a desktop of the exact size
    // never cuts the search short. Its 32 bits are the depth the chosen mode must have.
    const DisplayMode desktop = mode(1920, 1080, 32, 60);
    // The chosen mode is read only when found is true; the failing cases leave it as {}.
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        int width, height;
        bool found;
        DisplayMode chosen;
    };
    // List order decides, not closeness. For 800 x 600 the first case passes over 640 x 480 and
    // takes 1280 x 1024, though 1024 x 768 comes later and is smaller. A rate of 0 marks a mode
    // that names no rate and is used only when no 60 Hz mode fits. In the last case -1 taken as a
    // 32-bit unsigned number is 4294967295, so even 4096 x 4096 is too narrow.
    const Case cases[] = {
        {"the first mode that fits, not the smallest",
         {mode(640, 480, 32, 60), mode(1280, 1024, 32, 60), mode(1024, 768, 32, 60)},
         800,
         600,
         true,
         mode(1280, 1024, 32, 60)},
        {"a mode exactly the widget's size fits",
         {mode(800, 600, 32, 60)},
         800,
         600,
         true,
         mode(800, 600, 32, 60)},
        {"other depths and rates are passed over",
         {mode(1024, 768, 16, 60), mode(1024, 768, 32, 75), mode(1024, 768, 32, 59),
          mode(1024, 768, 32, 60)},
         800,
         600,
         true,
         mode(1024, 768, 32, 60)},
        {"both sides must fit",
         {mode(1024, 576, 32, 60), mode(780, 1024, 32, 60), mode(1280, 720, 32, 60)},
         800,
         600,
         true,
         mode(1280, 720, 32, 60)},
        {"a 60 Hz mode anywhere in the list wins over an earlier one at the display's rate",
         {mode(1024, 768, 32, 0), mode(1152, 864, 32, 0), mode(1280, 1024, 32, 60)},
         800,
         600,
         true,
         mode(1280, 1024, 32, 60)},
        {"without one, the first at the display's own rate (one that names none)",
         {mode(1024, 768, 32, 75), mode(1280, 1024, 32, 0), mode(1600, 1200, 32, 0)},
         800,
         600,
         true,
         mode(1280, 1024, 32, 0)},
        {"only named rates other than 60 Hz",
         {mode(1024, 768, 32, 59), mode(1024, 768, 32, 75), mode(1280, 1024, 32, 144)},
         800,
         600,
         false,
         {}},
        {"no mode large enough",
         {mode(640, 480, 32, 60), mode(800, 480, 32, 60)},
         800,
         600,
         false,
         {}},
        {"only another depth",
         {mode(1024, 768, 16, 60), mode(1024, 768, 24, 0)},
         800,
         600,
         false,
         {}},
        {"an empty list", {}, 800, 600, false, {}},
        {"a negative size is a huge one, as the system counts",
         {mode(4096, 4096, 32, 60)},
         -1,
         600,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDisplay display;
        display.current = desktop;
        display.modes = c.modes;
        ztut_FullScreenSwitcher switcher(display);
        // The first argument 0 asks for a mode that holds the given size, while 1 asks for the
        // desktop mode back. The result is an int, 1 for success and 0 for failure.
        EXPECT_EQ(switcher.changeDisplayMode(0, c.width, c.height), c.found ? 1 : 0);
        if (c.found) {
            // Fatal on a mismatch, because the next check indexes changes[0].
            ASSERT_EQ(display.changes.size(), 1u);
            EXPECT_TRUE(same(display.changes[0], c.chosen))
                << display.changes[0].width << "x" << display.changes[0].height << " "
                << display.changes[0].bitsPerPixel << " bits " << display.changes[0].refreshRate
                << " Hz";
            EXPECT_EQ(switcher.modeWidthInUse(), c.chosen.width);
            EXPECT_EQ(switcher.modeHeightInUse(), c.chosen.height);
            // Exactly one entry: the window is put on top once and stays there while the mode is
            // in use.
            EXPECT_EQ(display.onTop, std::vector<bool>{true});
        } else {
            // A search that finds nothing must end before the display is asked for anything, and
            // both sizes in use stay 0.
            EXPECT_TRUE(display.changes.empty());
            EXPECT_TRUE(display.onTop.empty());
            EXPECT_EQ(switcher.modeWidthInUse(), 0);
            EXPECT_EQ(switcher.modeHeightInUse(), 0);
        }
    }
}

// The listed 1024 x 768 mode would fit and be picked if a search ran, so zero modes read shows
// that the size comparison comes first. The desktop's 75 Hz does not matter here, although a
// search would pass over that rate.
TEST(FullScreenModeSearch, TheDesktopAtTheWidgetsExactSizeIsKeptWithoutAnyChange) {
    ScriptedDisplay display;
    display.current = mode(800, 600, 32, 75);
    display.modes = {mode(1024, 768, 32, 60)};
    ztut_FullScreenSwitcher switcher(display);
    EXPECT_EQ(switcher.changeDisplayMode(0, 800, 600), 1);
    EXPECT_TRUE(display.changes.empty());
    EXPECT_EQ(display.modesRead, 0);
    EXPECT_EQ(switcher.modeWidthInUse(), 800);
    EXPECT_EQ(switcher.modeHeightInUse(), 600);
    // The window still goes on top although the mode is kept. The scripted display adds a space
    // after each word, hence the one at the end.
    EXPECT_EQ(display.calls, "top ");
}

TEST(FullScreenModeSearch, ARefusedChangeOrAnUnreadableDisplayFailsWithNoModeInUse) {
    ScriptedDisplay refusing;
    refusing.current = mode(1920, 1080, 32, 60);
    refusing.modes = {mode(1024, 768, 32, 60)};
    refusing.refuseChange = true;
    ztut_FullScreenSwitcher switcher(refusing);
    EXPECT_EQ(switcher.changeDisplayMode(0, 800, 600), 0);
    // The scripted display records a request before refusing it, so one entry means that the
    // change was tried once and not repeated.
    EXPECT_EQ(refusing.changes.size(), 1u);
    EXPECT_EQ(switcher.modeWidthInUse(), 0);
    EXPECT_EQ(switcher.modeHeightInUse(), 0);
    EXPECT_TRUE(refusing.onTop.empty());

    // The list holds a mode that would fit, so the failure comes from the unreadable current mode
    // alone: without it there is no depth to match.
    ScriptedDisplay unreadable;
    unreadable.currentReadable = false;
    unreadable.modes = {mode(1024, 768, 32, 60)};
    ztut_FullScreenSwitcher blind(unreadable);
    EXPECT_EQ(blind.changeDisplayMode(0, 800, 600), 0);
    EXPECT_TRUE(unreadable.changes.empty());
}

// The repeated 640 x 480 mode is too small for 800 x 600, so no entry can end the search early and
// only a limit inside the switcher stops it. The two bounds leave the exact limit open: it must
// exceed 100 reads, to cover long real lists, and stay below 100000.
TEST(FullScreenModeSearch, AModeListThatNeverEndsIsSearchedOnlySoFar) {
    ScriptedDisplay display;
    display.current = mode(1920, 1080, 32, 60);
    display.endless = true;
    display.endlessMode = mode(640, 480, 32, 60);
    ztut_FullScreenSwitcher switcher(display);
    EXPECT_EQ(switcher.changeDisplayMode(0, 800, 600), 0);
    EXPECT_GT(display.modesRead, 100);
    EXPECT_LT(display.modesRead, 100000);
}

TEST(FullScreenModeSearch, RestoringTheDesktopModeLetsTheWindowGoAndOtherModesDoNothing) {
    ScriptedDisplay display;
    display.current = mode(1920, 1080, 32, 60);
    display.modes = {mode(1024, 768, 32, 60)};
    ztut_FullScreenSwitcher switcher(display);
    ASSERT_EQ(switcher.changeDisplayMode(0, 800, 600), 1);
    // Going back needs no size, so both are 0. The mode is restored before the window is let go
    // from the top, as the order of the recorded calls shows.
    EXPECT_EQ(switcher.changeDisplayMode(1, 0, 0), 1);
    EXPECT_EQ(display.restores, 1);
    EXPECT_EQ(display.calls, "change top restore untop ");
    EXPECT_EQ(switcher.modeWidthInUse(), 0);
    EXPECT_EQ(switcher.modeHeightInUse(), 0);

    // Values other than 0 and 1 report success but add nothing to the record, which stays as it
    // was after the restore.
    for (const int other : {2, -1, 7}) {
        EXPECT_EQ(switcher.changeDisplayMode(other, 800, 600), 1);
    }
    EXPECT_EQ(display.calls, "change top restore untop ");
}

// No attach() call has given this switcher a window. Switching on must then fail before other
// windows are recorded or the mode is changed, even though a fitting mode is listed, and switching
// off must be harmless.
TEST(FullScreenModeSearch, TheSwitcherWithoutWindowsNeitherSwitchesNorTouchesTheDisplay) {
    ScriptedDisplay display;
    display.current = mode(1920, 1080, 32, 60);
    display.modes = {mode(1024, 768, 32, 60)};
    ztut_FullScreenSwitcher switcher(display);
    EXPECT_FALSE(switcher.toFullScreen());
    switcher.toWindow();
    EXPECT_FALSE(switcher.isFullScreen());
    EXPECT_EQ(display.calls, "");
}

namespace {

using zt_fullscreen_test::WindowHandle;

// A shown game window whose full screen asks a scripted display, and the other windows of that
// display's desktop.
class FullScreenScripted : public testing::Test {
protected:
    void SetUp() override {
        ZT_NEED_DISPLAY();
        display.current = mode(1920, 1080, 32, 60);
        display.modes = {mode(640, 480, 32, 60), mode(1024, 768, 32, 60)};
        display.monitor = {0, 0, 1024, 768};
        game = std::make_unique<ztut_GameWindow>(zt_platform::systemClock(), display);
        game->setSize(800, 600);
        ASSERT_TRUE(game->open()) << game->openFailure();
        own = WindowHandle(fl_xid(&game->window()));
        ASSERT_NE(own, 0u);
    }

    ztut_FullScreenSwitcher& switcher() { return game->fullScreenSwitcher(); }

    ScriptedDisplay display;
    std::unique_ptr<ztut_GameWindow> game;
    WindowHandle own = 0;
};

} // namespace

TEST_F(FullScreenScripted,
       OnlyOtherShownTitledWindowsOnThisDesktopAreRecordedAndOnlyMovedOnesStillShownGoBack) {
    display.addWindow(own, 10, 10);
    display.addWindow(1, 40, 50);
    display.addWindow(2, 240, 60);
    display.addWindow(3, 60, 260).shown = false;
    display.addWindow(4, 80, 280).owned = true;
    display.addWindow(5, 100, 300).titled = false;
    display.addWindow(6, 0, 0).desktop = true;
    display.addWindow(7, 120, 320).cloaked = true;
    display.addWindow(8, 140, 340);
    display.addWindow(9, 160, 360);
    display.addWindow(10, 180, 380);
    display.addWindow(11, 200, 400);
    display.addWindow(12, 220, 420);
    ASSERT_TRUE(switcher().toFullScreen());
    EXPECT_EQ(display.calls, "windows change top ");

    // The mode change moves every window but one; meanwhile one hides itself, one goes to
    // another virtual desktop and one is closed.
    display.moveEveryWindowTo(999);
    display.placements[12].normal.x = 220;
    display.windows[9].shown = false;
    display.windows[10].cloaked = true;
    display.windows.erase(display.windows.begin() + 11);
    display.calls.clear();
    switcher().toWindow();
    // The game window is let go last, once nothing else moves.
    EXPECT_EQ(display.calls, "restore windows place:1 place:2 place:8 untop ");
    EXPECT_EQ(display.xOf(1), 40);
    EXPECT_EQ(display.xOf(2), 240);
    EXPECT_EQ(display.xOf(8), 140);
    EXPECT_EQ(display.xOf(12), 220);
    for (const WindowHandle left :
         {own, WindowHandle(3), WindowHandle(4), WindowHandle(5), WindowHandle(6), WindowHandle(7),
          WindowHandle(9), WindowHandle(10), WindowHandle(11)})
        EXPECT_EQ(display.xOf(left), 999) << left;
}

TEST_F(FullScreenScripted, OnlyTheFirst128WindowsFoundAreRecorded) {
    for (WindowHandle handle = 1; handle <= 130; ++handle)
        display.addWindow(handle, int(handle), 0);
    ASSERT_TRUE(switcher().toFullScreen());
    display.moveEveryWindowTo(999);
    switcher().toWindow();
    for (WindowHandle handle = 1; handle <= 130; ++handle)
        EXPECT_EQ(display.xOf(handle), handle <= 128 ? int(handle) : 999) << handle;
}

TEST_F(FullScreenScripted, FullScreenTakesTheMonitorThatHoldsTheWindowAtThatMonitorsCorner) {
    // A monitor to the right of a 1920-pixel primary one, in the mode the switch chose.
    display.monitor = {1920, 0, 1024, 768};
    ASSERT_TRUE(switcher().toFullScreen());
    EXPECT_EQ(game->window().x(), 1920);
    EXPECT_EQ(game->window().y(), 0);
    EXPECT_EQ(game->window().w(), 1024);
    EXPECT_EQ(game->window().h(), 768);
    EXPECT_EQ(game->widget().x(), 112);
    EXPECT_EQ(game->widget().y(), 84);
    // Modes were read and changed for the monitor of the game's own window, not the primary one.
    ASSERT_FALSE(display.asked.empty());
    for (const WindowHandle asked : display.asked)
        EXPECT_EQ(asked, WindowHandle(fl_xid(&game->window())));
    switcher().toWindow();
    EXPECT_FALSE(switcher().isFullScreen());
}

TEST_F(FullScreenScripted, KeepOnTopAndTheBoxsOwnerOnlyWhileTheGameWindowHasTheFocus) {
    // Another of the program's windows, an alert say, is in front.
    display.focused = false;
    ASSERT_TRUE(switcher().toFullScreen());
    EXPECT_TRUE(display.onTop.empty()) << "the game window must not cover that window";
    switcher().toWindow();
    EXPECT_EQ(display.onTop, std::vector<bool>{false});
    display.refuseChange = true;
    EXPECT_FALSE(switcher().toFullScreen());
    display.focused = true;
    EXPECT_FALSE(switcher().toFullScreen());
    // Without a window manager FLTK makes the window anew for each switch.
    const WindowHandle now = WindowHandle(fl_xid(&game->window()));
    EXPECT_EQ(display.boxOwners, (std::vector<WindowHandle>{0, now}));
}

TEST_F(FullScreenScripted, TheGameWindowGoesBackToTheWindowWhenClosedOrDestroyedInFullScreen) {
    display.addWindow(1, 40, 50);
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        ASSERT_TRUE(switcher().toFullScreen());
        display.moveEveryWindowTo(999);
        display.calls.clear();
        if (destroy) {
            game.reset();
        } else {
            // Escape or the close box hides the window; the program goes on.
            game->window().hide();
            game->update();
            EXPECT_FALSE(switcher().isFullScreen());
        }
        EXPECT_EQ(display.calls, "restore windows place:1 untop ");
        EXPECT_EQ(display.xOf(1), 40);
        if (!destroy) {
            game->window().show();
            EXPECT_EQ(game->window().w(), 800) << "shown again, it is a window";
        }
    }
}
