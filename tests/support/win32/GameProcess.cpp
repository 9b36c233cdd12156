#include "support/GameProcess.h"

#include <windows.h>

#include <cstdlib>
#include <optional>

namespace zt_game_test {

namespace {

HANDLE handleOf(std::intptr_t process) {
    return reinterpret_cast<HANDLE>(process);
}

// The value of an environment variable, none when it is not set.
std::optional<std::string> variable(const std::string& name) {
    const DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    std::string value(size, '\0');
    value.resize(GetEnvironmentVariableA(name.c_str(), &value[0], size));
    return value;
}

} // namespace

bool screenShowsGlWidgets() {
    // Wine's own ntdll tells its version; Windows' has no such export. Under Wine the GL widget
    // of a window reaches the screen only through the Windows suite's mirror, which says so.
    static const bool wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    static const bool mirrored = variable("ZT_WINE_GL_MIRROR").value_or("") == "1";
    return !wine || mirrored;
}

Area drawingArea(const std::string& id) {
    // The top-level window whose X window is this one (Wine keeps its id as a property), and its
    // client area on the screen, which Wine's screen shares with X's.
    struct Search {
        std::uintptr_t x;
        HWND found;
    } search{std::uintptr_t(std::strtoull(id.c_str(), nullptr, 0)), nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            Search& s = *reinterpret_cast<Search*>(data);
            if (reinterpret_cast<std::uintptr_t>(GetPropA(window, "__wine_x11_whole_window")) !=
                s.x)
                return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    RECT client{};
    POINT origin{0, 0};
    if (!search.found || !GetClientRect(search.found, &client) ||
        !ClientToScreen(search.found, &origin))
        return xWindowArea(id);
    Area area;
    area.left = origin.x;
    area.top = origin.y;
    area.width = client.right - client.left;
    area.height = client.bottom - client.top;
    return area;
}

GameProcess::GameProcess(const std::string& executable,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& logPath, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // The test removes the log while Wine may still be closing the ended game's handles.
    const HANDLE log = CreateFileA(logPath.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherited, OPEN_EXISTING, 0, nullptr);
    // The child gets this process's environment with the variables set; they are put back after.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& [name, value] : environment) {
        saved.emplace_back(name, variable(name));
        SetEnvironmentVariableA(name.c_str(), value.c_str());
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = log;
    startup.hStdError = log;
    // The tests' arguments hold no quotes of their own.
    std::string line = "\"" + executable + "\"";
    for (const std::string& argument : arguments)
        line += " \"" + argument + "\"";
    PROCESS_INFORMATION started{};
    if (CreateProcessA(executable.c_str(), &line[0], nullptr, nullptr, TRUE, DETACHED_PROCESS,
                       nullptr, nullptr, &startup, &started)) {
        CloseHandle(started.hThread);
        process = reinterpret_cast<std::intptr_t>(started.hProcess);
    }
    for (const auto& [name, value] : saved)
        SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
    if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
}

GameProcess::~GameProcess() {
    if (process == 0) return;
    if (!exited) {
        TerminateProcess(handleOf(process), 1);
        WaitForSingleObject(handleOf(process), 5000);
    }
    CloseHandle(handleOf(process));
}

bool GameProcess::running() {
    if (process == 0 || exited) return false;
    if (WaitForSingleObject(handleOf(process), 0) == WAIT_OBJECT_0) exited = true;
    return !exited;
}

int GameProcess::waitForExit(std::chrono::milliseconds limit) {
    if (process == 0 || exited) return -1;
    if (WaitForSingleObject(handleOf(process), DWORD(limit.count())) != WAIT_OBJECT_0) return -1;
    exited = true;
    DWORD code = 0;
    if (!GetExitCodeProcess(handleOf(process), &code)) return -1;
    return int(code);
}

} // namespace zt_game_test
