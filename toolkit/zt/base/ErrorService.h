#pragma once
// The process-wide error service: toolkit operations file a report here instead of throwing,
// and the report mode decides whether it is dropped, shown at once or queued, and where to.
// It starts in mode 0 (REPORT_OFF), which drops every report: a program sees none until it
// picks a mode, for example setReportMode(REPORT_STDERR) at the start of main().

#include <deque>
#include <string>

// Modes 1, 3, 5, 7 and 9 show each report at once; the even modes, and any value outside the
// list, queue it until showNextReport().
enum zt_ReportMode : int {
    REPORT_OFF = 0,
    REPORT_ALERT = 1,
    REPORT_ALERT_QUEUED = 2,
    REPORT_STDERR = 3,
    REPORT_STDERR_QUEUED = 4,
    REPORT_STDOUT = 5,
    REPORT_STDOUT_QUEUED = 6,
    REPORT_BROWSER = 7,
    REPORT_BROWSER_QUEUED = 8,
    REPORT_FILE = 9,
};

// One filed report. A message-only report has no origin (class, method, code).
struct zt_Report {
    std::string className;
    std::string methodName;
    int code = -1;
    std::string message;
    bool hasOrigin = false;
    // The file the report concerns, as its reader was given it; empty when there is none.
    std::string file;

    // The report's own text: "Class::method -- ErrorCode N\nmessage", or the message alone.
    std::string text() const;
    // What every destination shows: text(), then a line "File: path" when the report has a file.
    std::string shownText() const;
};

// While one lives, every report filed names `path` as its file: a reader opens one at its entry
// point, so that whatever its inner steps report says which file it was reading. Scopes nest;
// the innermost names the file, and the outer one's file is back when it ends.
class zt_ReportFileScope {
public:
    explicit zt_ReportFileScope(const std::string& path);
    // A null path names no file.
    explicit zt_ReportFileScope(const char* path);
    ~zt_ReportFileScope();
    zt_ReportFileScope(const zt_ReportFileScope&) = delete;
    zt_ReportFileScope& operator=(const zt_ReportFileScope&) = delete;

private:
    std::string outerFile;
};

// Files a report and returns false, so that a guard reads `return reportError(...);`.
bool reportError(const char* className, const char* methodName, int code, const char* message);
bool reportError(const char* className, const char* methodName, int code);
// Message-only reports.
void reportMessage(const char* message);
// printf-style, cut to at most 1023 characters.
void reportFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The mode, a zt_ReportMode: REPORT_OFF (0) until the program picks another. Switching to a
// showing mode shows none of the reports dropped before.
void setReportMode(int mode);
int reportMode();
// Closes the current log file, if any, and opens path (UTF-8) for appending; false when it
// cannot, or only by waiting (a pipe with no reader).
bool openReportFile(const char* path);
// Delivers the oldest queued report by the current mode; false in mode 0 or with an empty queue.
bool showNextReport();

// The reports not yet shown, oldest first; lets tests check what an operation filed.
const std::deque<zt_Report>& pendingReports();
// Drops every queued report without showing it.
void clearReports();

// Where the alert and browser modes deliver a report's shown text. The window layer fills the
// sinks a program left null with an alert box and the error-list window when its first window
// is made; until then, or for a sink still null, those modes write the text to standard error
// (or, for a program without one, to the debugger's output), so that no report goes unseen.
struct zt_ReportSinks {
    void (*alert)(const std::string& text) = nullptr;
    void (*list)(const std::string& text) = nullptr;
};
// Replaces both sinks; a null one writes to standard error.
void setReportSinks(const zt_ReportSinks& sinks);
// The sinks installed now, by the program or by the window layer.
zt_ReportSinks reportSinks();
