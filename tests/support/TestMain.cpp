// The main of every test program. Under ctest without a DISPLAY, the Xvfb fixture has started a
// server of its own and named its display in the file that ZT_TEST_DISPLAY_FILE points to; the
// program takes that display, and so do the processes it starts. Run by hand, a program gets
// the same software GL and silent sound that ctest gives it, unless the caller chose others.
#include "support/HostShell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void takeFixtureDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* file = std::getenv("ZT_TEST_DISPLAY_FILE");
    if ((display && *display) || !file || !*file) return;
    std::string name;
    if (std::ifstream(file) >> name) zt_test::setEnvironment("DISPLAY", name);
}

// Sets the variable unless the caller has.
void takeDefault(const char* name, const char* value) {
    if (!std::getenv(name)) zt_test::setEnvironment(name, value);
}

// The pixels the tests expect are Mesa's software renderer's; no test needs a sound card.
void takeTestDefaults() {
    takeDefault("LIBGL_ALWAYS_SOFTWARE", "1");
    takeDefault("ALSOFT_DRIVERS", "null");
}

} // namespace

int main(int argc, char** argv) {
    takeFixtureDisplay();
    takeTestDefaults();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
