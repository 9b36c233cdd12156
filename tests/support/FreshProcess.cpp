/*
 * Runs the current test again in a copy of the program and turns the copy's exit status and log
 * into this test's result. An environment variable carries the test's full name, by which the copy
 * knows to run the body itself.
 */
#include "FreshProcess.h"
#include "ProgramCopy.h"

#include <cstdlib>
#include <string>

namespace zt_test {

namespace {

// Names the test that the copy runs; the copy's own run of that test does the work.
const char* const FRESH_TEST_VARIABLE = "ZT_TEST_FRESH_PROCESS";

std::string runningTestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

} // namespace

bool inFreshProcess() {
    const char* name = std::getenv(FRESH_TEST_VARIABLE);
    return name && runningTestName() == name;
}

void runInFreshProcess() {
    const std::string test = runningTestName();
    const ProgramCopyRun run =
        runProgramCopy({"--gtest_filter=" + test, "--gtest_color=no"}, FRESH_TEST_VARIABLE, test);
    ASSERT_TRUE(run.failure.empty()) << test << " in a fresh process: " << run.failure;
    ASSERT_TRUE(run.exited && run.code == 0)
        << test << " in a fresh process "
        << (run.exited ? "exited with " + std::to_string(run.code) : run.ending) << ":\n"
        << run.log;
    // A skipped test also exits with 0, so the log has to be searched before a pass is demanded.
    if (run.log.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << run.log;
    // A filter that matches no test exits with 0 too.
    EXPECT_NE(run.log.find("[  PASSED  ] 1 test."), std::string::npos)
        << test << " did not run in the fresh process:\n"
        << run.log;
}

} // namespace zt_test
