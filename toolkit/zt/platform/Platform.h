#pragma once
// The toolkit's only door to the operating system: clock, sleep, program folder, paths, cursor,
// screen and fonts. Each platform implements these names in one file (posix.cpp today).

#include <cstdint>
#include <cstdio>
#include <string>

namespace zt_platform {

// ---- time --------------------------------------------------------------------
// Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps around.
uint32_t clockMilliseconds();
// Sleeps for about one millisecond.
void sleepOneMillisecond();
// Sleeps until the monotonic clock reads `deadlineMilliseconds` (in clockMilliseconds' terms,
// wrap-aware) or later; returns at once when it already does.
void sleepUntilMillisecond(uint32_t deadlineMilliseconds);
// Raise and restore the system timer resolution to 1 ms, counted; no-ops where the clock and
// sleep already have that resolution.
void beginTimerPeriod();
void endTimerPeriod();

// ---- files and folders ---------------------------------------------------------
// Full path of the running program file; empty when the system cannot tell.
std::string programPath();
// The folder part of programPath(), cut before its last separator; empty when unknown.
std::string programFolder();
// Makes `folder` the process's current directory; false on failure.
bool setCurrentFolder(const std::string& folder);
// A relative path written with backslashes turned into this platform's separators.
std::string nativePath(const std::string& path);
bool fileExists(const std::string& path);
// Opens `path` for reading bytes when it names a regular file, never blocking on a pipe or a
// device; nullptr otherwise. The caller closes it with std::fclose.
std::FILE* openRegularFile(const std::string& path);

// ---- display -------------------------------------------------------------------
// The system cursor position in screen pixels; false when it cannot be read.
bool cursorPosition(int& x, int& y);
// The size of the default screen in pixels; false when there is no display.
bool screenSize(int& width, int& height);
// Puts the screen into a display mode of at least width x height pixels for full screen and
// gives its size; false when none serves. Here the desktop's current mode is kept, and serves
// when it is at least that large.
bool enterFullScreenMode(int width, int height, int& modeWidth, int& modeHeight);
// Returns the screen to the desktop's own display mode after enterFullScreenMode.
void leaveFullScreenMode();

// ---- fonts ---------------------------------------------------------------------
// A font file path that can be opened here: `path` itself when it exists; for an absolute path
// into a font folder that does not exist here (such as a Windows font folder), the installed
// font that best matches its family name for Japanese text; otherwise `path` unchanged.
std::string resolveFontPath(const std::string& path);
// The family name of an installed font that has Japanese glyphs, for the window system's own
// widgets; empty when there is none.
std::string japaneseFontFamily();

} // namespace zt_platform
