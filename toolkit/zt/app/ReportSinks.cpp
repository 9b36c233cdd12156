#include <zt/app/ReportSinks.h>

#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/fl_ask.H>

#include <string>

namespace {

// FLTK ends the process when it cannot reach a display; a report is not worth that.
bool displayAvailable() {
    int width = 0, height = 0;
    return zt_platform::screenSize(width, height);
}

// The error-list window, created on first use and kept until program end.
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

void showAlert(const std::string& text) {
    if (displayAvailable()) fl_alert("%s", text.c_str());
}

void appendToList(const std::string& text) {
    static zt_ErrorBrowser browser;
    if (displayAvailable()) browser.append(text);
}

} // namespace

void installWindowReportSinks() {
    zt_ReportSinks sinks = reportSinks();
    if (!sinks.alert) sinks.alert = showAlert;
    if (!sinks.list) sinks.list = appendToList;
    setReportSinks(sinks);
}
