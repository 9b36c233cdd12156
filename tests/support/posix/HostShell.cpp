/*
 * Gives tests the shell, processes, environment and pipes of a POSIX system. Commands either run
 * to their end with their output collected, or run in the background under a process id passed
 * round as text. The shell and the tests share one file system, so paths pass through unchanged.
 */
#include "support/HostShell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt_test {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(("timeout 10 " + command).c_str(), "r")) {
        char buffer[512];
        // Output longer than the buffer arrives in pieces and is joined; a command that fails to
        // run simply yields no text.
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string startInBackground(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
        // exec keeps the pid the command's own, so that stopping it needs no process group.
        const std::string line = "exec " + command;
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid > 0 ? std::to_string(pid) : std::string();
}

void stopBackground(const std::string& id) {
    const pid_t pid = pid_t(std::atol(id.c_str()));
    // An empty id reads as 0 and must stop here, because kill takes 0 or a negative number to mean
    // whole process groups.
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string shellPath(const std::string& path) {
    return path;
}

std::string localPath(const std::string& shellPath) {
    return shellPath;
}

bool removeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    // Judged by what is left, so a folder that never existed counts as removed.
    return !std::filesystem::exists(path, error);
}

void setEnvironment(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
    unsetenv(name.c_str());
}

int processId() {
    return int(getpid());
}

bool haveNamedPipes() {
    return true;
}

bool makeNamedPipe(const std::string& path) {
    // mkfifo fails when something already exists at the path.
    return mkfifo(path.c_str(), 0600) == 0;
}

} // namespace zt_test
