// The main of every test program. Under ctest without a DISPLAY, the Xvfb fixture has started a
// server of its own and named its display in the file that ZT_TEST_DISPLAY_FILE points to; the
// program takes that display, and so do the processes it starts.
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

} // namespace

int main(int argc, char** argv) {
    takeFixtureDisplay();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
