// Files one error report through the installed toolkit and prints it. It opens the audio device
// too, so that it needs the toolkit's sound libraries (DLLs beside it on Windows) to start.
#include <zt/audio/AudioBase.h>
#include <zt/base/ErrorService.h>

int main() {
    // Without a sound device the toolkit says so on standard error and goes on.
    zt_AudioBase::initDevice();
    setReportMode(REPORT_STDOUT_QUEUED);
    reportError("zt_Consumer", "main", 1, "Installed Package Works.");
    return showNextReport() ? 0 : 1;
}
