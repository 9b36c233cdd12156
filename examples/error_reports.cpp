// The error service from a program's side: reports are dropped until a mode is picked; then a
// failed read says which file it was, a queued mode lets the program look at each report, a
// reader of the program's own names its file the same way, a sink of its own takes the list
// mode's reports, and reports can go to a log file.
//
// usage: example_error_reports [PICTURE.png]
// By default a picture that does not exist, so that there is something to report.
#include <zt/base/ErrorService.h>
#include <zt/image/Image.h>

#include <cstdio>
#include <string>

namespace {

// A reader of the program's own: what it reports while the scope lives names the file.
bool readLevel(const std::string& path) {
    const zt_ReportFileScope reportFile(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return reportError("LevelReader", "read", 1, "Level Missing Error.");
    std::fclose(file);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string picturePath = argc > 1 ? argv[1] : "no-such-picture.png";
    zt_Image picture;

    // Mode 0, the starting mode, drops every report: this failure is silent.
    picture.readPNG(picturePath);

    // Each report now goes to standard error at once, with the file it concerns:
    //   zt_Image::readPNG -- ErrorCode 5
    //   File Open Error.
    //   File: no-such-picture.png
    setReportMode(REPORT_STDERR);
    picture.readPNG(picturePath);
    readLevel("levels/first.level");

    // A queued mode keeps the reports until the program shows or drops them, and lets it read
    // their fields first.
    setReportMode(REPORT_STDERR_QUEUED);
    picture.readPNG(picturePath);
    for (const zt_Report& report : pendingReports())
        std::printf("%s failed in %s with code %d on %s\n", report.className.c_str(),
                    report.methodName.c_str(), report.code,
                    report.file.empty() ? "no file" : report.file.c_str());
    while (showNextReport()) {
    }

    // The alert and list modes deliver through sinks. A program may install its own, here an
    // in-game console; the first window it makes keeps them (reportSinks() tells which are in).
    zt_ReportSinks sinks = reportSinks();
    sinks.list = [](const std::string& text) { std::printf("[console] %s\n", text.c_str()); };
    setReportSinks(sinks);
    setReportMode(REPORT_BROWSER);
    readLevel("levels/second.level");

    // Mode 9 appends each report to a log file.
    if (openReportFile("example_error_reports.log")) {
        setReportMode(REPORT_FILE);
        picture.readPNG(picturePath);
        openReportFile(nullptr);
    }
    setReportMode(REPORT_OFF);
    return 0;
}
