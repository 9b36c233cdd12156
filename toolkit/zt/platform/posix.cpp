// POSIX and X11 implementation of the platform layer.
#include <zt/platform/Platform.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace zt_platform {

namespace {

uint64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// An X connection of our own for queries outside FLTK's event stream; opened on first use.
Display* queryDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

bool isWindowsAbsolute(const std::string& path) {
    return path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '/' || path[2] == '\\');
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file name of a path straight inside a Windows font folder ("C:\Windows\Fonts\NAME", any
// drive, any case, either separator); empty for any other path.
std::string windowsFontFile(const std::string& path) {
    const std::string folder = "windows/fonts/";
    if (!isWindowsAbsolute(path) || path.size() <= 3 + folder.size()) return std::string();
    std::string middle = lowerCase(path.substr(3, folder.size()));
    for (char& c : middle)
        if (c == '\\') c = '/';
    const std::string name = path.substr(3 + folder.size());
    if (middle != folder || name.find_first_of("/\\") != std::string::npos) return std::string();
    return name;
}

// A font that Windows installs, by its file name without extension: its family and the language
// it is made for, in fontconfig's terms.
struct WindowsFont {
    const char* stem;
    const char* family;
    const char* language;
};

// Only fonts whose language is known here are stood in for; any other name finds nothing, as
// it would on a Windows without that font.
const WindowsFont WINDOWS_FONTS[] = {
    {"meiryo", "Meiryo", "ja"},
    {"meiryob", "Meiryo", "ja"},
    {"msgothic", "MS Gothic", "ja"},
    {"msmincho", "MS Mincho", "ja"},
    {"yugothm", "Yu Gothic", "ja"},
    {"yugothb", "Yu Gothic", "ja"},
    {"yugothl", "Yu Gothic", "ja"},
    {"yumin", "Yu Mincho", "ja"},
    {"simsun", "SimSun", "zh-cn"},
    {"simhei", "SimHei", "zh-cn"},
    {"msyh", "Microsoft YaHei", "zh-cn"},
    {"msjh", "Microsoft JhengHei", "zh-tw"},
    {"mingliu", "MingLiU", "zh-tw"},
    {"malgun", "Malgun Gothic", "ko"},
    {"gulim", "Gulim", "ko"},
    {"batang", "Batang", "ko"},
    {"arial", "Arial", "en"},
    {"times", "Times New Roman", "en"},
    {"cour", "Courier New", "en"},
    {"verdana", "Verdana", "en"},
    {"tahoma", "Tahoma", "en"},
    {"segoeui", "Segoe UI", "en"},
};

const WindowsFont* knownWindowsFont(const std::string& file) {
    std::string stem = lowerCase(file);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.erase(dot);
    for (const WindowsFont& font : WINDOWS_FONTS)
        if (stem == font.stem) return &font;
    return nullptr;
}

bool supportsLanguage(FcPattern* font, const char* language) {
    FcLangSet* supported = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &supported) == FcResultMatch &&
           FcLangSetHasLang(supported, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
}

// The file of the installed font fontconfig finds best for the family and that covers the
// language; empty when the best one does not cover it.
std::string matchFontFile(const char* family, const char* language) {
    if (!FcInit()) return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcLangSetDestroy(languages);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        FcChar8* name = nullptr;
        if (supportsLanguage(match, language) &&
            FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch)
            file = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The monotonic clock, whose sleeps already have millisecond resolution.
class SystemClock final : public Clock {
public:
    uint32_t milliseconds() override { return uint32_t(monotonicNanoseconds() / 1000000u); }
    uint64_t microseconds() override { return monotonicNanoseconds() / 1000u; }
    void sleepUntil(uint32_t deadline) override {
        const uint64_t nowNs = monotonicNanoseconds();
        const uint32_t nowMs = uint32_t(nowNs / 1000000u);
        const int32_t ahead = int32_t(deadline - nowMs);
        if (ahead < 0) return;
        // Wake at the start of the deadline's millisecond on the monotonic clock.
        const uint64_t wakeNs = (nowNs / 1000000u + uint64_t(ahead)) * 1000000u;
        timespec wake{time_t(wakeNs / 1000000000u), long(wakeNs % 1000000000u)};
        // A signal interrupts the sleep; any other failure must not turn into a busy loop.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
    }
    bool beginTimerPeriod() override { return false; }
    void endTimerPeriod() override {}
};

} // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

std::string programPath() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    return std::string(buffer.data(), std::size_t(length));
}

std::string programFolder() {
    const std::string path = programPath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool setCurrentFolder(const std::string& folder) {
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

std::string nativePath(const std::string& path) {
    if (isWindowsAbsolute(path)) return path;
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileHandle openRegularFile(const std::string& path) {
    // Opening a named pipe for reading waits for a writer unless it is opened non-blocking; the
    // type is then checked on the open descriptor itself, so a swap between check and open
    // cannot slip a pipe through.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info {};
    const int flags = fcntl(descriptor, F_GETFL);
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return nullptr;
    }
    FileHandle file(fdopen(descriptor, "rb"));
    if (!file) close(descriptor);
    return file;
}

FileHandle openFileForAppending(const std::string& path) {
    // Opening a pipe for writing waits for a reader unless it is opened non-blocking, which
    // fails at once when there is none.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return nullptr;
    }
    FileHandle file(fdopen(descriptor, "a"));
    if (!file) close(descriptor);
    return file;
}

bool cursorPosition(int& x, int& y) {
    Display* display = queryDisplay();
    if (!display) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX,
                       &winY, &mask))
        return false;
    x = rootX;
    y = rootY;
    return true;
}

bool screenSize(int& width, int& height) {
    Display* display = queryDisplay();
    if (!display) return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    return true;
}

namespace {

bool defaultScreenMode(DisplayMode& mode) {
    Display* display = queryDisplay();
    if (!display) return false;
    const int screen = DefaultScreen(display);
    mode.width = DisplayWidth(display, screen);
    mode.height = DisplayHeight(display, screen);
    mode.bitsPerPixel = DefaultDepth(display, screen);
    mode.refreshRate = 0;
    return true;
}

// Whether `inner` is `outer` or lies inside it.
bool isWithin(Display* display, Window inner, Window outer) {
    // The window tree of a desktop is shallow; a loop in a broken one ends here.
    for (int depth = 0; inner && depth < 64; ++depth) {
        if (inner == outer) return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, inner, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        inner = parent;
    }
    return false;
}

// The default screen of the X display is the one monitor; its mode is never changed, since that
// would move and resize every other program's windows, so none of them needs putting back.
class X11Display : public DisplaySystem {
public:
    bool currentMode(WindowHandle, DisplayMode& mode) override { return defaultScreenMode(mode); }
    bool modeAt(WindowHandle, int index, DisplayMode& mode) override {
        return index == 0 && defaultScreenMode(mode);
    }
    bool changeMode(WindowHandle, const DisplayMode& mode) override {
        DisplayMode current;
        return defaultScreenMode(current) && mode.width == current.width &&
               mode.height == current.height && mode.bitsPerPixel == current.bitsPerPixel;
    }
    void restoreMode() override {}
    bool monitorArea(WindowHandle, ScreenArea& area) override {
        int width = 0, height = 0;
        if (!screenSize(width, height)) return false;
        area = {0, 0, width, height};
        return true;
    }
    bool hasFocus(WindowHandle window) override {
        Display* display = queryDisplay();
        if (!display || !window) return false;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus != None && focus != PointerRoot && isWithin(display, focus, Window(window));
    }
    void keepOnTop(WindowHandle, bool) override {}
    std::vector<DesktopWindow> desktopWindows() override { return {}; }
    bool placement(WindowHandle, WindowPlacement&) override { return false; }
    void place(WindowHandle, const WindowPlacement&) override {}
    bool showMessageBox(WindowHandle, const std::string&, const std::string&) override {
        return false;
    }
};

} // namespace

DisplaySystem& displaySystem() {
    static X11Display display;
    return display;
}

void printDiagnostic(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

KeyReading threadKeyState(int) {
    // X keeps no per-client keyboard state in step with the events taken; a keymap query would
    // read the keys of every program on the display.
    return KeyReading::unknown;
}

std::string japaneseFontFamily() {
    if (!FcInit()) return std::string();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    if (!pattern) return std::string();
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    if (match) {
        FcChar8* name = nullptr;
        if (supportsLanguage(match, "ja") &&
            FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

// Only tests name font folders here; fontconfig answers for the fonts themselves.
std::vector<std::string>& chosenFontFolders() {
    static std::vector<std::string> folders;
    return folders;
}

std::vector<std::string> fontFolders() {
    return chosenFontFolders();
}

void useFontFolders(const std::vector<std::string>& folders) {
    chosenFontFolders() = folders;
}

std::string resolveFontPath(const std::string& path) {
    if (fileExists(path)) return path;
    // A pipe or a device would block the font reader or feed it without end.
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return std::string();
    const std::string file = windowsFontFile(path);
    const WindowsFont* font = file.empty() ? nullptr : knownWindowsFont(file);
    if (!font) return path;
    const std::string installed = matchFontFile(font->family, font->language);
    return fileExists(installed) ? installed : path;
}

QuietStandardError::QuietStandardError() {
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved >= 0) {
        while (dup2(null, STDERR_FILENO) < 0 && errno == EINTR) {
        }
    }
    close(null);
}

QuietStandardError::~QuietStandardError() {
    if (saved < 0) return;
    std::fflush(stderr);
    while (dup2(saved, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    close(saved);
}

} // namespace zt_platform
