#pragma once
// OpenAL Soft reads its configuration (ALSOFT_DRIVERS, ALSOFT_CONF, ALSOFT_LOGLEVEL) once, when
// a process first uses it. A test that gives it a configuration of its own (a wave capture, no
// device, a log level) therefore runs its body in a fresh process of the test program, so that
// the whole program passes as one process as well as one test per process.

#include <gmock/gmock-matchers.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace zt_audio_test {

namespace fresh_process_detail {

// In the child: runs the body, prints its failures to standard error, where the parent shows
// them, and exits 1 if there was any. Only `scratchFolder` is removed, as the fixture's tear-down
// does not run in it.
[[noreturn]] inline void runAndExit(const std::function<void()>& body,
                                    const std::string& scratchFolder) {
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    int failures = 0;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed()) continue;
        ++failures;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "",
                     result.line_number(), result.message());
    }
    std::error_code ignored;
    if (!scratchFolder.empty()) std::filesystem::remove_all(scratchFolder, ignored);
    std::fflush(stderr);
    std::exit(failures == 0 ? 0 : 1);
}

} // namespace fresh_process_detail

// Runs `body` in a fresh process running only the current test, and expects it to pass and to
// exit with no audio device left open (OpenAL Soft names one at exit as "device not closed").
// The test's code before this call runs in both processes, so it must not touch OpenAL.
inline void inFreshProcess(const std::string& scratchFolder, const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fresh_process_detail::runAndExit(body, scratchFolder), testing::ExitedWithCode(0),
                testing::Not(testing::HasSubstr("device not closed")));
}

} // namespace zt_audio_test
