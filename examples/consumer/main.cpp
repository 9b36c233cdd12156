// Files one error report through the installed toolkit and prints it.
#include <zt/base/ErrorService.h>

int main() {
    setReportMode(REPORT_STDOUT_QUEUED);
    reportError("zt_Consumer", "main", 1, "Installed Package Works.");
    return showNextReport() ? 0 : 1;
}
