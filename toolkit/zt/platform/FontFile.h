#pragma once
// What the platform's font lookup reads from a font file itself, wherever no font service
// answers the question.

#include <string>

namespace zt_platform {

// Whether the first face of the TrueType or OpenType file (or collection) at `path` is made for
// Japanese text: its OS/2 table names the Japanese (JIS) code page. False for anything else,
// including files that cannot be read or are cut short; reads at most a few kilobytes.
bool isJapaneseFontFile(const std::string& path);

} // namespace zt_platform
