#include <zt/text/UniStr.h>

#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Text files are converted in lines of at most this many bytes; a longer line comes in pieces,
// which the converter joins because a file is one text to it.
constexpr size_t READ_PIECE_BYTES = 510;
constexpr size_t READ_BLOCK_BYTES = 4096;
constexpr int32_t UNIT_BYTE_ORDER_MARK = 0xFEFF;
constexpr int32_t UNIT_LINE_FEED = 10;
constexpr int32_t UNIT_CARRIAGE_RETURN = 13;

// Drops byte-order marks and the carriage return of each CR LF from codes[start...]; a CR
// kept from an earlier block still pairs with a line feed at the start of this one.
void tidyUnicodeLines(std::vector<int32_t>& codes, size_t start) {
    size_t kept = start;
    for (size_t read = start; read < codes.size(); ++read) {
        int32_t unit = codes[read];
        if (unit == UNIT_BYTE_ORDER_MARK) continue;
        if (unit == UNIT_LINE_FEED && kept > 0 && codes[kept - 1] == UNIT_CARRIAGE_RETURN) --kept;
        codes[kept++] = unit;
    }
    codes.resize(kept);
}

// The bytes a file tells it holds, the read position left at its start; 0 when it cannot tell,
// as files of /proc do, whose text is made as it is read.
size_t toldLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::clearerr(file);
        return 0;
    }
    const long end = std::ftell(file);
    std::rewind(file);
    return end < 0 ? 0 : static_cast<size_t>(end);
}

// Reads up to one block, never past `left` bytes, which it counts down.
size_t readBlock(std::FILE* file, uint8_t* block, size_t& left) {
    const size_t got = std::fread(block, 1, std::min(READ_BLOCK_BYTES, left), file);
    left -= got;
    return got;
}

// UTF-16LE and UTF-8 files, which editors write with byte-order marks and CR LF line ends.
bool readUnicodeFile(std::FILE* file, int32_t code, size_t& left, std::vector<int32_t>& codes) {
    zt_StrConverter& converter = zt_StrConverter::instance();
    uint8_t block[READ_BLOCK_BYTES];
    size_t got;
    while ((got = readBlock(file, block, left)) > 0) {
        size_t start = codes.size();
        converter.convert(block, got, code, codes, false);
        tidyUnicodeLines(codes, start);
    }
    size_t start = codes.size();
    converter.convert(nullptr, 0, code, codes, true);
    tidyUnicodeLines(codes, start);
    return std::ferror(file) == 0;
}

bool readByteFile(std::FILE* file, int32_t code, size_t& left, std::vector<int32_t>& codes) {
    zt_StrConverter& converter = zt_StrConverter::instance();
    uint8_t block[READ_BLOCK_BYTES];
    size_t filled = 0;
    size_t position = 0;
    size_t pieceLength = 0;
    for (;;) {
        if (position == filled) {
            filled = readBlock(file, block, left);
            position = 0;
            if (filled == 0) break;
        }
        size_t length = std::min(READ_PIECE_BYTES - pieceLength, filled - position);
        const void* lineFeed = std::memchr(block + position, '\n', length);
        if (lineFeed != nullptr)
            length =
                static_cast<size_t>(static_cast<const uint8_t*>(lineFeed) - block) - position + 1;
        converter.convert(block + position, length, code, codes, false);
        position += length;
        pieceLength += length;
        if (lineFeed != nullptr || pieceLength == READ_PIECE_BYTES) pieceLength = 0;
    }
    // Ends the text even after a read error, so that no partial character reaches the next one.
    converter.convert(nullptr, 0, code, codes, true);
    return std::ferror(file) == 0;
}

} // namespace

zt_UniStr::zt_UniStr() : zt_BaseObject(TYPE_UNISTR) {}

void zt_UniStr::clear() {
    codes.clear();
    readPosition = 0;
}

int32_t zt_UniStr::getCodeCount() const {
    return static_cast<int32_t>(codes.size());
}

int32_t zt_UniStr::getCodeAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= codes.size()) return -1;
    return codes[static_cast<size_t>(index)];
}

void zt_UniStr::appendCode(int32_t code) {
    codes.push_back(code);
}

void zt_UniStr::removeLastCode() {
    if (!codes.empty()) codes.pop_back();
}

void zt_UniStr::assign(const zt_UniStr* other) {
    if (other == nullptr) return;
    if (other == this) {
        readPosition = 0;
        return;
    }
    clear();
    codes = other->codes;
}

void zt_UniStr::convertFrom(const char* bytes, int32_t code) {
    convertFrom(bytes, bytes != nullptr ? std::strlen(bytes) : 0, code);
}

void zt_UniStr::convertFrom(const std::string& bytes, int32_t code) {
    convertFrom(bytes.data(), bytes.size(), code);
}

void zt_UniStr::convertFrom(const void* bytes, size_t length, int32_t code) {
    if (code == TEXT_CODE_UTF16LE) clear();
    zt_StrConverter::instance().convert(static_cast<const uint8_t*>(bytes), length, code, codes);
}

bool zt_UniStr::readLine(zt_UniStr& out) {
    if (readPosition < 0 || static_cast<size_t>(readPosition) >= codes.size()) return false;
    auto begin = codes.begin() + readPosition;
    auto lineEnd = std::find(begin, codes.end(), UNIT_LINE_FEED);
    std::vector<int32_t> line(begin, lineEnd);
    readPosition = static_cast<int32_t>(lineEnd - codes.begin()) + (lineEnd != codes.end() ? 1 : 0);
    // The line is a copy already, so reading a line into this string itself is safe too.
    out.clear();
    out.codes = std::move(line);
    return true;
}

bool zt_UniStr::readFile(const char* path, int32_t code) {
    const zt_ReportFileScope reportFile(path);
    zt_platform::FileHandle file = path != nullptr ? zt_platform::openRegularFile(path) : nullptr;
    if (!file) return reportError("zt_UniStr", "readFile", 1);
    const size_t budget = getMaxFileBytes();
    if (toldLength(file.get()) > budget)
        return reportError("zt_UniStr", "readFile", 2, "File Too Large Error.");
    clear();
    // Read to the end whatever the file told, so that made-up files come whole; one byte past
    // the budget is enough to know it was exceeded.
    size_t left = budget == SIZE_MAX ? SIZE_MAX : budget + 1;
    const bool unicode = code == TEXT_CODE_UTF16LE || code == TEXT_CODE_UTF8;
    const bool read = unicode ? readUnicodeFile(file.get(), code, left, codes)
                              : readByteFile(file.get(), code, left, codes);
    if (!read) {
        // A folder opens but cannot be read; that is a file that cannot be read, too.
        clear();
        return reportError("zt_UniStr", "readFile", 1);
    }
    if (left == 0) {
        clear();
        return reportError("zt_UniStr", "readFile", 2, "File Too Large Error.");
    }
    return true;
}
