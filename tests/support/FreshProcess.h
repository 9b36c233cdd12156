#pragma once
// Runs one test in a fresh copy of its program, for a test that needs process-wide state
// untouched by the tests before it (fontconfig not yet initialised, an environment variable read
// once): so the program passes whole as well as one test at a time.

#include <gtest/gtest.h>

namespace zt_test {

// True in the copy started for the running test.
bool inFreshProcess();
// Starts this program again for the running test alone and waits for it; records its failure
// with its output, or skips when the copy skipped.
void runInFreshProcess();

} // namespace zt_test

// First statement of a test body: outside the copy it runs the copy and ends the test there.
#define ZT_RUN_IN_FRESH_PROCESS()                                                                  \
    do {                                                                                           \
        if (!::zt_test::inFreshProcess()) {                                                        \
            ::zt_test::runInFreshProcess();                                                        \
            return;                                                                                \
        }                                                                                          \
    } while (false)
