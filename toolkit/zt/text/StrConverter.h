#pragma once
// The process-wide character converter: turns byte strings in a Japanese character code, UTF-8
// or UTF-16LE into UTF-16 code units, through one pipeline per code built on first use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The character code of a byte string. 1 and every value not listed convert to nothing.
enum zt_TextCode : int32_t {
    TEXT_CODE_UTF16LE = 0,
    TEXT_CODE_JIS = 2,
    TEXT_CODE_SJIS = 3,
    TEXT_CODE_EUC = 4,
    // UTF-8: characters beyond the Basic Multilingual Plane become surrogate pairs, and each
    // maximal part of an ill-formed sequence (overlong forms, surrogates, values above
    // U+10FFFF, cut or stray bytes) becomes one U+FFFD, as the Unicode standard recommends.
    TEXT_CODE_UTF8 = 5,
};

class zt_StrConverter {
public:
    // The one converter of the process, created on first use and destroyed at exit.
    static zt_StrConverter& instance();

    ~zt_StrConverter();
    zt_StrConverter(const zt_StrConverter&) = delete;
    zt_StrConverter& operator=(const zt_StrConverter&) = delete;

    // Appends the code units of `length` bytes in `code` to `out`. A text may arrive in pieces:
    // with `endOfText` false a character cut at the end is completed by the next call with the
    // same code; with `endOfText` true (a whole text) what is left unfinished is dropped, so
    // that nothing of one text carries into the next.
    void convert(const uint8_t* bytes, size_t length, int32_t code, std::vector<int32_t>& out,
                 bool endOfText = true);

    class Pipeline;

private:
    zt_StrConverter();
    Pipeline* pipelineFor(int32_t code);

    std::array<std::unique_ptr<Pipeline>, 6> pipelines;
};
