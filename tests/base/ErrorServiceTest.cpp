#include <zt/base/ErrorService.h>

#include <zt/platform/Platform.h>

#include "support/HostShell.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

const char* const ZERO_SCALE_TEXT = "zt_MatrixAdmin::setScale -- ErrorCode 1\nZero Scale Error.";

class ErrorServiceTest : public testing::Test {
protected:
    void SetUp() override {
        setReportMode(REPORT_OFF);
        clearReports();
    }
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
        openReportFile(nullptr);
    }
};

bool haveDisplay() {
    int width = 0, height = 0;
    return zt_platform::screenSize(width, height);
}

// The error-list window's browser, or null before the window exists.
Fl_Browser* errorBrowser() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (!w->label() || std::string(w->label()) != "ZT Error Window") continue;
        for (int i = 0; i < w->children(); ++i)
            if (auto* browser = dynamic_cast<Fl_Browser*>(w->child(i))) return browser;
    }
    return nullptr;
}

std::vector<std::string> browserRows() {
    std::vector<std::string> rows;
    if (Fl_Browser* browser = errorBrowser())
        for (int line = 1; line <= browser->size(); ++line)
            rows.emplace_back(browser->text(line));
    return rows;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

TEST_F(ErrorServiceTest, ModeZeroDropsEveryReport) {
    EXPECT_FALSE(reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error."));
    reportMessage("dropped");
    reportFormatted("dropped %d", 2);
    EXPECT_TRUE(pendingReports().empty());
    EXPECT_FALSE(showNextReport());
    // Nothing comes back when a showing mode is switched on later.
    setReportMode(REPORT_STDERR);
    CaptureStderr();
    EXPECT_FALSE(showNextReport());
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(ErrorServiceTest, StreamModesWriteToTheirStreamAtOnceOrWhenShown) {
    struct Case {
        int mode;
        bool toStderr;
        bool atOnce;
    };
    const Case cases[] = {{REPORT_STDERR, true, true},
                          {REPORT_STDERR_QUEUED, true, false},
                          {REPORT_STDOUT, false, true},
                          {REPORT_STDOUT_QUEUED, false, false}};
    const std::string expected = std::string(ZERO_SCALE_TEXT) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setReportMode(c.mode);
        CaptureStderr();
        CaptureStdout();
        EXPECT_FALSE(reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error."));
        std::string err = GetCapturedStderr();
        std::string out = GetCapturedStdout();
        EXPECT_EQ(pendingReports().size(), c.atOnce ? 0u : 1u);
        if (!c.atOnce) {
            EXPECT_EQ(err + out, "");
            CaptureStderr();
            CaptureStdout();
            EXPECT_TRUE(showNextReport());
            err = GetCapturedStderr();
            out = GetCapturedStdout();
        }
        EXPECT_EQ(c.toStderr ? err : out, expected);
        EXPECT_EQ(c.toStderr ? out : err, "");
        EXPECT_FALSE(showNextReport());
    }
}

TEST_F(ErrorServiceTest, QueuedReportsKeepTheirFieldsAndShowOldestFirst) {
    setReportMode(REPORT_STDERR_QUEUED);
    reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error.");
    reportError("zt_Texture", "load", 3);
    reportMessage("third");
    ASSERT_EQ(pendingReports().size(), 3u);
    const zt_Report& first = pendingReports()[0];
    EXPECT_EQ(first.className, "zt_MatrixAdmin");
    EXPECT_EQ(first.methodName, "setScale");
    EXPECT_EQ(first.code, 1);
    EXPECT_EQ(first.message, "Zero Scale Error.");
    EXPECT_TRUE(first.hasOrigin);
    EXPECT_EQ(pendingReports()[1].message, "");
    EXPECT_FALSE(pendingReports()[2].hasOrigin);
    EXPECT_EQ(pendingReports()[2].code, -1);

    CaptureStderr();
    EXPECT_TRUE(showNextReport());
    EXPECT_TRUE(showNextReport());
    EXPECT_TRUE(showNextReport());
    EXPECT_FALSE(showNextReport());
    EXPECT_EQ(GetCapturedStderr(),
              std::string(ZERO_SCALE_TEXT) + "\nzt_Texture::load -- ErrorCode 3\n\nthird\n");
}

TEST_F(ErrorServiceTest, ImmediateModeAfterABacklogShowsTheOldestReport) {
    setReportMode(REPORT_STDERR_QUEUED);
    reportMessage("A");
    reportMessage("B");
    setReportMode(REPORT_STDERR);
    CaptureStderr();
    reportMessage("C");
    EXPECT_EQ(GetCapturedStderr(), "A\n");
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].message, "B");
    EXPECT_EQ(pendingReports()[1].message, "C");
}

TEST_F(ErrorServiceTest, TextsArePrintedAsTheyAre) {
    setReportMode(REPORT_STDOUT);
    CaptureStdout();
    reportMessage("abc");
    reportMessage("100% %s %n %d");
    reportFormatted("%d%% of %s", 50, "frames");
    reportFormatted(nullptr);
    reportError("zt_X", "m", -7, "%s%s%s");
    EXPECT_EQ(GetCapturedStdout(),
              "abc\n100% %s %n %d\n50% of frames\n\nzt_X::m -- ErrorCode -7\n%s%s%s\n");
}

TEST_F(ErrorServiceTest, FormattedReportsAreCutAt1023Characters) {
    setReportMode(REPORT_STDERR_QUEUED);
    const std::string longText(2000, 'x');
    reportFormatted("%s", longText.c_str());
    reportFormatted("%s", longText.substr(0, 1023).c_str());
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].message, longText.substr(0, 1023));
    EXPECT_EQ(pendingReports()[1].message, longText.substr(0, 1023));
    EXPECT_FALSE(pendingReports()[0].hasOrigin);
}

TEST_F(ErrorServiceTest, FileModeAppendsToTheOpenLogAndIsSilentWithout) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zt_report_" + std::to_string(zt_test::processId()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / "errors.log";
    { std::ofstream(log) << "earlier\n"; }
    setReportMode(REPORT_FILE);
    ASSERT_TRUE(openReportFile(log.string().c_str()));
    reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error.");
    reportMessage("two");
    EXPECT_TRUE(pendingReports().empty());
    EXPECT_EQ(readFile(log), "earlier\n" + std::string(ZERO_SCALE_TEXT) + "\ntwo\n");

    // A file that cannot be opened closes the old one and leaves the mode silent.
    CaptureStderr();
    CaptureStdout();
    EXPECT_FALSE(openReportFile((dir / "missing" / "errors.log").string().c_str()));
    reportMessage("lost");
    EXPECT_EQ(GetCapturedStderr() + GetCapturedStdout(), "");
    EXPECT_TRUE(pendingReports().empty());
    EXPECT_EQ(readFile(log), "earlier\n" + std::string(ZERO_SCALE_TEXT) + "\ntwo\n");
    std::filesystem::remove_all(dir);
}

TEST_F(ErrorServiceTest, UnknownModesQueueAndShowNothing) {
    for (int mode : {10, 11, -1}) {
        SCOPED_TRACE(mode);
        setReportMode(mode);
        EXPECT_EQ(reportMode(), mode);
        CaptureStderr();
        CaptureStdout();
        reportMessage("held");
        EXPECT_EQ(pendingReports().size(), 1u);
        EXPECT_TRUE(showNextReport());
        EXPECT_EQ(GetCapturedStderr() + GetCapturedStdout(), "");
        EXPECT_TRUE(pendingReports().empty());
        EXPECT_FALSE(showNextReport());
    }
}

namespace {

// Closes the alert box once it is up, remembering the labels it showed.
struct AlertWatcher {
    std::vector<std::string> labels;
    int tries = 0;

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

TEST_F(ErrorServiceTest, AlertModesShowTheTextVerbatimInAnAlertBox) {
    if (!haveDisplay()) GTEST_SKIP() << "no display";
    for (int mode : {REPORT_ALERT, REPORT_ALERT_QUEUED}) {
        SCOPED_TRACE(mode);
        setReportMode(mode);
        AlertWatcher watcher;
        Fl::add_timeout(0.05, AlertWatcher::check, &watcher);
        reportError("zt_Image", "load", 2, "100% %s broken");
        if (mode == REPORT_ALERT_QUEUED) {
            EXPECT_EQ(pendingReports().size(), 1u);
            EXPECT_TRUE(showNextReport());
        }
        Fl::remove_timeout(AlertWatcher::check, &watcher);
        EXPECT_TRUE(pendingReports().empty());
        const std::string expected = "zt_Image::load -- ErrorCode 2\n100% %s broken";
        EXPECT_NE(std::find(watcher.labels.begin(), watcher.labels.end(), expected),
                  watcher.labels.end());
    }
}

TEST_F(ErrorServiceTest, BrowserModeAddsOneRowPerLine) {
    if (!haveDisplay()) GTEST_SKIP() << "no display";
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
    EXPECT_EQ(browserRows().size(), 7u);
    EXPECT_TRUE(showNextReport());
    const std::vector<std::string> all = browserRows();
    const std::vector<std::string> added(all.begin() + 3, all.end());
    EXPECT_EQ(added, (std::vector<std::string>{"ends here" + tail, "a" + tail, tail, "b" + tail,
                                               "@b queued" + tail}));
}
