/*
 * Keeps one process-wide queue of reports and sends each to the destination the current mode
 * picks. The report functions build a zt_Report and pass it to the service, which drops it in mode
 * REPORT_OFF, otherwise stamps it with the current file name and queues it. Showing modes then
 * take a report from the front straight away, while the others wait for showNextReport(). File
 * scopes set and restore the name used for stamping, and the log file must be opened before
 * REPORT_FILE can write anything.
 */
#include <zt/base/ErrorService.h>

#include <zt/platform/Platform.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <utility>

namespace {

struct ErrorService {
    std::deque<zt_Report> queue;
    int mode = REPORT_OFF;
    // Opened through the platform, so that a path outside the ANSI code page reaches Windows.
    zt_platform::FileHandle logFile;
    zt_ReportSinks sinks;
    // The file of the innermost zt_ReportFileScope alive; empty outside every scope.
    std::string currentFile;

    void file(zt_Report report) {
        if (mode == REPORT_OFF) return;
        // Stamped at filing time, so a queued report still names its file after the scope has
        // ended.
        report.file = currentFile;
        queue.push_back(std::move(report));
        if (showsAtOnce(mode)) showNext();
    }

    // Only the named odd modes show at once; any other value just queues.
    static bool showsAtOnce(int m) {
        return m == REPORT_ALERT || m == REPORT_STDERR || m == REPORT_STDOUT ||
               m == REPORT_BROWSER || m == REPORT_FILE;
    }

    // A null sink falls back to the platform's diagnostic output, so the text is still written.
    static void deliver(void (*sink)(const std::string&), const std::string& text) {
        if (sink) {
            sink(text);
        } else {
            zt_platform::printDiagnostic(text);
        }
    }

    bool showNext() {
        // Mode REPORT_OFF leaves the queue untouched, so reports queued earlier can still be shown
        // once another mode is set.
        if (mode == REPORT_OFF || queue.empty()) return false;
        // The report leaves the queue before delivery, so a sink that clears the queue cannot
        // invalidate the one being shown.
        const zt_Report report = std::move(queue.front());
        queue.pop_front();
        const std::string text = report.shownText();
        switch (mode) {
        case REPORT_ALERT:
        case REPORT_ALERT_QUEUED:
            deliver(sinks.alert, text);
            break;
        case REPORT_STDERR:
        case REPORT_STDERR_QUEUED:
            std::cerr << text << "\n" << std::flush;
            break;
        case REPORT_STDOUT:
        case REPORT_STDOUT_QUEUED:
            std::cout << text << "\n" << std::flush;
            break;
        case REPORT_BROWSER:
        case REPORT_BROWSER_QUEUED:
            deliver(sinks.list, text);
            break;
        case REPORT_FILE:
            // Without an open log the report is still used up, and showNext() returns true.
            if (logFile) {
                std::fwrite(text.data(), 1, text.size(), logFile.get());
                std::fputc('\n', logFile.get());
                std::fflush(logFile.get());
            }
            break;
        default:
            // Unknown modes queue reports and drop them unseen.
            break;
        }
        return true;
    }
};

// Created on first use so that reports filed during static initialisation find it ready.
ErrorService& service() {
    static ErrorService instance;
    return instance;
}

} // namespace

std::string zt_Report::text() const {
    if (!hasOrigin) return message;
    char codePart[64];
    // With class "A", method "b", code 3 and message "bad" the result is "A::b -- ErrorCode 3", a
    // line break, then "bad".
    std::snprintf(codePart, sizeof codePart, " -- ErrorCode %d\n", code);
    return className + "::" + methodName + codePart + message;
}

std::string zt_Report::shownText() const {
    if (file.empty()) return text();
    return text() + "\nFile: " + file;
}

// Installs path and keeps the previous name in one step; the destructor puts it back, so scopes
// must end in the reverse order of their creation.
zt_ReportFileScope::zt_ReportFileScope(const std::string& path)
    : outerFile(std::exchange(service().currentFile, path)) {}

// Null becomes an empty name, which hides an enclosing scope's file until this scope ends.
zt_ReportFileScope::zt_ReportFileScope(const char* path)
    : zt_ReportFileScope(std::string(path ? path : "")) {}

zt_ReportFileScope::~zt_ReportFileScope() {
    service().currentFile = std::move(outerFile);
}

bool reportError(const char* className, const char* methodName, int code, const char* message) {
    zt_Report report;
    report.className = className ? className : "";
    report.methodName = methodName ? methodName : "";
    report.code = code;
    report.message = message ? message : "";
    report.hasOrigin = true;
    service().file(std::move(report));
    return false;
}

bool reportError(const char* className, const char* methodName, int code) {
    return reportError(className, methodName, code, "");
}

void reportMessage(const char* message) {
    zt_Report report;
    report.message = message ? message : "";
    service().file(std::move(report));
}

void reportFormatted(const char* format, ...) {
    if (!format) {
        reportMessage("");
        return;
    }
    char text[1024];
    // Keeps text a valid empty string should vsnprintf fail without writing.
    text[0] = '\0';
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reportMessage(text);
}

void setReportMode(int mode) {
    service().mode = mode;
}

int reportMode() {
    return service().mode;
}

bool openReportFile(const char* path) {
    ErrorService& s = service();
    // The old log closes first, so a null path or a failed open leaves no log at all.
    s.logFile.reset();
    if (!path) return false;
    s.logFile = zt_platform::openFileForAppending(path);
    return s.logFile != nullptr;
}

bool showNextReport() {
    return service().showNext();
}

// Returns the live queue, not a copy: later filing, showing or clearing changes what the caller
// sees.
const std::deque<zt_Report>& pendingReports() {
    return service().queue;
}

void clearReports() {
    service().queue.clear();
}

void setReportSinks(const zt_ReportSinks& sinks) {
    service().sinks = sinks;
}

zt_ReportSinks reportSinks() {
    return service().sinks;
}
