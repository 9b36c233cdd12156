// Reads each input as a text file with zt_UniStr::readFile, in the code its first byte picks
// (the byte modulo 6) and within the byte budget it also picks (the byte divided by 6: 0 the
// default, n a budget of 64 n - 1 bytes), and compares the result with the whole text converted
// at once (UTF-16LE and UTF-8: without byte-order marks and without the carriage return of each
// CR LF), or, past the budget, checks the refusal.

#include "FuzzSupport.h"

#include <zt/text/UniStr.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zt_fuzz::require;
    if (size < 1) return 0;
    const int32_t code = data[0] % 6;
    const size_t budget =
        data[0] / 6 == 0 ? ZT_UNISTR_DEFAULT_MAX_FILE_BYTES : data[0] / 6 * 64 - 1;
    const std::string path = zt_fuzz::writeInput("input.txt", data + 1, size - 1);
    zt_UniStr read;
    read.appendCode(0x41);
    read.setMaxFileBytes(budget);
    if (size - 1 > budget) {
        require(!read.readFile(path, code), "a file beyond the budget is refused");
        require(read.getCodes() == std::vector<int32_t>{0x41}, "a refused file changes nothing");
        return 0;
    }
    require(read.readFile(path, code), "an existing file within the budget reads");

    zt_UniStr expected;
    expected.convertFrom(data + 1, size - 1, code);
    std::vector<int32_t> want;
    if (code == TEXT_CODE_UTF16LE || code == TEXT_CODE_UTF8) {
        for (int32_t unit : expected.getCodes()) {
            if (unit == 0xFEFF) continue;
            if (unit == 10 && !want.empty() && want.back() == 13) want.pop_back();
            want.push_back(unit);
        }
    } else {
        want = expected.getCodes();
    }
    require(read.getCodes() == want, "a file reads as its whole text converts");
    return 0;
}
