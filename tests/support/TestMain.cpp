// The main of every test program. Under ctest without a DISPLAY, the Xvfb fixture has started a
// server of its own and named its display in the file that ZT_TEST_DISPLAY_FILE points to; the
// program takes that display, and so do the processes it starts. Run by hand, a program gets
// the same software GL and silent sound that ctest gives it, unless the caller chose others.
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
    if (std::ifstream(file) >> name) setenv("DISPLAY", name.c_str(), 1);
}

// The pixels the tests expect are Mesa's software renderer's; no test needs a sound card.
void takeTestDefaults() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
}

} // namespace

int main(int argc, char** argv) {
    takeFixtureDisplay();
    takeTestDefaults();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
