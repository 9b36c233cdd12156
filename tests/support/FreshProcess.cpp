#include "FreshProcess.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt_test {

namespace {

// Names the test that the copy runs; the copy's own run of that test does the work.
const char* const FRESH_TEST_VARIABLE = "ZT_TEST_FRESH_PROCESS";

std::string runningTestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// The program's own path, read before anything could change the current folder.
std::string programPath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size() - 1);
    path.resize(length > 0 ? std::size_t(length) : 0);
    return path;
}

} // namespace

bool inFreshProcess() {
    const char* name = std::getenv(FRESH_TEST_VARIABLE);
    return name && runningTestName() == name;
}

void runInFreshProcess() {
    const std::string test = runningTestName();
    const std::string program = programPath();
    ASSERT_FALSE(program.empty()) << "cannot find this program's file";
    int output[2];
    ASSERT_EQ(pipe(output), 0) << "pipe: " << errno;

    const std::string filter = "--gtest_filter=" + test;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(FRESH_TEST_VARIABLE, test.c_str(), 1);
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        close(output[1]);
        execl(program.c_str(), program.c_str(), filter.c_str(), "--gtest_color=no",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    if (pid < 0) {
        close(output[0]);
        FAIL() << "fork: " << errno;
    }
    std::string log;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        log.append(buffer, std::size_t(n));
    }
    close(output[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;
    ASSERT_TRUE(exited && code == 0)
        << test << " in a fresh process "
        << (exited ? "exited with " + std::to_string(code)
                   : "ended by signal " + std::to_string(WTERMSIG(status)))
        << ":\n"
        << log;
    if (log.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test."), std::string::npos)
        << test << " did not run in the fresh process:\n"
        << log;
}

} // namespace zt_test
