/*
 * Builds a Fontconfig setup inside the given folder that offers no Japanese font: either no font
 * at all, or one Latin font copied to a folder of its own. The constructor sets made and fills
 * variables only once the setup is complete. After that, useHere puts the variables into this
 * process, and forGameProcess adds them to a child's environment.
 */
#include "support/FontEnvironment.h"

#include "support/HostShell.h"

#include <filesystem>
#include <fstream>

namespace zt_test {

NoJapaneseFonts::NoJapaneseFonts(const std::string& where, bool keepLatinFont) : folder(where) {
    namespace fs = std::filesystem;
    const std::string config = folder + "/fonts.conf";
    if (!keepLatinFont) {
        // A font configuration without font folders.
        std::ofstream(config) << "<fontconfig/>\n";
        variables = {{"FONTCONFIG_FILE", config}};
        made = true;
        return;
    }
    const std::string fonts = folder + "/fonts";
    fs::create_directories(fonts);
    const std::string latin = run("fc-match -f '%{file}' 'sans:lang=en'");
    std::error_code error;
    // A default Latin font that also covers "ja" would defeat the setup, so made stays false then,
    // as it does when fc-match names no existing file.
    if (!fs::exists(latin, error) ||
        run("fc-query -f '%{lang}' '" + latin + "'").find("ja") != std::string::npos)
        return;
    fs::copy_file(latin, fs::path(fonts) / fs::path(latin).filename(), error);
    if (error) return;
    std::ofstream(config) << "<fontconfig><dir>" << fonts << "</dir><cachedir>" << folder
                          << "/cache</cachedir></fontconfig>\n";
    variables = {{"FONTCONFIG_FILE", config}};
    made = true;
}

NoJapaneseFonts::~NoJapaneseFonts() = default;

void NoJapaneseFonts::useHere() const {
    // Fontconfig reads the variable when it first initialises.
    for (const auto& [name, value] : variables)
        setEnvironment(name, value);
}

bool NoJapaneseFonts::forGameProcess(Environment& environment) {
    environment.insert(environment.end(), variables.begin(), variables.end());
    return made;
}

} // namespace zt_test
