/*
 * Keeps Japanese fonts from the tests in two ways: useHere points this process at a separate
 * folder, and forGameProcess moves the Japanese font files aside under Wine before a child starts.
 * Each move is recorded in moved, from which the destructor renames the files back, so the object
 * must outlive the child that is to miss the fonts.
 */
#include "support/FontEnvironment.h"

#include <zt/platform/FontFile.h>
#include <zt/platform/Platform.h>

#include <windows.h>

#include <filesystem>
#include <vector>

namespace zt_test {

namespace fs = std::filesystem;

NoJapaneseFonts::NoJapaneseFonts(const std::string& where, bool) : folder(where) {
    // The window system's own widgets keep their fonts, which come from elsewhere.
    std::error_code error;
    fs::create_directories(fs::path(folder) / "Fonts", error);
    made = !error;
}

NoJapaneseFonts::~NoJapaneseFonts() {
    zt_platform::useFontFolders({});
    std::error_code error;
    for (const auto& [from, to] : moved)
        fs::rename(to, from, error);
}

void NoJapaneseFonts::useHere() const {
    zt_platform::useFontFolders({(fs::path(folder) / "Fonts").string() + "\\"});
}

bool NoJapaneseFonts::forGameProcess(Environment&) {
    // On Windows itself the system's fonts are not the suite's to move.
    if (!made || !GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) return false;
    const fs::path aside = fs::path(folder) / "aside";
    std::error_code error;
    fs::create_directories(aside, error);
    // The files are listed first and moved afterwards, so that no folder changes while it is being
    // iterated.
    std::vector<fs::path> japanese;
    for (const std::string& fonts : zt_platform::fontFolders())
        for (const fs::directory_entry& entry : fs::directory_iterator(fonts, error))
            if (zt_platform::isJapaneseFontFile(entry.path().string()))
                japanese.push_back(entry.path());
    for (const fs::path& font : japanese) {
        // The running number keeps equal names from two folders apart, as in 0_a.ttf and 1_a.ttf.
        const fs::path to = aside / (std::to_string(moved.size()) + "_" + font.filename().string());
        fs::rename(font, to, error);
        // Files moved before the failure are already in moved, so the destructor still handles
        // them.
        if (error) return false;
        moved.emplace_back(font.string(), to.string());
    }
    return true;
}

} // namespace zt_test
