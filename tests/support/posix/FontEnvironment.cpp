/*
 * Writes a fontconfig file into the given folder and returns the variable that points a program at
 * it, so the system's own fonts stay out of its sight. An empty result means that no suitable
 * Latin font could be set up.
 */
#include "support/FontEnvironment.h"

#include "support/HostShell.h"

#include <filesystem>
#include <fstream>

namespace zt_test {

Environment withoutJapaneseFonts(const std::string& folder, bool keepLatinFont) {
    namespace fs = std::filesystem;
    const std::string config = folder + "/fonts.conf";
    if (!keepLatinFont) {
        // A font configuration without font folders.
        std::ofstream(config) << "<fontconfig/>\n";
        return {{"FONTCONFIG_FILE", config}};
    }
    const std::string fonts = folder + "/fonts";
    fs::create_directories(fonts);
    const std::string latin = run("fc-match -f '%{file}' 'sans:lang=en'");
    std::error_code error;
    // The font matched for English may cover Japanese too, which would defeat the purpose, so its
    // language list is checked before it is copied.
    if (!fs::exists(latin, error) ||
        run("fc-query -f '%{lang}' '" + latin + "'").find("ja") != std::string::npos)
        return {};
    fs::copy_file(latin, fs::path(fonts) / fs::path(latin).filename(), error);
    if (error) return {};
    std::ofstream(config) << "<fontconfig><dir>" << fonts << "</dir><cachedir>" << folder
                          << "/cache</cachedir></fontconfig>\n";
    return {{"FONTCONFIG_FILE", config}};
}

} // namespace zt_test
