#pragma once
// What a test does when it needs an X display and none answers: run by hand, it is skipped with
// the reason; under CI (the variable CI set) it fails, so that a runner without a display never
// passes by skipping. ctest gives every test that needs a display one (the Xvfb fixture).

#include <gtest/gtest.h>

#include <string>

namespace zt_test {

// Empty when an X display answers; otherwise why there is none.
std::string missingDisplay();
// Asks the window system whether a display answers: empty when one does, otherwise why not.
// Uncached; support/posix and support/win32 each have theirs.
std::string probeDisplay();
// True when the variable CI is set (to anything but the empty string).
bool runByCi();
// True when an X display answers. Otherwise, under CI, it records a failure with the reason.
bool haveDisplay();

} // namespace zt_test

// Ends the test (or its SetUp) at once when no X display answers: a skip with the reason, or a
// failure under CI.
#define ZT_NEED_DISPLAY()                                                                          \
    do {                                                                                           \
        const std::string zt_missing_display = ::zt_test::missingDisplay();                        \
        if (!zt_missing_display.empty()) {                                                         \
            if (::zt_test::runByCi()) GTEST_FAIL() << zt_missing_display << " (CI is set)";        \
            GTEST_SKIP() << zt_missing_display;                                                    \
        }                                                                                          \
    } while (false)
