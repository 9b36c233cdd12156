// The tests' shell on Windows is the Unix one beside Wine: Wine starts a Unix program when asked
// to create a process from one, but gives no handle to wait on and no way to read its output.
// So each command goes into a script that writes its output to a file and, at its end, a marker
// file that this side waits for; Wine names the files on both sides.
#include "support/HostShell.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace zt_test {

namespace {

using Clock = std::chrono::steady_clock;

std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring result(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &result[0], length);
    result.resize(std::size_t(length - 1));
    return result;
}

std::string narrow(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string result(std::size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &result[0], length, nullptr, nullptr);
    result.resize(std::size_t(length - 1));
    return result;
}

// Wine's own conversions between its Windows file names and the Unix ones; absent on a real
// Windows, where there is no Unix shell either.
template <typename Function> Function wineFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `body` as a script of the Unix shell with its standard output in a file; waits up to
// `seconds` for it to end. What it printed.
std::string runScript(const std::string& body, double seconds) {
    static unsigned counter = 0;
    char folder[MAX_PATH + 1] = {};
    if (!GetTempPathA(MAX_PATH, folder)) return std::string();
    const std::string base = std::string(folder) + "zt_shell_" +
                             std::to_string(GetCurrentProcessId()) + "_" +
                             std::to_string(++counter);
    const std::string script = base + ".sh", out = base + ".out", done = base + ".done";
    {
        std::ofstream file(script, std::ios::binary | std::ios::trunc);
        file << "{\n"
             << body << "\n} >'" << shellPath(out) << "'\n"
             << "echo $? >'" << shellPath(done) << ".part'\n"
             << "mv '" << shellPath(done) << ".part' '" << shellPath(done) << "'\n";
    }
    std::string line = "/bin/sh \"" + shellPath(script) + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string result;
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        if (process.hProcess) CloseHandle(process.hProcess);
        if (process.hThread) CloseHandle(process.hThread);
        const auto giveUp = Clock::now() + std::chrono::duration<double>(seconds);
        while (GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        result = readFile(out);
    }
    for (const std::string& file : {script, out, done})
        DeleteFileA(file.c_str());
    return result;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string run(const std::string& command) {
    return runScript("timeout 10 " + command, 15);
}

std::string startInBackground(const std::string& command) {
    return trimmed(runScript(command + " >/dev/null 2>&1 </dev/null &\necho $!", 15));
}

void stopBackground(const std::string& id) {
    if (!id.empty()) run("kill -9 " + id);
}

std::string shellPath(const std::string& path) {
    using Convert = char*(CDECL*)(const WCHAR*);
    static const Convert convert = wineFunction<Convert>("wine_get_unix_file_name");
    if (!convert) return path;
    char* unixName = convert(wide(path).c_str());
    if (!unixName) return path;
    std::string result(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

std::string localPath(const std::string& shellPath) {
    using Convert = WCHAR*(CDECL*)(const char*);
    static const Convert convert = wineFunction<Convert>("wine_get_dos_file_name");
    if (!convert) return shellPath;
    WCHAR* dosName = convert(shellPath.c_str());
    if (!dosName) return shellPath;
    std::string result = narrow(dosName);
    HeapFree(GetProcessHeap(), 0, dosName);
    return result;
}

bool removeFolder(const std::string& path) {
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    std::error_code error;
    for (;;) {
        std::filesystem::remove_all(path, error);
        if (!std::filesystem::exists(path, error)) return true;
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void setEnvironment(const std::string& name, const std::string& value) {
    // The C runtime keeps a copy of its own beside the process's; both are kept the same.
    _putenv_s(name.c_str(), value.c_str());
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}

void unsetEnvironment(const std::string& name) {
    _putenv_s(name.c_str(), "");
    SetEnvironmentVariableA(name.c_str(), nullptr);
}

int processId() {
    return int(GetCurrentProcessId());
}

bool haveNamedPipes() {
    return false;
}

bool makeNamedPipe(const std::string&) {
    return false;
}

} // namespace zt_test
