#pragma once
// Helpers shared by the fuzz targets: the readers under test take paths, so each process keeps
// one scratch file in a folder of its own and rewrites it for every input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace zt_fuzz {

// A folder under the system's temporary folder that only this process uses; removed at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            folder = base / ("zt-fuzz-" + std::to_string(random()) + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(folder, error)) break;
            if (error) std::abort();
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const char* name) const { return (folder / name).string(); }

private:
    std::filesystem::path folder;
};

inline ScratchFolder& scratch() {
    static ScratchFolder folder;
    return folder;
}

// Writes the input to the process's scratch file named `name` and returns its path. A failed
// write would make every later finding meaningless, so it ends the run.
inline std::string writeInput(const char* name, const uint8_t* data, size_t size) {
    const std::string path = scratch().path(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
    return path;
}

// Ends the run with a message when a property of the result does not hold; libFuzzer then
// keeps the input as a finding.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "zt_fuzz: property broken: %s\n", what);
    std::abort();
}

} // namespace zt_fuzz
