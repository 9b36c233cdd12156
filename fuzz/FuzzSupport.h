#pragma once
// Helpers shared by the fuzz targets: the readers under test take paths, so each process keeps
// one scratch file in a folder of its own and rewrites it for every input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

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

// Random changes to a PNG or Ogg file nearly always break the checksum of the chunk or page
// they hit, and the library then refuses the file before any of the reader's own code runs.
// These put the checksums right, so that changed headers and data reach the reader.

// CRC-32 of PNG chunks (reflected, polynomial 0xEDB88320).
inline uint32_t pngCrc(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Rewrites the CRC of every whole chunk after the PNG signature; other data is left alone.
inline void fixPngChecksums(std::vector<uint8_t>& file) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return;
    size_t at = 8;
    while (file.size() - at >= 12) {
        const uint64_t length = uint64_t(file[at]) << 24 | uint64_t(file[at + 1]) << 16 |
                                uint64_t(file[at + 2]) << 8 | file[at + 3];
        if (length > file.size() - at - 12) return;
        const uint32_t crc = pngCrc(file.data() + at + 4, size_t(length) + 4);
        uint8_t* out = file.data() + at + 8 + length;
        out[0] = uint8_t(crc >> 24);
        out[1] = uint8_t(crc >> 16);
        out[2] = uint8_t(crc >> 8);
        out[3] = uint8_t(crc);
        at += 12 + size_t(length);
    }
}

// CRC-32 of Ogg pages (not reflected, polynomial 0x04C11DB7, starting from 0).
inline uint32_t oggCrc(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc << 1) ^ (0x04C11DB7u & (0u - (crc >> 31)));
    }
    return crc;
}

// Rewrites the checksum of every whole page that starts with "OggS".
inline void fixOggChecksums(std::vector<uint8_t>& file) {
    size_t at = 0;
    while (file.size() >= 27 && at <= file.size() - 27) {
        if (file[at] != 'O' || file[at + 1] != 'g' || file[at + 2] != 'g' || file[at + 3] != 'S') {
            ++at;
            continue;
        }
        const size_t segments = file[at + 26];
        if (file.size() - at < 27 + segments) return;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            length += file[at + 27 + i];
        if (length > file.size() - at) return;
        for (int i = 22; i < 26; ++i)
            file[at + i] = 0;
        const uint32_t crc = oggCrc(file.data() + at, length);
        for (int i = 0; i < 4; ++i)
            file[at + 22 + i] = uint8_t(crc >> (8 * i));
        at += length;
    }
}

} // namespace zt_fuzz
