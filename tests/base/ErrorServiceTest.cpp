/*
 * Drives the error reporting service through its modes and checks where a report's text ends up:
 * standard error, standard output, a log file, an installed sink, or nowhere. A report goes
 * through the pending queue, which an immediate mode shows from as soon as something is filed and
 * a queued mode leaves alone until showNextReport() is called. Mode, queue, log file and sinks are
 * shared by the whole process. The fixture resets the first three around each test, while a test
 * that installs sinks has to take them out itself.
 */
#include <zt/base/ErrorService.h>

#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// The text has no newline at its end: the streams and the log file add one, while the sinks
// receive it exactly like this.
const char* const ZERO_SCALE_TEXT = "zt_MatrixAdmin::setScale -- ErrorCode 1\nZero Scale Error.";

class ErrorServiceTest : public testing::Test {
protected:
    void SetUp() override {
        setReportMode(REPORT_OFF);
        clearReports();
    }
    // Closing the log as well keeps a later test in file mode from appending to this test's file.
    void TearDown() override {
        clearReports();
        setReportMode(REPORT_OFF);
        openReportFile(nullptr);
    }
};

// Reads through a handle of its own, so calling it while the service still has the log open also
// proves that each report reaches the file at once. A file that cannot be opened gives an empty
// string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

TEST_F(ErrorServiceTest, ModeZeroDropsEveryReport) {
    // The result is false even when the report is dropped, so a caller's failure path does not
    // depend on the mode.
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
    // One newline follows the report's text on either stream.
    const std::string expected = std::string(ZERO_SCALE_TEXT) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setReportMode(c.mode);
        // Both streams are captured, so text sent to the wrong one is noticed. GoogleTest allows
        // one capture per stream at a time, so each must be fetched before the next begins.
        CaptureStderr();
        CaptureStdout();
        EXPECT_FALSE(reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error."));
        std::string err = GetCapturedStderr();
        std::string out = GetCapturedStdout();
        EXPECT_EQ(pendingReports().size(), c.atOnce ? 0u : 1u);
        // A queued mode must have written nothing so far. The second capture takes what
        // showNextReport() writes, and reusing err and out lets the checks below serve both kinds
        // of mode.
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
        // Showing a report also takes it off the queue, so the next case starts its count from
        // zero.
        EXPECT_FALSE(showNextReport());
    }
}

TEST_F(ErrorServiceTest, QueuedReportsKeepTheirFieldsAndShowOldestFirst) {
    setReportMode(REPORT_STDERR_QUEUED);
    reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error.");
    // Without a message the report keeps an empty one, and its heading line is still followed by a
    // newline, which shows up as a blank line in the output expected below.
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
    // A plain message has no class or method. hasOrigin is what tells it apart, as reportError()
    // accepts negative codes too.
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
    // Changing the mode does not flush the backlog. Filing C makes the queue A, B, C, and the
    // immediate mode then shows just one report from the front, so A is printed and B and C stay.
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
    // A plain message is never used as a format string, so its percent signs come out unchanged;
    // the same holds for the message given to reportError() below.
    reportMessage("100% %s %n %d");
    reportFormatted("%d%% of %s", 50, "frames");
    // A null format is accepted and files an empty report, printed as a bare newline.
    reportFormatted(nullptr);
    reportError("zt_X", "m", -7, "%s%s%s");
    EXPECT_EQ(GetCapturedStdout(),
              "abc\n100% %s %n %d\n50% of frames\n\nzt_X::m -- ErrorCode -7\n%s%s%s\n");
}

TEST_F(ErrorServiceTest, FormattedReportsAreCutAt1023Characters) {
    setReportMode(REPORT_STDERR_QUEUED);
    const std::string longText(2000, 'x');
    reportFormatted("%s", longText.c_str());
    // Exactly 1023 characters pass whole, so the limit is inclusive: 2000 characters and 1023 give
    // the same message.
    reportFormatted("%s", longText.substr(0, 1023).c_str());
    ASSERT_EQ(pendingReports().size(), 2u);
    EXPECT_EQ(pendingReports()[0].message, longText.substr(0, 1023));
    EXPECT_EQ(pendingReports()[1].message, longText.substr(0, 1023));
    EXPECT_FALSE(pendingReports()[0].hasOrigin);
}

TEST_F(ErrorServiceTest, FileModeAppendsToTheOpenLogAndIsSilentWithout) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zt_report_" + std::to_string(zt_test::processId()));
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
    // The folder "missing" was never created, so this open has to fail.
    EXPECT_FALSE(openReportFile((dir / "missing" / "errors.log").string().c_str()));
    reportMessage("lost");
    EXPECT_EQ(GetCapturedStderr() + GetCapturedStdout(), "");
    EXPECT_TRUE(pendingReports().empty());
    // The old log did not receive "lost", which shows that the failed open really let go of it.
    EXPECT_EQ(readFile(log), "earlier\n" + std::string(ZERO_SCALE_TEXT) + "\ntwo\n");
    std::filesystem::remove_all(dir);
}

TEST_F(ErrorServiceTest, TheLogFileMayLieUnderAFolderNamedInAnyScriptAndAPipeNeverHoldsItUp) {
    // Japanese letters, outside the ANSI code page of a Western Windows.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zt_report_" + std::to_string(zt_test::processId())) /
                                      std::filesystem::u8path("報告の記録");
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / std::filesystem::u8path("エラー.log");
    setReportMode(REPORT_FILE);
    // The path is handed over as UTF-8, since these letters may have no form in the narrow
    // encoding that string() uses on Windows.
    ASSERT_TRUE(openReportFile(log.u8string().c_str()));
    reportMessage("one");
    reportMessage("two");
    EXPECT_EQ(readFile(log), "one\ntwo\n");
    openReportFile(nullptr);

    // Nobody reads the pipe: opening it for writing would wait for a reader for good.
    if (zt_test::haveNamedPipes()) {
        const std::string pipe = (dir / "pipe").string();
        ASSERT_TRUE(zt_test::makeNamedPipe(pipe));
        EXPECT_FALSE(openReportFile(pipe.c_str()));
    }
    // The log's folder lies one level below the one named after the process, so the parent is
    // removed to take both.
    std::filesystem::remove_all(dir.parent_path());
}

TEST_F(ErrorServiceTest, UnknownModesQueueAndShowNothing) {
    for (int mode : {10, 11, -1}) {
        SCOPED_TRACE(mode);
        // An unknown mode is stored as given, not replaced by a known one.
        setReportMode(mode);
        EXPECT_EQ(reportMode(), mode);
        CaptureStderr();
        CaptureStdout();
        reportMessage("held");
        EXPECT_EQ(pendingReports().size(), 1u);
        // True means that a report was taken off the queue, not that anyone saw it: here it is
        // discarded without output.
        EXPECT_TRUE(showNextReport());
        EXPECT_EQ(GetCapturedStderr() + GetCapturedStdout(), "");
        EXPECT_TRUE(pendingReports().empty());
        EXPECT_FALSE(showNextReport());
    }
}

namespace {

// The sinks are plain function pointers and cannot capture, so they leave what they receive in
// these variables. A text stays here until the next delivery to the same sink.
std::string lastAlert, lastListed;

} // namespace

TEST_F(ErrorServiceTest, AlertAndBrowserModesDeliverToTheirSinksOrToStandardErrorWithout) {
    // With no sinks installed, both modes fall back to standard error.
    setReportSinks({});
    for (int mode : {REPORT_ALERT, REPORT_BROWSER}) {
        setReportMode(mode);
        CaptureStderr();
        reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error.");
        EXPECT_EQ(GetCapturedStderr(), std::string(ZERO_SCALE_TEXT) + "\n") << mode;
    }

    zt_ReportSinks sinks;
    sinks.alert = [](const std::string& text) { lastAlert = text; };
    sinks.list = [](const std::string& text) { lastListed = text; };
    setReportSinks(sinks);
    // This capture spans both deliveries, to show that an installed sink replaces standard error
    // instead of adding to it.
    CaptureStderr();
    setReportMode(REPORT_ALERT_QUEUED);
    reportMessage("to the alert");
    // The queued alert mode holds the report back, so the sink has not been called yet.
    EXPECT_TRUE(lastAlert.empty());
    EXPECT_TRUE(showNextReport());
    setReportMode(REPORT_BROWSER);
    reportError("zt_MatrixAdmin", "setScale", 1, "Zero Scale Error.");
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(lastAlert, "to the alert");
    EXPECT_EQ(lastListed, ZERO_SCALE_TEXT);
    // The fixture does not reset the sinks, so they would otherwise stay installed for the tests
    // that follow.
    setReportSinks({});
}

TEST_F(ErrorServiceTest, ReportsFiledInAFileScopeNameItsFileBesideTheirText) {
    setReportMode(REPORT_STDERR_QUEUED);
    reportMessage("before");
    {
        const zt_ReportFileScope outer("grp/hit.png");
        reportError("zt_Image", "readPNG", 5, "File Open Error.");
        {
            // The inner scope hides the outer one only while it lives; its end brings
            // "grp/hit.png" back.
            const zt_ReportFileScope inner("drum/BDTIGHT2.wav");
            reportMessage("inner");
        }
        reportMessage("outer again");
    }
    reportMessage("after");
    ASSERT_EQ(pendingReports().size(), 5u);
    // The scopes have all ended by now, so a report must take its file name when it is filed, not
    // when it is shown.
    const char* const files[] = {"", "grp/hit.png", "drum/BDTIGHT2.wav", "grp/hit.png", ""};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(pendingReports()[i].file, files[i]) << i;
    // The report's own text stays as it was; the file comes after it on a line of its own.
    const zt_Report& withFile = pendingReports()[1];
    EXPECT_EQ(withFile.text(), "zt_Image::readPNG -- ErrorCode 5\nFile Open Error.");
    EXPECT_EQ(withFile.shownText(), withFile.text() + "\nFile: grp/hit.png");
    EXPECT_EQ(pendingReports()[0].shownText(), "before");
}

TEST_F(ErrorServiceTest, EveryDestinationShowsTheFile) {
    const std::string shown = "zt_AudioWavBuffer::open -- ErrorCode 1\nFile Open Error\n"
                              "File: SE/iPhone.wav";
    // The scope ends before the lambda returns, and each mode used below delivers at once, while
    // the file name is still set.
    const auto file = [] {
        const zt_ReportFileScope scope("SE/iPhone.wav");
        reportError("zt_AudioWavBuffer", "open", 1, "File Open Error");
    };
    setReportMode(REPORT_STDERR);
    CaptureStderr();
    file();
    EXPECT_EQ(GetCapturedStderr(), shown + "\n");
    setReportMode(REPORT_STDOUT);
    CaptureStdout();
    file();
    EXPECT_EQ(GetCapturedStdout(), shown + "\n");

    const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                      ("zt_report_file_" + std::to_string(zt_test::processId()));
    // The log is appended to, so a file left under the same name would put its old text before the
    // expected one.
    std::filesystem::remove(log);
    ASSERT_TRUE(openReportFile(log.string().c_str()));
    setReportMode(REPORT_FILE);
    file();
    openReportFile(nullptr);
    EXPECT_EQ(readFile(log), shown + "\n");
    std::filesystem::remove(log);

    zt_ReportSinks sinks;
    sinks.alert = [](const std::string& text) { lastAlert = text; };
    sinks.list = [](const std::string& text) { lastListed = text; };
    setReportSinks(sinks);
    setReportMode(REPORT_ALERT);
    file();
    setReportMode(REPORT_BROWSER);
    file();
    setReportSinks({});
    EXPECT_EQ(lastAlert, shown);
    EXPECT_EQ(lastListed, shown);
}

TEST_F(ErrorServiceTest, TheInstalledSinksCanBeRead) {
    setReportSinks({});
    EXPECT_EQ(reportSinks().alert, nullptr);
    EXPECT_EQ(reportSinks().list, nullptr);
    zt_ReportSinks sinks;
    sinks.list = [](const std::string& text) { lastListed = text; };
    // Installing replaces the whole pair: the alert sink left unset here reads back as null.
    setReportSinks(sinks);
    EXPECT_EQ(reportSinks().alert, nullptr);
    EXPECT_EQ(reportSinks().list, sinks.list);
    setReportSinks({});
}
