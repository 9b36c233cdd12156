// The display-mode search and change of full-screen switching, on scripted mode lists.
#include "FullScreenScriptedDisplay.h"
#include <zt/app/FullScreenSwitcher.h>

#include <gtest/gtest.h>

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
