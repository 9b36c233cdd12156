/*
 * Checks how reports reach the user through FLTK, either in an alert box or as rows of an
 * error-list window, at once or from the queue. The tests set a report mode, file a report and
 * then look at the live FLTK windows, since the sinks hand nothing back. An alert box holds up its
 * caller, so a timer callback reads and closes it from inside the event loop. Report mode, queue
 * and sinks are shared by the whole process: the fixture resets the first two around a test, and
 * the test that installs its own sink runs in a fresh process.
 */
#include <zt/app/ReportSinks.h>

#include <zt/app/Window.h>
#include <zt/base/ErrorService.h>

#include "support/DisplayPolicy.h"
#include "support/FreshProcess.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ReportSinksTest : public testing::Test {
protected:
    // Installs the window sinks directly, because a test here may file its report without having
    // made a zt_Window.
    void SetUp() override {
        installWindowReportSinks();
        setReportMode(REPORT_OFF);
        clearReports();
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
    }
};

// The error-list window's browser, or null before the window exists.
Fl_Browser* errorBrowser() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        // A window's label may be null, and building a std::string from null is undefined, so that
        // is tested first.
        if (!w->label() || std::string(w->label()) != "ZT Error Window") continue;
        for (int i = 0; i < w->children(); ++i)
            if (auto* browser = dynamic_cast<Fl_Browser*>(w->child(i))) return browser;
    }
    return nullptr;
}

// The rows from top to bottom, or none while the error window does not exist. Fl_Browser counts
// its lines from 1, so row i of the result is line i + 1.
std::vector<std::string> browserRows() {
    std::vector<std::string> rows;
    if (Fl_Browser* browser = errorBrowser())
        for (int line = 1; line <= browser->size(); ++line)
            rows.emplace_back(browser->text(line));
    return rows;
}

} // namespace

namespace {

// Closes the alert box once it is up, remembering the labels it showed.
struct AlertWatcher {
    std::vector<std::string> labels;
    // Checks that found no modal window; at 0.05 seconds apart, 100 of them make the five-second
    // limit.
    int tries = 0;

    // A timeout callback gets a plain pointer, so the watcher passes itself as `data`. It reads
    // the labels before hiding the box, and hiding is what lets the waiting alert call return.
    static void check(void* data) {
        auto* self = static_cast<AlertWatcher*>(data);
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
            if (!w->modal()) continue;
            for (int i = 0; i < w->children(); ++i)
                if (w->child(i)->label()) self->labels.emplace_back(w->child(i)->label());
            w->hide();
            return;
        }
        // Give up after five seconds rather than leave a test waiting on a box forever.
        if (++self->tries < 100) {
            Fl::repeat_timeout(0.05, check, data);
        } else if (Fl_Window* w = Fl::first_window()) {
            w->hide();
        }
    }
};

} // namespace

// The report text holds % signs to show that it isn't used as a format string. The direct mode
// opens the box inside reportError, the queued one inside showNextReport.
TEST_F(ReportSinksTest, AlertModesShowTheTextVerbatimInAnAlertBox) {
    ZT_NEED_DISPLAY();
    for (int mode : {REPORT_ALERT, REPORT_ALERT_QUEUED}) {
        SCOPED_TRACE(mode);
        setReportMode(mode);
        AlertWatcher watcher;
        // Set before the report is filed: the call that opens the box does not return until the
        // box is closed.
        Fl::add_timeout(0.05, AlertWatcher::check, &watcher);
        reportError("zt_Image", "load", 2, "100% %s broken");
        if (mode == REPORT_ALERT_QUEUED) {
            EXPECT_EQ(pendingReports().size(), 1u);
            EXPECT_TRUE(showNextReport());
        }
        // The watcher lives on this loop's stack, so a timeout still pending must not outlive it.
        Fl::remove_timeout(AlertWatcher::check, &watcher);
        EXPECT_TRUE(pendingReports().empty());
        const std::string expected = "zt_Image::load -- ErrorCode 2\n100% %s broken";
        EXPECT_NE(std::find(watcher.labels.begin(), watcher.labels.end(), expected),
                  watcher.labels.end());
    }
}

// Follows the browser through direct and queued reports. Rows pile up over the whole test, so the
// later checks count on from the first three.
TEST_F(ReportSinksTest, BrowserModeAddsOneRowPerLine) {
    ZT_NEED_DISPLAY();
    // Ends each row, an empty one included, so an inner empty line appears as this tail alone.
    const std::string tail = "\t\t\t ";
    setReportMode(REPORT_BROWSER);
    reportError("zt_Text", "set", 4, "first line\nsecond line");
    const std::vector<std::string> rows = browserRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "zt_Text::set -- ErrorCode 4" + tail);
    EXPECT_EQ(rows[1], "first line" + tail);
    EXPECT_EQ(rows[2], "second line" + tail);

    Fl_Browser* browser = errorBrowser();
    ASSERT_NE(browser, nullptr);
    Fl_Window* window = browser->window();
    EXPECT_EQ(window->w(), 320);
    EXPECT_EQ(window->h(), 520);
    EXPECT_TRUE(window->shown());
    EXPECT_EQ(browser->x(), 10);
    EXPECT_EQ(browser->y(), 10);
    EXPECT_EQ(browser->w(), 300);
    EXPECT_EQ(browser->h(), 500);
    EXPECT_EQ(window->resizable(), browser);

    // A trailing line break adds no empty row; an inner empty line does.
    reportMessage("ends here\n");
    reportMessage("a\n\nb");
    // The queued mode adds rows only when shown.
    setReportMode(REPORT_BROWSER_QUEUED);
    reportMessage("@b queued");
    // 3 rows from the first report, 1 from "ends here" and 3 from "a", the empty line and "b"; the
    // queued one is not among them yet.
    EXPECT_EQ(browserRows().size(), 7u);
    EXPECT_TRUE(showNextReport());
    const std::vector<std::string> all = browserRows();
    // Skips the three rows checked above.
    const std::vector<std::string> added(all.begin() + 3, all.end());
    EXPECT_EQ(added, (std::vector<std::string>{"ends here" + tail, "a" + tail, tail, "b" + tail,
                                               "@b queued" + tail}));
}

namespace {

std::string programAlert;

// A sink is a plain function without a data pointer, so the text goes to a global.
void programAlertSink(const std::string& text) {
    programAlert = text;
}

} // namespace

// A program that installs a sink of its own before its first window keeps it; the window fills
// only the sink left null.
TEST(ReportSinksBeforeAWindow, TheWindowKeepsTheProgramsSinksAndFillsTheRest) {
    // Sinks once installed stay for the life of the process, so sinks from earlier tests would
    // spoil the check of what the first window fills in.
    ZT_RUN_IN_FRESH_PROCESS();
    zt_ReportSinks mine;
    // `list` stays null, which marks it as the one for the window to fill.
    mine.alert = programAlertSink;
    setReportSinks(mine);
    {
        zt_Window window(0, 0, 64, 64, "first");
        EXPECT_EQ(reportSinks().alert, programAlertSink);
        EXPECT_NE(reportSinks().list, nullptr);
    }
    // The window is gone by now, and the report still has to arrive at the program's sink.
    setReportMode(REPORT_ALERT);
    reportError("zt_Image", "readPNG", 5, "File Open Error.");
    setReportMode(REPORT_OFF);
    EXPECT_EQ(programAlert, "zt_Image::readPNG -- ErrorCode 5\nFile Open Error.");
}
