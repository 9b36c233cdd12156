/*
 * Runs a program to its end with one extra environment variable and collects its output and errors
 * in one log through a pipe. A failing pipe or fork is told in failure, while a program that
 * cannot be executed shows as exit code 127.
 */
#include "support/ProgramCopy.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt_test {

ProgramCopyRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& name, const std::string& value) {
    ProgramCopyRun run;
    int output[2];
    if (pipe(output) != 0) {
        run.failure = "pipe: " + std::to_string(errno);
        return run;
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        setenv(name.c_str(), value.c_str(), 1);
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        close(output[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // read reports the end only when no write end is open, so the parent's copy must go before the
    // loop.
    close(output[1]);
    if (pid < 0) {
        close(output[0]);
        run.failure = "fork: " + std::to_string(errno);
        return run;
    }
    char buffer[4096];
    // The pipe is emptied before waitpid, since a child blocked on a full pipe would not exit.
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        run.log.append(buffer, std::size_t(n));
    }
    close(output[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    // After SIGKILL, code is -1 and ending names signal 9.
    if (!run.exited) run.ending = "ended by signal " + std::to_string(WTERMSIG(status));
    return run;
}

} // namespace zt_test
