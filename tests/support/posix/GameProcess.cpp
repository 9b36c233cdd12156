/*
 * Starts a program as a child process with extra environment variables and its output in a log
 * file, then polls it or waits for its end. Once waitpid has collected the child, exited is set
 * and its pid is not used again, because the system may give that number to another process. Until
 * then the destructor kills the child and collects it.
 */
#include "support/GameProcess.h"

#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt_game_test {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

bool screenShowsGlWidgets() {
    return true;
}

Area drawingArea(const std::string& id) {
    return xWindowArea(id);
}

GameProcess::GameProcess(const std::string& executable,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& logPath, const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
            close(log);
        }
        execv(executable.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers
        // inherited from the parent, and waitForExit then returns 127.
        _exit(127);
    }
    if (pid > 0) process = pid;
}

GameProcess::~GameProcess() {
    if (process != 0 && !exited) {
        kill(pid_t(process), SIGKILL);
        waitpid(pid_t(process), nullptr, 0);
    }
}

bool GameProcess::running() {
    if (process == 0 || exited) return false;
    int status = 0;
    if (waitpid(pid_t(process), &status, WNOHANG) == pid_t(process)) exited = true;
    return !exited;
}

int GameProcess::waitForExit(std::chrono::milliseconds limit) {
    if (process == 0 || exited) return -1;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        int status = 0;
        if (waitpid(pid_t(process), &status, WNOHANG) == pid_t(process)) {
            exited = true;
            // A child ended by a signal gives -1, as a timeout does; running() tells them apart,
            // being still true after a timeout.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

} // namespace zt_game_test
