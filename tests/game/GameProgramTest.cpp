// The Windows programs as a player and Windows meet them: windowed, with the project's manifest,
// version and (for the game) icon, aware of every monitor's pixels, and the game's messages for
// its developer given to a debugger when it has no standard error.
#ifdef _WIN32
#include "support/HostShell.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Program {
    const char* path;
    bool icon;
};

const Program PROGRAMS[] = {
    {ZT_GAME_PATH, true},
    {ZT_BINARY_DIR "/examples/example_smallest_game.exe", false},
    {ZT_BINARY_DIR "/examples/example_sprite_text.exe", false},
    {ZT_BINARY_DIR "/examples/example_sound_on_key.exe", false},
};

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The program file's subsystem, from its PE header; -1 when it cannot be read.
int subsystemOf(const std::string& path) {
    HMODULE file = LoadLibraryExW(wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!file) return -1;
    // The low bits of a module mapped as an image resource mark it so; the image starts below.
    const auto* base =
        reinterpret_cast<const unsigned char*>(std::uintptr_t(file) & ~std::uintptr_t(3));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const int subsystem = nt->OptionalHeader.Subsystem;
    FreeLibrary(file);
    return subsystem;
}

// The program's resource of this type and id as text; empty when it has none.
std::string resourceOf(const std::string& path, LPCWSTR type, LPCWSTR id) {
    HMODULE file = LoadLibraryExW(wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!file) return {};
    std::string text;
    if (HRSRC found = FindResourceW(file, id, type)) {
        const HGLOBAL loaded = LoadResource(file, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        if (bytes) text.assign(bytes, SizeofResource(file, found));
    }
    FreeLibrary(file);
    return text;
}

// A value of the program's version resource as Explorer reads it: the version resource the
// system finds first, in the first language that resource names.
std::string versionValue(const std::string& path, const std::string& name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide(path).c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(wide(path).c_str(), 0, size, block.data())) return {};
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < 4)
        return {};
    wchar_t language[16];
    swprintf(language, 16, L"%04x%04x", translation[0], translation[1]);
    wchar_t* value = nullptr;
    const std::wstring key = L"\\StringFileInfo\\" + std::wstring(language) + L"\\" + wide(name);
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0)
        return {};
    return std::string(value, value + length - 1);
}

} // namespace

TEST(WindowsPrograms, AreWindowedWithTheManifestTheVersionAndTheGameItsIcon) {
    const char* const entries[] = {
        "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
        "PerMonitorV2, PerMonitor</dpiAwareness>",
        "<dpiAware "
        "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
        "</longPathAware>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "<requestedExecutionLevel level=\"asInvoker\"",
    };
    for (const Program& program : PROGRAMS) {
        SCOPED_TRACE(program.path);
        EXPECT_EQ(subsystemOf(program.path), IMAGE_SUBSYSTEM_WINDOWS_GUI);
        const std::string manifest =
            resourceOf(program.path, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
        ASSERT_FALSE(manifest.empty()) << "no application manifest";
        for (const char* entry : entries)
            EXPECT_NE(manifest.find(entry), std::string::npos) << entry;
        EXPECT_EQ(versionValue(program.path, "ProductName"), "ZT");
        EXPECT_EQ(versionValue(program.path, "ProductVersion"), ZT_PROJECT_VERSION);
        EXPECT_EQ(!resourceOf(program.path, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1)).empty(),
                  program.icon);
    }
    EXPECT_EQ(versionValue(ZT_GAME_PATH, "FileDescription"), "ZT demo game");
}

TEST(WindowsPrograms, TheManifestMakesTheProcessAwareOfEachMonitorsPixels) {
    // This test program carries the same manifest as the game.
    using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using Equal = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    const auto context = reinterpret_cast<GetContext>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetThreadDpiAwarenessContext")));
    const auto equal = reinterpret_cast<Equal>(
        reinterpret_cast<void*>(GetProcAddress(user, "AreDpiAwarenessContextsEqual")));
    ASSERT_NE(context, nullptr);
    ASSERT_NE(equal, nullptr);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(context()), DPI_AWARENESS_PER_MONITOR_AWARE);
    // Wine 8 knows per-monitor awareness, the manifest's second choice, but not its second
    // version.
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    EXPECT_TRUE(equal(context(), wine ? DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
                                      : DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
    EXPECT_TRUE(IsProcessDPIAware());
}

TEST(WindowsPrograms, TheGamesLinesForItsDeveloperGoToTheDebuggerWhenItHasNoStandardError) {
    // No sound device: the game's line about it is one a player need not act on.
    SetEnvironmentVariableA("ALSOFT_DRIVERS", "zt-no-such-driver");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // As Explorer starts it: no standard handles at all.
    startup.dwFlags = STARTF_USESTDHANDLES;
    std::wstring line = L"\"" + wide(ZT_GAME_PATH) + L"\"";
    PROCESS_INFORMATION game{};
    const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE,
                                        DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup, &game);
    SetEnvironmentVariableA("ALSOFT_DRIVERS", "null");
    ASSERT_TRUE(started);
    std::string said;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool exited = false, asked = false;
    while (!exited && std::chrono::steady_clock::now() < end) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 100)) continue;
        if (event.dwDebugEventCode == OUTPUT_DEBUG_STRING_EVENT) {
            const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
            std::vector<char> bytes(std::size_t(info.nDebugStringLength) *
                                    (info.fUnicode ? sizeof(wchar_t) : 1));
            SIZE_T read = 0;
            ReadProcessMemory(game.hProcess, info.lpDebugStringData, bytes.data(), bytes.size(),
                              &read);
            if (info.fUnicode) {
                const auto* text = reinterpret_cast<const wchar_t*>(bytes.data());
                for (std::size_t i = 0; i < read / sizeof(wchar_t) && text[i]; ++i)
                    said += char(text[i] < 0x80 ? text[i] : '?');
            } else {
                said.append(bytes.data(), strnlen(bytes.data(), read));
            }
        }
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) exited = true;
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
            CloseHandle(event.u.CreateProcessInfo.hFile);
        if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
            CloseHandle(event.u.LoadDll.hFile);
        const DWORD status = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT
                                 ? DBG_EXCEPTION_NOT_HANDLED
                                 : DBG_CONTINUE;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (!asked && said.find("ALC device") != std::string::npos) {
            asked = true;
            TerminateProcess(game.hProcess, 0);
        }
    }
    if (!exited) TerminateProcess(game.hProcess, 1);
    CloseHandle(game.hThread);
    CloseHandle(game.hProcess);
    EXPECT_NE(said.find("There was an error opening the ALC device"), std::string::npos) << said;
}
#endif
