#pragma once
// The toolkit's only door to the operating system: clock, sleep, program folder, paths, cursor,
// screen, display modes, keyboard and fonts. Each platform implements these names in one file
// (posix.cpp, win32.cpp), and CMake builds the one of the target.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zt_platform {

// ---- time --------------------------------------------------------------------
// The millisecond clock and sleep that frame pacing and the game window's clock run on. The
// platform file fills the system's own (systemClock()); a test hands a scripted one to the
// classes that take a clock, in its place.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps around.
    virtual uint32_t milliseconds() = 0;
    // Microseconds since an arbitrary start, not wrapping: frames measured finer than whole
    // milliseconds. A scripted clock may keep this default, which follows milliseconds() as
    // long as that does not wrap.
    virtual uint64_t microseconds() { return uint64_t(milliseconds()) * 1000u; }
    // Sleeps until milliseconds() reads `deadline` or later (wrap-aware); returns at once when
    // it already does.
    virtual void sleepUntil(uint32_t deadline) = 0;
    // Raise and restore the system timer resolution to 1 ms, counted; no-ops where the clock
    // and sleep already have that resolution.
    virtual void beginTimerPeriod() = 0;
    virtual void endTimerPeriod() = 0;
};
// The system's monotonic clock; it lives as long as the process.
Clock& systemClock();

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
// Closes the file it owns when it goes; the one owner of every file the toolkit reads.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
// Opens `path` for reading bytes when it names a regular file, never blocking on a pipe or a
// device; empty otherwise.
FileHandle openRegularFile(const std::string& path);

// ---- display -------------------------------------------------------------------
// The system cursor position in screen pixels; false when it cannot be read.
bool cursorPosition(int& x, int& y);
// The size of the default screen in pixels; false when there is no display.
bool screenSize(int& width, int& height);

// ---- display modes and full screen ---------------------------------------------
// A display mode of the default screen. A refresh rate of 0 stands for the display's own rate,
// which the system does not name.
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
};
// The mode the default screen is in now; false when there is no display.
bool currentDisplayMode(DisplayMode& mode);
// The index-th mode the default screen offers, counting from 0; false past the last one.
bool displayModeAt(int index, DisplayMode& mode);
// Puts the default screen into `mode` for full screen; false when the system refuses it.
bool changeDisplayMode(const DisplayMode& mode);
// Returns the screen to the desktop's own mode after changeDisplayMode; nothing otherwise.
void restoreDisplayMode();
// Keeps the program's active window (the one holding the keyboard focus) above every other
// window; off lets the window kept so go back among the others.
void keepActiveWindowOnTop(bool on);
// Remembers the placements of the visible, unowned, titled top-level windows other than the
// program's active one (the first 128), as a display-mode change moves them.
void recordOtherWindows();
// Gives every remembered window that still exists its remembered placement.
void restoreOtherWindows();
// Shows the system's own message box, with an OK button only, over the program's active window
// and waits for it to be closed; false where the system has none, for the caller to show its own.
bool showMessageBox(const std::string& caption, const std::string& text);

// ---- keyboard ------------------------------------------------------------------
enum class KeyReading { unknown, up, down };
// The key with this FLTK key value (an X keysym) as the system's keyboard state for this thread
// has it, kept in step with the key messages the thread has taken; unknown where the system
// keeps no such state or has no such key. The state can miss no release the program was sent,
// but may hold keys pressed before the program had the focus.
KeyReading threadKeyState(int fltkKey);

// ---- fonts ---------------------------------------------------------------------
// The font file to open for `path`: `path` itself when it names a regular file; empty when it
// names anything else (a folder, a pipe, a device). A missing file straight inside a Windows
// font folder (a drive letter, then Windows/Fonts in any case, either separator) whose name is
// a font Windows ships becomes the installed font that fontconfig finds best for that font's
// family and that covers its language (Meiryo.ttc: a Japanese font); with none installed, and
// for any other missing path, `path` comes back unchanged, so opening it fails.
// On Windows a path straight inside a Windows Fonts folder stands for this system's own (the
// Fonts folder of %WINDIR%) whether or not it names a file as written; a missing Japanese font
// Windows ships is stood in for by another Japanese font of that folder; with none, empty.
std::string resolveFontPath(const std::string& path);
// The family name of an installed font that has Japanese glyphs, for the window system's own
// widgets; empty when there is none.
std::string japaneseFontFamily();

// ---- standard error -------------------------------------------------------------
// While it lives, what any part of the process writes to its standard error stream (descriptor
// 2, std::cerr, stderr) goes nowhere: for libraries that print their own messages and offer no
// way to turn them off. It does nothing when the stream could not be put aside.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    // The stream's own descriptor, kept aside; -1 while nothing was put aside.
    int saved = -1;
};

} // namespace zt_platform
