#pragma once
// Environments in which the toolkit's font lookup finds no Japanese font, for tests of the
// font alert: set in this process or given to a game process started by the test.

#include <string>
#include <utility>
#include <vector>

namespace zt_test {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The variables that leave the system with no Japanese font; with `keepLatinFont` one font
// without Japanese glyphs stays, for the window system's own widgets. The files they name are
// made in `folder`; empty when that could not be done.
Environment withoutJapaneseFonts(const std::string& folder, bool keepLatinFont);

} // namespace zt_test
