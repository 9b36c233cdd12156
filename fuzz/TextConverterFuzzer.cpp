// Converts each input from one character code (chosen at build time with ZT_FUZZ_CODE) as a
// whole text and again in pieces cut where the input's first bytes say: both must give the
// same UTF-16 code units, every one of them in the Basic Multilingual Plane.

#include "FuzzSupport.h"

#include <zt/text/StrConverter.h>
#include <zt/text/UniStr.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zt_fuzz::require;
    if (size < 1) return 0;
    // The first byte picks the piece length; the rest is the text.
    const size_t piece = size_t(data[0]) % 17 + 1;
    const uint8_t* text = data + 1;
    const size_t length = size - 1;

    zt_UniStr whole;
    whole.convertFrom(text, length, ZT_FUZZ_CODE);
    for (int32_t unit : whole.getCodes())
        require(unit >= 0 && unit <= 0xFFFF, "code units lie in 0 ... 0xFFFF");
    require(size_t(whole.getCodeCount()) <= length, "no more units than bytes");

    zt_StrConverter& converter = zt_StrConverter::instance();
    std::vector<int32_t> pieces;
    for (size_t done = 0; done < length; done += piece) {
        const size_t n = length - done < piece ? length - done : piece;
        converter.convert(text + done, n, ZT_FUZZ_CODE, pieces, false);
    }
    converter.convert(nullptr, 0, ZT_FUZZ_CODE, pieces, true);
    require(pieces == whole.getCodes(), "a text cut in pieces converts as the whole");

    // Nothing of one text reaches the next.
    zt_UniStr after;
    after.convertFrom("A", ZT_FUZZ_CODE);
    if (ZT_FUZZ_CODE != TEXT_CODE_UTF16LE)
        require(after.getCodeCount() == 1 && after.getCodeAt(0) == 'A', "fresh text after one");
    return 0;
}
