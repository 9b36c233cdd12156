#include "DisplayPolicy.h"

#include <cstdlib>

namespace zt_test {

std::string missingDisplay() {
    // Asked once: the answer holds for the process, and opening a display costs a round trip.
    static const std::string reason = probeDisplay();
    return reason;
}

bool runByCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

bool haveDisplay() {
    const std::string reason = missingDisplay();
    if (reason.empty()) return true;
    if (runByCi()) ADD_FAILURE() << reason << " (CI is set)";
    return false;
}

} // namespace zt_test
