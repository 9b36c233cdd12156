#include <zt/base/ErrorService.h>

#include <zt/platform/Platform.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/fl_ask.H>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

// Holder of the error-list window, created on first use and kept until program end.
class zt_ErrorBrowser {
public:
    ~zt_ErrorBrowser() {
        // The browser is a child of the window, which deletes it.
        delete window;
    }

    void append(const std::string& text) {
        if (!window) create();
        // Every line is a row; a trailing line break adds no empty row, but an empty text still
        // shows as one row so that no delivered report goes unseen.
        std::size_t start = 0;
        do {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            browser->add((text.substr(start, end - start) + "\t\t\t ").c_str());
            start = end + 1;
        } while (start < text.size());
        browser->bottomline(browser->size());
    }

private:
    void create() {
        window = new Fl_Double_Window(320, 520, "ZT Error Window");
        browser = new Fl_Multi_Browser(10, 10, 300, 500);
        // Rows show the report's text as it is: no '@' formatting codes at a row's start.
        browser->format_char(0);
        window->resizable(browser);
        window->end();
        window->size_range(320, 520);
        window->show();
    }

    Fl_Double_Window* window = nullptr;
    Fl_Multi_Browser* browser = nullptr;
};

struct ErrorService {
    std::deque<zt_Report> queue;
    int mode = REPORT_OFF;
    std::ofstream logFile;
    zt_ErrorBrowser browser;

    void file(zt_Report report) {
        if (mode == REPORT_OFF) return;
        queue.push_back(std::move(report));
        if (showsAtOnce(mode)) showNext();
    }

    // Only the named odd modes show at once; any other value just queues.
    static bool showsAtOnce(int m) {
        return m == REPORT_ALERT || m == REPORT_STDERR || m == REPORT_STDOUT ||
               m == REPORT_BROWSER || m == REPORT_FILE;
    }

    // FLTK ends the process when it cannot reach a display; a report is not worth that.
    static bool displayAvailable() {
        int width = 0, height = 0;
        return zt_platform::screenSize(width, height);
    }

    bool showNext() {
        if (mode == REPORT_OFF || queue.empty()) return false;
        const zt_Report report = std::move(queue.front());
        queue.pop_front();
        const std::string text = report.text();
        switch (mode) {
        case REPORT_ALERT:
        case REPORT_ALERT_QUEUED:
            if (displayAvailable()) fl_alert("%s", text.c_str());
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
            if (displayAvailable()) browser.append(text);
            break;
        case REPORT_FILE:
            if (logFile.is_open()) logFile << text << "\n" << std::flush;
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
    std::snprintf(codePart, sizeof codePart, " -- ErrorCode %d\n", code);
    return className + "::" + methodName + codePart + message;
}

bool reportError(const char* className, const char* methodName, int code, const char* message) {
    service().file(zt_Report{className ? className : "", methodName ? methodName : "", code,
                             message ? message : "", true});
    return false;
}

bool reportError(const char* className, const char* methodName, int code) {
    return reportError(className, methodName, code, "");
}

void reportMessage(const char* message) {
    service().file(zt_Report{"", "", -1, message ? message : "", false});
}

void reportFormatted(const char* format, ...) {
    if (!format) {
        reportMessage("");
        return;
    }
    char text[1024];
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
    if (s.logFile.is_open()) s.logFile.close();
    s.logFile.clear();
    if (!path) return false;
    s.logFile.open(path, std::ios::out | std::ios::app);
    return s.logFile.is_open();
}

bool showNextReport() {
    return service().showNext();
}

const std::deque<zt_Report>& pendingReports() {
    return service().queue;
}

void clearReports() {
    service().queue.clear();
}
