// Win32 implementation of the platform layer. Text crosses to and from the system as UTF-16
// (the W calls), so that paths and names outside the ANSI code page survive.
#include <zt/platform/Platform.h>

#include <zt/platform/FontFile.h>

#include <windows.h>

#include <dwmapi.h>
#include <knownfolders.h>
#include <shlobj.h>

// The multimedia timer's header needs the types of windows.h before it.
#include <mmsystem.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>

namespace zt_platform {

namespace {

// ---- text ------------------------------------------------------------------------

// UTF-8 to UTF-16; false for bytes that are not UTF-8 and for an embedded NUL, which would cut
// the name the system sees short of the one asked for.
bool toWide(const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) return true;
    if (text.find('\0') != std::string::npos || text.size() > 0x7FFFFFFF) return false;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           int(text.size()), nullptr, 0);
    if (length <= 0) return false;
    wide.resize(std::size_t(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                               &wide[0], length) == length;
}

// UTF-16 to UTF-8; empty for a name with an unpaired surrogate, which has no UTF-8 form that
// would lead back to it.
std::string toUtf8(const wchar_t* text, std::size_t count) {
    if (count == 0 || count > 0x7FFFFFFF) return {};
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(count), nullptr,
                                           0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(std::size_t(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(count), &utf8[0], length,
                            nullptr, nullptr) != length)
        return {};
    return utf8;
}

std::string toUtf8(const std::wstring& text) {
    return toUtf8(text.data(), text.size());
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\...", "\\server\share\..." and "\..." (the current drive's root).
bool isAbsolute(const std::string& path) {
    if (!path.empty() && isSeparator(path[0])) return true;
    return path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           isSeparator(path[2]);
}

// Paths into the system's device namespace name pipes, volumes, drives and ports, not files:
// "\\.\..." always, "\\?\..." unless it is the long form of a drive or network path.
bool isDevicePath(const std::string& path) {
    if (path.size() < 4 || !isSeparator(path[0]) || !isSeparator(path[1]) || !isSeparator(path[3]))
        return false;
    if (path[2] == '.') return true;
    if (path[2] != '?') return false;
    const std::string rest = path.substr(4);
    const bool drive = rest.size() > 2 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
                       rest[1] == ':' && isSeparator(rest[2]);
    const bool network =
        rest.size() > 4 && std::toupper(static_cast<unsigned char>(rest[0])) == 'U' &&
        std::toupper(static_cast<unsigned char>(rest[1])) == 'N' &&
        std::toupper(static_cast<unsigned char>(rest[2])) == 'C' && isSeparator(rest[3]);
    return !drive && !network;
}

// ---- timer and files -------------------------------------------------------------

// Timer periods raised and not yet restored, so that an unbalanced end restores nothing.
std::atomic<int> timerPeriods{0};

// Not named by this compiler's headers: Windows 10 version 1803 and later.
const DWORD ZT_CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;

// The calling thread's high-resolution waitable timer, made on its first sleep and closed with
// the thread; null where the system has none.
class SleepTimer {
public:
    SleepTimer()
        : timer(CreateWaitableTimerExW(nullptr, nullptr, ZT_CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS)) {}
    ~SleepTimer() {
        if (timer) CloseHandle(timer);
    }
    SleepTimer(const SleepTimer&) = delete;
    SleepTimer& operator=(const SleepTimer&) = delete;

    // Sleeps for one millisecond; false when the timer could not be used.
    bool sleepOneMillisecond() {
        // Relative due times are negative, in units of 100 ns.
        LARGE_INTEGER due;
        due.QuadPart = -10000;
        return timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
               WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0;
    }

private:
    HANDLE timer;
};

// A handle on the regular file at `path`, or INVALID_HANDLE_VALUE. Opening never waits: a pipe
// with no free instance fails at once, and the type is checked on the open handle itself, so a
// swap between check and open cannot slip a pipe or a device through.
HANDLE openRegular(const std::string& path, DWORD access) {
    std::wstring wide;
    if (path.empty() || isDevicePath(path) || !toWide(path, wide)) return INVALID_HANDLE_VALUE;
    HANDLE file =
        CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// ---- keyboard --------------------------------------------------------------------

// The virtual key behind an FLTK key value, for the keys the toolkit reads: character keys by
// FLTK's own naming of the US key positions, the named keys, and Escape. 0 for any other.
int virtualKey(int fltkKey) {
    if (fltkKey >= 'a' && fltkKey <= 'z') return fltkKey - 'a' + 'A';
    if (fltkKey >= '0' && fltkKey <= '9') return fltkKey;
    if (fltkKey >= 0xffbe && fltkKey <= 0xffc9) return VK_F1 + (fltkKey - 0xffbe);
    static const struct {
        int fltk, vk;
    } keys[] = {
        {' ', VK_SPACE},       {';', VK_OEM_1},      {'=', VK_OEM_PLUS},  {',', VK_OEM_COMMA},
        {'-', VK_OEM_MINUS},   {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},     {'`', VK_OEM_3},
        {'[', VK_OEM_4},       {'\\', VK_OEM_5},     {']', VK_OEM_6},     {'\'', VK_OEM_7},
        {0xff08, VK_BACK},     {0xff09, VK_TAB},     {0xff0d, VK_RETURN}, {0xff1b, VK_ESCAPE},
        {0xff50, VK_HOME},     {0xff51, VK_LEFT},    {0xff52, VK_UP},     {0xff53, VK_RIGHT},
        {0xff54, VK_DOWN},     {0xff55, VK_PRIOR},   {0xff56, VK_NEXT},   {0xff57, VK_END},
        {0xff63, VK_INSERT},   {0xffe1, VK_LSHIFT},  {0xffe2, VK_RSHIFT}, {0xffe3, VK_LCONTROL},
        {0xffe4, VK_RCONTROL}, {0xffe5, VK_CAPITAL}, {0xffe9, VK_LMENU},  {0xffea, VK_RMENU},
        {0xffff, VK_DELETE},
    };
    for (const auto& key : keys)
        if (key.fltk == fltkKey) return key.vk;
    return 0;
}

// ---- fonts -----------------------------------------------------------------------

// Japanese fonts that come with Windows, best first: the stand-ins for one that is missing.
const char* const ZT_WINDOWS_JAPANESE_FONTS[] = {"meiryo.ttc", "YuGothM.ttc", "YuGothR.ttc",
                                                 "msgothic.ttc"};
// The file names, without extension, of the Japanese fonts Windows has shipped; another missing
// font is not stood in for by a Japanese one.
const char* const ZT_WINDOWS_JAPANESE_STEMS[] = {"meiryo",  "meiryob", "msgothic", "msmincho",
                                                 "yugothm", "yugothb", "yugothl",  "yugothr",
                                                 "yumin",   "yuminl",  "yumindb"};
// A Fonts folder is searched this far for any other Japanese font.
const std::size_t ZT_MAX_FONT_FOLDER_ENTRIES = 4096;
// Families named by FLTK's font calls must be plain ASCII: FLTK passes them on as ANSI text.
const wchar_t* const ZT_JAPANESE_FAMILIES[] = {L"Meiryo UI", L"Meiryo", L"Yu Gothic UI",
                                               L"MS UI Gothic", L"MS Gothic"};
const std::size_t ZT_MAX_FONT_FAMILIES = 4096;

bool isFontFileName(const std::wstring& name) {
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring extension = name.substr(dot + 1);
    for (wchar_t& c : extension)
        c = wchar_t(std::towlower(c));
    return extension == L"ttf" || extension == L"ttc" || extension == L"otf";
}

// The font files of `folder` (with its trailing separator), sorted for a choice that does not
// depend on the order the file system lists them in.
std::vector<std::string> fontFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::wstring pattern;
    if (!toWide(folder + "*", pattern)) return files;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return files;
    std::size_t seen = 0;
    do {
        const std::wstring name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && isFontFileName(name)) {
            const std::string utf8 = toUtf8(name);
            if (!utf8.empty()) files.push_back(folder + utf8);
        }
    } while (++seen < ZT_MAX_FONT_FOLDER_ENTRIES && FindNextFileW(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
}

int CALLBACK collectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names) {
    auto* families = reinterpret_cast<std::vector<std::wstring>*>(names);
    families->push_back(font->lfFaceName);
    return families->size() < ZT_MAX_FONT_FAMILIES;
}

// The families of installed fonts with Japanese glyphs, named `face` or all when it is empty.
std::vector<std::wstring> japaneseFamilies(const wchar_t* face) {
    std::vector<std::wstring> families;
    HDC screen = GetDC(nullptr);
    if (!screen) return families;
    LOGFONTW query{};
    query.lfCharSet = SHIFTJIS_CHARSET;
    wcsncpy(query.lfFaceName, face, LF_FACESIZE - 1);
    EnumFontFamiliesExW(screen, &query, collectFamily, reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, screen);
    return families;
}

// The file name of a path into a Windows Fonts folder ("X:\\Windows\\Fonts\\name", either
// separator, any case); empty for any other path.
std::string windowsFontName(const std::string& path) {
    const std::string folder = "\\windows\\fonts\\";
    if (path.size() <= 2 + folder.size() || !isAbsolute(path) || path[1] != ':') return {};
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char c = path[2 + i];
        if (folder[i] == '\\' ? !isSeparator(c)
                              : std::tolower(static_cast<unsigned char>(c)) != folder[i])
            return {};
    }
    const std::string name = path.substr(2 + folder.size());
    return name.find_first_of("\\/") == std::string::npos ? name : std::string();
}

bool isJapaneseWindowsFont(const std::string& file) {
    std::string stem = file.substr(0, file.rfind('.'));
    for (char& c : stem)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : ZT_WINDOWS_JAPANESE_STEMS)
        if (stem == known) return true;
    return false;
}

// Whether anything at all, a file or not, is found at `path`.
bool namesSomething(const std::string& path) {
    std::wstring wide;
    if (isDevicePath(path)) return true;
    return !path.empty() && toWide(path, wide) &&
           GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A Japanese font of the Fonts folder `fonts` (with its trailing separator): one that comes with
// Windows, else the first other one; empty when there is none.
std::string japaneseFontIn(const std::string& fonts) {
    if (fonts.empty()) return {};
    for (const char* known : ZT_WINDOWS_JAPANESE_FONTS)
        if (isJapaneseFontFile(fonts + known)) return fonts + known;
    for (const std::string& file : fontFilesIn(fonts))
        if (isJapaneseFontFile(file)) return file;
    return {};
}

// A folder the shell knows, ending in a separator; empty when it cannot tell.
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::string folder = SUCCEEDED(result) && path ? toUtf8(std::wstring(path)) : std::string();
    CoTaskMemFree(path);
    if (!folder.empty() && !isSeparator(folder.back())) folder += '\\';
    return folder;
}

// The folders that stand in for the system's own, once a test has named them.
struct FontFolderChoice {
    bool chosen = false;
    std::vector<std::string> folders;
};

FontFolderChoice& fontFolderChoice() {
    static FontFolderChoice choice;
    return choice;
}

bool isPlainAsciiName(const std::wstring& name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0x20 && c < 0x7f; });
}

} // namespace

// ---- time ------------------------------------------------------------------------

namespace {

// The multimedia timer's clock; its sleeps take a whole timer period unless the resolution is
// raised to 1 ms, or they are made on a high-resolution waitable timer.
class SystemClock final : public Clock {
public:
    uint32_t milliseconds() override { return timeGetTime(); }
    uint64_t microseconds() override {
        // The performance counter's rate is fixed at boot.
        static const int64_t rate = [] {
            LARGE_INTEGER frequency{};
            QueryPerformanceFrequency(&frequency);
            return frequency.QuadPart;
        }();
        LARGE_INTEGER count{};
        QueryPerformanceCounter(&count);
        // In two parts, so that counts of many days do not overflow on the way.
        const uint64_t ticks = uint64_t(count.QuadPart);
        return ticks / uint64_t(rate) * 1000000u +
               ticks % uint64_t(rate) * 1000000u / uint64_t(rate);
    }
    void sleepUntil(uint32_t deadline) override {
        // In 1 ms steps: with the timer resolution raised each takes about 1 ms, and a longer
        // sleep may overshoot by a whole timer period. Windows 11 may keep a hidden or minimised
        // window's program at the default resolution whatever it asked for, which would stretch
        // Sleep(1) to a whole period of 15.6 ms; the high-resolution timer keeps the step.
        thread_local SleepTimer timer;
        while (int32_t(deadline - timeGetTime()) > 0)
            if (!timer.sleepOneMillisecond()) Sleep(1);
    }
    bool beginTimerPeriod() override {
        if (timeBeginPeriod(1) != TIMERR_NOERROR) return false;
        ++timerPeriods;
        return true;
    }
    void endTimerPeriod() override {
        // Taken only while one is held, so that two ends racing for the last cannot both
        // restore it.
        int held = timerPeriods.load();
        do {
            if (held == 0) return;
        } while (!timerPeriods.compare_exchange_weak(held, held - 1));
        timeEndPeriod(1);
    }
};

} // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

// ---- files and folders -----------------------------------------------------------

std::string programPath() {
    // Paths can be longer than MAX_PATH; the system's limit is 32767 characters.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return toUtf8(buffer.data(), length);
        if (buffer.size() > 32767) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string programFolder() {
    const std::string path = programPath();
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return {};
    std::string folder = path.substr(0, separator);
    // "C:" alone names the drive's current folder, not its root.
    if (!folder.empty() && folder.back() == ':') folder += '\\';
    return folder;
}

bool setCurrentFolder(const std::string& folder) {
    std::wstring wide;
    return !folder.empty() && toWide(folder, wide) && SetCurrentDirectoryW(wide.c_str());
}

std::string nativePath(const std::string& path) {
    // Windows takes both separators as they are.
    return path;
}

bool fileExists(const std::string& path) {
    HANDLE file = openRegular(path, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

FileHandle openRegularFile(const std::string& path) {
    HANDLE file = openRegular(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    // From here the descriptor owns the handle.
    FileHandle stream(_fdopen(descriptor, "rb"));
    if (!stream) _close(descriptor);
    return stream;
}

FileHandle openFileForAppending(const std::string& path) {
    std::wstring wide;
    if (path.empty() || !toWide(path, wide)) return nullptr;
    // A pipe with no free instance fails at once instead of waiting for one.
    HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // Text mode, as the C library's own append: lines end in CR LF for the system's editors.
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_APPEND | _O_TEXT);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FileHandle stream(_fdopen(descriptor, "a"));
    if (!stream) _close(descriptor);
    return stream;
}

// ---- display ---------------------------------------------------------------------

bool cursorPosition(int& x, int& y) {
    POINT point{};
    if (!GetCursorPos(&point)) return false;
    x = point.x;
    y = point.y;
    return true;
}

bool screenSize(int& width, int& height) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

// ---- display modes and windows ----------------------------------------------------

namespace {

// The thread's DPI awareness set to per-monitor (v2) while it lives, so that other programs'
// windows are read and placed in physical pixels whatever their awareness and this program's;
// nothing where the system has no per-thread awareness (before Windows 10 version 1607).
class PerMonitorPixels {
public:
    PerMonitorPixels() {
        if (setContext()) previous = setContext()(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
    ~PerMonitorPixels() {
        if (previous) setContext()(previous);
    }
    PerMonitorPixels(const PerMonitorPixels&) = delete;
    PerMonitorPixels& operator=(const PerMonitorPixels&) = delete;

private:
    using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    static SetContext setContext() {
        static const SetContext function = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
        return function;
    }
    DPI_AWARENESS_CONTEXT previous = nullptr;
};

DisplayMode fromDeviceMode(const DEVMODEW& device) {
    DisplayMode mode;
    mode.width = int(device.dmPelsWidth);
    mode.height = int(device.dmPelsHeight);
    mode.bitsPerPixel = int(device.dmBitsPerPel);
    // 0 and 1 stand for the display hardware's default rate.
    mode.refreshRate = device.dmDisplayFrequency > 1 ? int(device.dmDisplayFrequency) : 0;
    return mode;
}

HWND asHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

// The monitor that holds most of `window`, or the primary one for no window.
HMONITOR monitorOf(WindowHandle window) {
    if (window && IsWindow(asHwnd(window)))
        return MonitorFromWindow(asHwnd(window), MONITOR_DEFAULTTONEAREST);
    return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

bool monitorInfo(WindowHandle window, MONITORINFOEXW& info) {
    info = MONITORINFOEXW{};
    info.cbSize = sizeof(info);
    const HMONITOR monitor = monitorOf(window);
    return monitor && GetMonitorInfoW(monitor, &info);
}

// The display device of the monitor holding `window` ("\\.\DISPLAY2"); empty when unknown.
std::wstring deviceOf(WindowHandle window) {
    MONITORINFOEXW info;
    return monitorInfo(window, info) ? std::wstring(info.szDevice) : std::wstring();
}

bool readMode(const std::wstring& device, DWORD index, DisplayMode& mode) {
    if (device.empty()) return false;
    DEVMODEW settings{};
    settings.dmSize = sizeof(settings);
    if (!EnumDisplaySettingsExW(device.c_str(), index, &settings, 0)) return false;
    mode = fromDeviceMode(settings);
    return true;
}

bool isCloaked(HWND window) {
    DWORD cloaked = 0;
    return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) &&
           cloaked != 0;
}

bool isDesktopWindow(HWND window) {
    wchar_t className[256] = {};
    return GetClassNameW(window, className, 256) > 0 && std::wcscmp(className, L"Progman") == 0;
}

BOOL CALLBACK collectWindow(HWND window, LPARAM list) {
    DesktopWindow found;
    found.handle = reinterpret_cast<WindowHandle>(window);
    found.shown = IsWindowVisible(window) != FALSE;
    found.owned = GetWindow(window, GW_OWNER) != nullptr;
    // GetWindowText reads another program's title without sending it a message, so a program
    // that does not answer cannot hold this one up.
    wchar_t title[2] = {};
    found.titled = GetWindowTextW(window, title, 2) > 0;
    found.desktop = isDesktopWindow(window);
    found.cloaked = isCloaked(window);
    reinterpret_cast<std::vector<DesktopWindow>*>(list)->push_back(found);
    return TRUE;
}

bool belongsToThisProgram(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

class Win32Display : public DisplaySystem {
public:
    bool currentMode(WindowHandle window, DisplayMode& mode) override {
        // The current settings are physical pixels whatever the program's DPI awareness, as the
        // mode list is; the device context's size is scaled for a program that is not aware.
        return readMode(deviceOf(window), ENUM_CURRENT_SETTINGS, mode) && mode.width > 0 &&
               mode.height > 0;
    }

    bool modeAt(WindowHandle window, int index, DisplayMode& mode) override {
        return index >= 0 && readMode(deviceOf(window), DWORD(index), mode);
    }

    bool changeMode(WindowHandle window, const DisplayMode& mode) override {
        if (mode.width <= 0 || mode.height <= 0 || mode.bitsPerPixel <= 0 || mode.refreshRate < 0)
            return false;
        const std::wstring device = deviceOf(window);
        if (device.empty()) return false;
        DEVMODEW settings{};
        settings.dmSize = sizeof(settings);
        settings.dmBitsPerPel = DWORD(mode.bitsPerPixel);
        settings.dmPelsWidth = DWORD(mode.width);
        settings.dmPelsHeight = DWORD(mode.height);
        settings.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        // A mode without a named rate is asked for without one, at the display's own rate.
        if (mode.refreshRate > 0) {
            settings.dmDisplayFrequency = DWORD(mode.refreshRate);
            settings.dmFields |= DM_DISPLAYFREQUENCY;
        }
        if (ChangeDisplaySettingsExW(device.c_str(), &settings, nullptr, CDS_FULLSCREEN, nullptr) !=
            DISP_CHANGE_SUCCESSFUL)
            return false;
        changedDevice = device;
        return true;
    }

    void restoreMode() override {
        // Only a change of this program's is undone: the registry's mode is not always the one
        // the desktop was in before.
        if (changedDevice.empty()) return;
        ChangeDisplaySettingsExW(changedDevice.c_str(), nullptr, nullptr, 0, nullptr);
        changedDevice.clear();
    }

    bool monitorArea(WindowHandle window, ScreenArea& area) override {
        MONITORINFOEXW info;
        if (!monitorInfo(window, info)) return false;
        area.x = info.rcMonitor.left;
        area.y = info.rcMonitor.top;
        area.width = info.rcMonitor.right - info.rcMonitor.left;
        area.height = info.rcMonitor.bottom - info.rcMonitor.top;
        return area.width > 0 && area.height > 0;
    }

    bool hasFocus(WindowHandle window) override {
        return window && GetForegroundWindow() == asHwnd(window);
    }

    void keepOnTop(WindowHandle window, bool on) override {
        // The window kept on top is remembered: when it is let go the focus may be elsewhere.
        const HWND next = on ? asHwnd(window) : nullptr;
        if (onTop && onTop != next && IsWindow(onTop)) letGo(onTop);
        onTop = next;
        if (next)
            SetWindowPos(next, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }

    std::vector<DesktopWindow> desktopWindows() override {
        std::vector<DesktopWindow> windows;
        EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    bool placement(WindowHandle window, WindowPlacement& placement) override {
        PerMonitorPixels pixels;
        WINDOWPLACEMENT read{};
        read.length = sizeof(read);
        if (!GetWindowPlacement(asHwnd(window), &read)) return false;
        placement.showState = int(read.showCmd);
        placement.flags = int(read.flags);
        placement.minimizedX = read.ptMinPosition.x;
        placement.minimizedY = read.ptMinPosition.y;
        placement.maximizedX = read.ptMaxPosition.x;
        placement.maximizedY = read.ptMaxPosition.y;
        placement.normal = {read.rcNormalPosition.left, read.rcNormalPosition.top,
                            read.rcNormalPosition.right - read.rcNormalPosition.left,
                            read.rcNormalPosition.bottom - read.rcNormalPosition.top};
        return true;
    }

    void place(WindowHandle window, const WindowPlacement& placement) override {
        PerMonitorPixels pixels;
        WINDOWPLACEMENT written{};
        written.length = sizeof(written);
        // Posted to the window's thread instead of sent: a busy program would hold up this one.
        written.flags = UINT(placement.flags) | WPF_ASYNCWINDOWPLACEMENT;
        // A mode change moves windows but leaves them normal, minimised or maximised; shown as
        // they are, none takes the focus from the window the player is in, and a hidden one is
        // not shown.
        written.showCmd = IsWindowVisible(asHwnd(window)) ? SW_SHOWNA : SW_HIDE;
        written.ptMinPosition = {placement.minimizedX, placement.minimizedY};
        written.ptMaxPosition = {placement.maximizedX, placement.maximizedY};
        written.rcNormalPosition = {placement.normal.x, placement.normal.y,
                                    placement.normal.x + placement.normal.width,
                                    placement.normal.y + placement.normal.height};
        SetWindowPlacement(asHwnd(window), &written);
    }

    bool showMessageBox(WindowHandle owner, const std::string& caption,
                        const std::string& text) override {
        std::wstring wideCaption, wideText;
        if (!toWide(caption, wideCaption) || !toWide(text, wideText)) return false;
        const HWND parent = owner && IsWindow(asHwnd(owner)) ? asHwnd(owner) : nullptr;
        return MessageBoxW(parent, wideText.c_str(), wideCaption.c_str(), MB_OK) != 0;
    }

private:
    // Out of the topmost band without activating it: just below the foreground window when that
    // is another program's, which the player has just gone to (a window placed after one that is
    // not topmost loses its own topmost state), else on top of the windows that are not topmost.
    static void letGo(HWND window) {
        const HWND foreground = GetForegroundWindow();
        const bool belowForeground = foreground && foreground != window &&
                                     !belongsToThisProgram(foreground) &&
                                     !(GetWindowLongW(foreground, GWL_EXSTYLE) & WS_EX_TOPMOST);
        SetWindowPos(window, belowForeground ? foreground : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    std::wstring changedDevice;
    HWND onTop = nullptr;
};

} // namespace

DisplaySystem& displaySystem() {
    static Win32Display display;
    return display;
}

// ---- messages for the developer --------------------------------------------------

void printDiagnostic(const std::string& line) {
    // A windowed program started without standard handles has a standard error stream whose
    // descriptor names no handle; what is written there goes nowhere.
    const int descriptor = _fileno(stderr);
    if (descriptor >= 0 && _get_osfhandle(descriptor) >= 0) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        return;
    }
    std::wstring wide;
    if (toWide(line + "\n", wide))
        OutputDebugStringW(wide.c_str());
    else
        OutputDebugStringA((line + "\n").c_str());
}

// ---- keyboard --------------------------------------------------------------------

KeyReading threadKeyState(int fltkKey) {
    const int key = virtualKey(fltkKey);
    if (key == 0) return KeyReading::unknown;
    // The high bit is the key's state; the low one, for lock keys, their toggle.
    return (GetKeyState(key) & 0x8000) ? KeyReading::down : KeyReading::up;
}

// ---- fonts -----------------------------------------------------------------------

std::string resolveFontPath(const std::string& path) {
    const std::string name = windowsFontName(path);
    if (name.empty()) {
        if (fileExists(path)) return path;
        // A folder, a pipe or a device would block the font reader or feed it without end.
        return namesSomething(path) ? std::string() : path;
    }
    // A path into a Windows Fonts folder means this system's own fonts, which are not always on
    // C:, and the ones the user installed for themselves.
    const std::vector<std::string> folders = fontFolders();
    for (const std::string& fonts : folders) {
        if (fileExists(fonts + name)) return fonts + name;
        if (namesSomething(fonts + name)) return {};
    }
    if (!isJapaneseWindowsFont(name)) return {};
    for (const std::string& fonts : folders) {
        const std::string standIn = japaneseFontIn(fonts);
        if (!standIn.empty()) return standIn;
    }
    return {};
}

std::vector<std::string> fontFolders() {
    const FontFolderChoice& choice = fontFolderChoice();
    if (choice.chosen) return choice.folders;
    std::vector<std::string> folders;
    const std::string system = knownFolder(FOLDERID_Fonts);
    if (!system.empty()) folders.push_back(system);
    const std::string local = knownFolder(FOLDERID_LocalAppData);
    if (!local.empty()) folders.push_back(local + "Microsoft\\Windows\\Fonts\\");
    return folders;
}

void useFontFolders(const std::vector<std::string>& folders) {
    fontFolderChoice() = {!folders.empty(), folders};
}

std::string japaneseFontFamily() {
    for (const wchar_t* family : ZT_JAPANESE_FAMILIES)
        if (!japaneseFamilies(family).empty()) return toUtf8(std::wstring(family));
    // Vertical-writing variants, named with a leading @, turn every glyph on its side.
    for (const std::wstring& family : japaneseFamilies(L""))
        if (isPlainAsciiName(family) && family[0] != L'@') return toUtf8(family);
    return {};
}

QuietStandardError::QuietStandardError() {
    std::fflush(stderr);
    const int null = _open("NUL", _O_WRONLY);
    if (null < 0) return;
    saved = _dup(2);
    // Libraries on the same C runtime write through descriptor 2; in a console program
    // replacing it also replaces the process's standard error handle.
    if (saved >= 0) _dup2(null, 2);
    _close(null);
}

QuietStandardError::~QuietStandardError() {
    if (saved < 0) return;
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
}

} // namespace zt_platform
