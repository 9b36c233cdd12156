#include "support/FontEnvironment.h"

#include <filesystem>

namespace zt_test {

Environment withoutJapaneseFonts(const std::string& folder, bool) {
    // The font folder is the one under %WINDIR%; an empty one has no Japanese font. The window
    // system's own widgets keep their fonts, which do not come from there.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder) / "Fonts", error);
    if (error) return {};
    return {{"WINDIR", folder}};
}

} // namespace zt_test
