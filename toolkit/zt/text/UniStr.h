#pragma once
// A string of UTF-16 code units with a read position: the text that text images lay out, made
// from byte strings in a Japanese character code, UTF-8 or UTF-16LE and taken apart line by
// line.

#include <zt/base/BaseObject.h>
#include <zt/text/StrConverter.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bytes readFile takes by default: 16 MiB, whose codes take at most 64 MiB; far more text
// than a text image can show.
constexpr size_t ZT_UNISTR_DEFAULT_MAX_FILE_BYTES = size_t(16) << 20;

class zt_UniStr : public zt_BaseObject {
public:
    zt_UniStr();
    virtual ~zt_UniStr() = default;
    zt_UniStr(const zt_UniStr&) = default;
    zt_UniStr(zt_UniStr&&) = default;
    zt_UniStr& operator=(const zt_UniStr&) = default;
    zt_UniStr& operator=(zt_UniStr&&) = default;

    // Removes every code and rewinds the read position.
    void clear();
    int32_t getCodeCount() const;
    // The code unit at index, or -1 outside 0 ... count - 1.
    int32_t getCodeAt(int32_t index) const;
    // All code units, in order.
    const std::vector<int32_t>& getCodes() const { return codes; }
    void appendCode(int32_t code);
    // Removes the last code unit; nothing when empty.
    void removeLastCode();
    // Replaces the codes with those of other; a null other changes nothing.
    void assign(const zt_UniStr* other);

    // Appends the code units of a byte string in zt_TextCode `code`; code 0 replaces instead.
    // This form takes a NUL-terminated string (null: an empty one).
    void convertFrom(const char* bytes, int32_t code);
    void convertFrom(const std::string& bytes, int32_t code);
    void convertFrom(const void* bytes, size_t length, int32_t code);

    // Puts the codes from the read position up to the next line feed (left out) into out and
    // moves past that line feed; false, out untouched, when the read position is at the end.
    bool readLine(zt_UniStr& out);
    // Replaces the codes with the text of a regular file in `code`, read to its end whatever
    // size it tells; UTF-16LE and UTF-8 files lose their byte-order marks and CR before LF
    // (files in the other codes keep every code). Reports and returns false when the file
    // cannot be opened or read (code 1: a missing file, a folder, a pipe, a device) or holds
    // more than getMaxFileBytes() bytes (code 2, "File Too Large Error."): refused before
    // reading, the codes stay; failing while reading, they are empty. The reports name the
    // file.
    bool readFile(const char* path, int32_t code);
    bool readFile(const std::string& path, int32_t code) { return readFile(path.c_str(), code); }
    // Bytes readFile takes at most, each becoming up to one 4-byte code; the process-wide
    // default until set here.
    void setMaxFileBytes(size_t bytes) { maxFileBytes = bytes; }
    size_t getMaxFileBytes() const { return maxFileBytes.value_or(defaultMaxFileBytes); }
    // The byte budget of every string not given its own, those that text images read their
    // files into (zt_TextImage::loadStrFile) included; ZT_UNISTR_DEFAULT_MAX_FILE_BYTES to
    // begin with.
    static void setDefaultMaxFileBytes(size_t bytes) { defaultMaxFileBytes = bytes; }
    static size_t getDefaultMaxFileBytes() { return defaultMaxFileBytes; }

private:
    static inline size_t defaultMaxFileBytes = ZT_UNISTR_DEFAULT_MAX_FILE_BYTES;

    std::vector<int32_t> codes;
    int32_t readPosition = 0;
    // None: the process-wide default.
    std::optional<size_t> maxFileBytes;
};
