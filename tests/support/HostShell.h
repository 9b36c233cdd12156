#pragma once
// What tests need of the system they run on, for Linux and for Windows under Wine alike:
// commands of the build machine's shell (xdotool, xwininfo, ImageMagick; under Wine the Unix
// shell beside it), paths as that shell sees them, environment variables, the process id and
// named pipes.

#include <string>

namespace zt_test {

// Runs a shell command, given at most ten seconds; what it printed on standard output.
std::string run(const std::string& command);
// Starts a shell command in the background, with no time limit and its output dropped; its
// process id, empty when it could not be started.
std::string startInBackground(const std::string& command);
// Ends what startInBackground started.
void stopBackground(const std::string& id);
// A path of this process's file system as the shell names it.
std::string shellPath(const std::string& path);
// A path the shell printed, as this process names it.
std::string localPath(const std::string& shellPath);

// Removes a folder and all it holds; false when it is still there. On Windows, where a file
// that is open cannot go, it waits up to five seconds for an ended process's handles to close.
bool removeFolder(const std::string& path);

void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);
// This process's id, for names of files and folders unique to it.
int processId();

// Whether the file system has named pipes (not on Windows), for tests of readers given a pipe
// where a file should be; where it has none, they leave the pipe case out.
bool haveNamedPipes();
// Makes a named pipe at `path`; false on failure, and always where there are none.
bool makeNamedPipe(const std::string& path);

} // namespace zt_test
