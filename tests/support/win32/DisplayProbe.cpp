// On Windows the window system is there when it names a screen; under Wine that needs the X
// display Wine was started on.
#include "support/DisplayPolicy.h"

#include <zt/platform/Platform.h>

namespace zt_test {

std::string probeDisplay() {
    int width = 0, height = 0;
    if (zt_platform::screenSize(width, height) && width > 0 && height > 0) return std::string();
    return "no display: the window system gives no screen size (under Wine, start it on an X "
           "display; scripts/windows test starts an Xvfb of its own)";
}

} // namespace zt_test
