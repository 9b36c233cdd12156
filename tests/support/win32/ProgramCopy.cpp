// The copy inherits this process's environment, so the variable is set here for the moment it
// starts; its output comes through an inherited pipe.
#include "support/ProgramCopy.h"
#include "support/HostShell.h"

#include <windows.h>

#include <cstdlib>

namespace zt_test {

namespace {

// One argument quoted as the C runtime splits a command line.
std::string quoted(const std::string& argument) {
    std::string result = "\"";
    // Backslashes are held back until the next character decides their meaning. Before a quote
    // they are doubled and one more escapes the quote, so a\"b becomes a\\\"b; before other
    // characters they stay as they are, so a\b is unchanged.
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        result.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, '\\');
    return result + "\"";
}

// Call it right after the failing function, before another call replaces the last error.
std::string errorText(const char* what) {
    return std::string(what) + " failed with Windows error " + std::to_string(GetLastError());
}

} // namespace

ProgramCopyRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& name, const std::string& value) {
    ProgramCopyRun run;
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        run.failure = errorText("CreatePipe");
        return run;
    }
    // Both ends were created inheritable, but only the write end is meant for the child.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::string line = quoted(program);
    for (const std::string& argument : arguments)
        line += " " + quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};

    const char* previous = std::getenv(name.c_str());
    // The text is copied because changing the variable can invalidate the pointer from getenv. The
    // child has its own environment once started, so the old value can return at once, and a
    // variable that was not set is removed again.
    const std::string kept = previous ? previous : "";
    setEnvironment(name, value);
    const BOOL started = CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    if (!started) run.failure = errorText("CreateProcess");
    if (previous)
        setEnvironment(name, kept);
    else
        unsetEnvironment(name);
    // ReadFile reports the end only when no write handle is left, so with this one open the loop
    // below would wait forever.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return run;
    }
    char buffer[4096];
    DWORD n = 0;
    // The output is read before the wait for the process, since a child blocked on a full pipe
    // would not end.
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
        run.log.append(buffer, n);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) {
        run.exited = true;
        // A program ended by an exception counts as exited too, with a negative code: 0xC0000005
        // becomes -1073741819.
        run.code = int(code);
    } else {
        run.ending = errorText("GetExitCodeProcess");
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

} // namespace zt_test
