#pragma once
// The toolkit's only door to the operating system: clock, sleep, program folder, paths, cursor,
// screen, display modes and windows, keyboard and fonts. Each platform implements these names in
// one file (posix.cpp, win32.cpp), and CMake builds the one of the target.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
    // it already does. The system's sleeps in 1 ms steps: on Windows on a high-resolution
    // waitable timer where the system has one (Windows 10 version 1803 and later), which keeps
    // that step also for a window that is hidden or minimised, with Sleep(1) elsewhere.
    virtual void sleepUntil(uint32_t deadline) = 0;
    // Raises the system timer resolution to 1 ms; true when it did, and only then is it to be
    // restored with endTimerPeriod(), once. Raises and restores are counted, from any thread.
    // Where the clock and sleep already have that resolution, false and nothing to restore.
    virtual bool beginTimerPeriod() = 0;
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
// Opens `path` for appending text, making the file when it is missing; empty when it cannot be
// opened, or only by waiting (a pipe with no reader).
FileHandle openFileForAppending(const std::string& path);

// ---- display -------------------------------------------------------------------
// The system cursor position in screen pixels; false when it cannot be read.
bool cursorPosition(int& x, int& y);
// The size of the default screen in pixels; false when there is no display.
bool screenSize(int& width, int& height);

// ---- display modes and windows --------------------------------------------------
// A top-level window as the system names it (an HWND on Windows, an X window on X11); 0 for none.
using WindowHandle = std::uintptr_t;

// A display mode of a monitor, in physical pixels. A refresh rate of 0 stands for the display's
// own rate, which the system does not name.
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
};

// A rectangle of the desktop, in the program's screen pixels.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a window sits and in which state, as the system records it (a Win32 window placement):
// the system's show state and flags, the corners of its minimised and maximised forms and the
// rectangle of its normal form.
struct WindowPlacement {
    int showState = 0;
    int flags = 0;
    int minimizedX = 0;
    int minimizedY = 0;
    int maximizedX = 0;
    int maximizedY = 0;
    ScreenArea normal;
};

// A top-level window of the desktop, as full-screen switching weighs it.
struct DesktopWindow {
    WindowHandle handle = 0;
    // Shown, as the window's own visibility says.
    bool shown = false;
    // Owned by another window, which moves it with itself.
    bool owned = false;
    // With a title that is not empty.
    bool titled = false;
    // The desktop's own window, which stays where it is.
    bool desktop = false;
    // Shown, but kept off the screen by the system: on another virtual desktop, or a suspended app.
    bool cloaked = false;
};

// What full-screen switching asks of the system: the display modes of the monitor that holds the
// game window and the change between them, keeping that window on top, the other windows that a
// mode change moves, and a message box. The platform file fills it (displaySystem()); tests give
// scripted ones in its place. A window handle of 0 stands for the primary monitor.
class DisplaySystem {
public:
    virtual ~DisplaySystem() = default;
    // The mode the monitor holding `window` is in now; false when there is no display.
    virtual bool currentMode(WindowHandle window, DisplayMode& mode) = 0;
    // The index-th mode that monitor offers, counting from 0; false past the last one.
    virtual bool modeAt(WindowHandle window, int index, DisplayMode& mode) = 0;
    // Puts that monitor into `mode` for full screen; false when the system refuses it.
    virtual bool changeMode(WindowHandle window, const DisplayMode& mode) = 0;
    // Returns the monitor changed last to the desktop's own mode; nothing when none was changed.
    virtual void restoreMode() = 0;
    // The rectangle of the monitor holding `window` as it is now; false when it cannot be read.
    virtual bool monitorArea(WindowHandle window, ScreenArea& area) = 0;
    // Whether `window` is the one the player is in: the system's foreground window.
    virtual bool hasFocus(WindowHandle window) = 0;
    // On keeps `window` above every other window. Off lets the window kept so go back among the
    // others without activating it: just below the foreground window when that is another
    // program's, else on top of them.
    virtual void keepOnTop(WindowHandle window, bool on) = 0;
    // Every top-level window of the desktop, from the top of the stacking order down.
    virtual std::vector<DesktopWindow> desktopWindows() = 0;
    // Where `window` sits now, in per-monitor physical pixels; false when it cannot be read.
    virtual bool placement(WindowHandle window, WindowPlacement& placement) = 0;
    // Gives `window` that placement in its current show state, neither activating it nor waiting
    // for its program, which may be busy or hung.
    virtual void place(WindowHandle window, const WindowPlacement& placement) = 0;
    // Shows the system's own message box, with an OK button only, owned by `owner` (0: none), and
    // waits for it to be closed; false where the system has none or could not show it, for the
    // caller to show its own.
    virtual bool showMessageBox(WindowHandle owner, const std::string& caption,
                                const std::string& text) = 0;
};
// The system's own display modes and windows.
DisplaySystem& displaySystem();

// ---- messages for the developer --------------------------------------------------
// Writes a line for the program's developer, nothing a player must act on, to the standard
// error stream; where the program has none (a windowed Windows program started from Explorer),
// to the debugger's output (OutputDebugString), which a debugger or a viewer such as DebugView
// shows.
void printDiagnostic(const std::string& line);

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
// On Windows a path straight inside a Windows Fonts folder stands for the font of that name in
// this system's font folders (fontFolders(), first one first) whether or not it names a file as
// written; a missing Japanese font Windows ships is stood in for by another Japanese font of
// those folders, the first folder that has one first; with none, empty.
std::string resolveFontPath(const std::string& path);
// The folders this system keeps its fonts in, each ending in a separator, in the order they are
// searched: on Windows its Fonts folder (the shell's, whatever the environment says) and then
// the user's own (`Microsoft\Windows\Fonts` in the user's local application data); none
// elsewhere, where fontconfig answers for the fonts.
std::vector<std::string> fontFolders();
// Puts `folders` in the place of fontFolders() for this process, for tests that need a system
// with other fonts or none; an empty list puts the system's own back.
void useFontFolders(const std::vector<std::string>& folders);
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
