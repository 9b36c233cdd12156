// Converts each input from one character code (chosen at build time with ZT_FUZZ_CODE) as a
// whole text and again in pieces cut where the input's first byte says: both must give the
// same UTF-16 code units. UTF-8 must give well-formed UTF-16 that encodes back to the input
// wherever no U+FFFD stands in for ill-formed bytes.

#include "FuzzSupport.h"

#include <zt/text/StrConverter.h>
#include <zt/text/UniStr.h>

#include <vector>

namespace {

// The UTF-8 bytes of well-formed UTF-16 units; false at a surrogate out of its pair.
bool encodeUtf8(const std::vector<int32_t>& units, std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < units.size(); ++i) {
        int32_t value = units[i];
        if (value >= 0xDC00 && value <= 0xDFFF) return false;
        if (value >= 0xD800 && value <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            value = 0x10000 + ((value - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (value < 0x80) {
            bytes.push_back(uint8_t(value));
        } else if (value < 0x800) {
            bytes.insert(bytes.end(), {uint8_t(0xC0 | value >> 6), uint8_t(0x80 | (value & 0x3F))});
        } else if (value < 0x10000) {
            bytes.insert(bytes.end(),
                         {uint8_t(0xE0 | value >> 12), uint8_t(0x80 | (value >> 6 & 0x3F)),
                          uint8_t(0x80 | (value & 0x3F))});
        } else {
            bytes.insert(bytes.end(),
                         {uint8_t(0xF0 | value >> 18), uint8_t(0x80 | (value >> 12 & 0x3F)),
                          uint8_t(0x80 | (value >> 6 & 0x3F)), uint8_t(0x80 | (value & 0x3F))});
        }
    }
    return true;
}

} // namespace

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

    if (ZT_FUZZ_CODE == TEXT_CODE_UTF8) {
        std::vector<uint8_t> encoded;
        require(encodeUtf8(whole.getCodes(), encoded), "UTF-8 gives surrogates only in pairs");
        bool replaced = false;
        for (int32_t unit : whole.getCodes())
            replaced |= unit == 0xFFFD;
        if (!replaced)
            require(encoded == std::vector<uint8_t>(text, text + length),
                    "well-formed UTF-8 reads as the characters it encodes");
    }

    // Nothing of one text reaches the next.
    zt_UniStr after;
    after.convertFrom("A", ZT_FUZZ_CODE);
    if (ZT_FUZZ_CODE != TEXT_CODE_UTF16LE)
        require(after.getCodeCount() == 1 && after.getCodeAt(0) == 'A', "fresh text after one");
    return 0;
}
