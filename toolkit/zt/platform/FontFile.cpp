#include <zt/platform/FontFile.h>

#include <zt/platform/Platform.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace zt_platform {

namespace {

const uint32_t ZT_TAG_COLLECTION = 0x74746366; // 'ttcf'
const uint32_t ZT_TAG_OS2 = 0x4F532F32;        // 'OS/2'
// Real fonts carry a few dozen tables; the directory of more is not read.
const uint32_t ZT_MAX_FONT_TABLES = 256;
// The OS/2 table's ulCodePageRange1, present from version 1 on, and its JIS/Japan bit.
const uint32_t ZT_OS2_CODE_PAGES_OFFSET = 78;
const uint32_t ZT_OS2_VERSION_1_LENGTH = 86;
const uint32_t ZT_CODE_PAGE_JAPANESE = 1u << 17;

// Big-endian bytes at `offset`; false when the file ends before them.
bool readAt(std::FILE* file, uint32_t offset, unsigned char* bytes, std::size_t count) {
    // A long holds only 31 bits on some systems; no real font needs offsets beyond them.
    if (offset > 0x7FFFFFFFu) return false;
    return std::fseek(file, long(offset), SEEK_SET) == 0 &&
           std::fread(bytes, 1, count, file) == count;
}

uint32_t bigEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

uint16_t bigEndian16(const unsigned char* bytes) {
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

} // namespace

bool isJapaneseFontFile(const std::string& path) {
    const FileHandle file = openRegularFile(path);
    if (!file) return false;
    unsigned char header[16];
    if (!readAt(file.get(), 0, header, 12)) return false;
    // A collection lists its faces' offset tables; the first face is the one fonts open.
    uint32_t face = 0;
    if (bigEndian32(header) == ZT_TAG_COLLECTION) {
        if (!readAt(file.get(), 0, header, 16) || bigEndian32(header + 8) == 0) return false;
        face = bigEndian32(header + 12);
        if (!readAt(file.get(), face, header, 12)) return false;
    }
    const uint32_t tableCount = bigEndian16(header + 4);
    if (tableCount == 0 || tableCount > ZT_MAX_FONT_TABLES) return false;
    std::vector<unsigned char> directory(tableCount * 16);
    if (face > 0xFFFFFFFFu - 12 ||
        !readAt(file.get(), face + 12, directory.data(), directory.size()))
        return false;
    for (uint32_t table = 0; table < tableCount; ++table) {
        const unsigned char* entry = directory.data() + table * 16;
        if (bigEndian32(entry) != ZT_TAG_OS2) continue;
        const uint32_t offset = bigEndian32(entry + 8), length = bigEndian32(entry + 12);
        unsigned char os2[4];
        if (length < ZT_OS2_VERSION_1_LENGTH || offset > 0xFFFFFFFFu - ZT_OS2_CODE_PAGES_OFFSET ||
            !readAt(file.get(), offset, os2, 2) || bigEndian16(os2) < 1 ||
            !readAt(file.get(), offset + ZT_OS2_CODE_PAGES_OFFSET, os2, 4))
            return false;
        return (bigEndian32(os2) & ZT_CODE_PAGE_JAPANESE) != 0;
    }
    return false;
}

} // namespace zt_platform
