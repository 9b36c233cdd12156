#pragma once
// A system on which the toolkit's font lookup finds no Japanese font, for tests of the font
// alert: in this process, or in a game process started by the test.

#include <string>
#include <utility>
#include <vector>

namespace zt_test {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Japanese fonts out of the font lookup's reach while the object lives; with `keepLatinFont`
// one font without Japanese glyphs stays, for the window system's own widgets. Its files are
// made in `folder`. On Linux fontconfig is pointed at a configuration without Japanese fonts;
// on Windows, whose font folders no environment can move, this process's lookup is pointed at
// an empty folder, and a game process needs the system's own Japanese fonts moved aside.
class NoJapaneseFonts {
public:
    NoJapaneseFonts(const std::string& folder, bool keepLatinFont);
    ~NoJapaneseFonts();
    NoJapaneseFonts(const NoJapaneseFonts&) = delete;
    NoJapaneseFonts& operator=(const NoJapaneseFonts&) = delete;

    // False when the files could not be made.
    bool ready() const { return made; }
    // Makes the lookup of this process find none.
    void useHere() const;
    // The variables a game process is to be started with to find none; false where that takes
    // more than variables and cannot be done here: on Windows the system's Japanese fonts are
    // moved aside until the object goes, which only a Wine prefix of the suite's own allows.
    bool forGameProcess(Environment& environment);

private:
    std::string folder;
    bool made = false;
    Environment variables;
    // Fonts moved aside, from where to where.
    std::vector<std::pair<std::string, std::string>> moved;
};

} // namespace zt_test
