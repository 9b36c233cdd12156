#include <zt/text/StrConverter.h>

#include "JisTables_internal.h"

#include <algorithm>

// A pipeline cuts the bytes into character units, keeping a partly read unit as state, and maps
// each unit to UTF-16 code units or to nothing. Every unit of the Japanese codes lies in the
// Basic Multilingual Plane, so its UTF-16 encoding is the unit itself; UTF-8 also gives pairs.
class zt_StrConverter::Pipeline {
public:
    virtual ~Pipeline() = default;
    // The most code units that `length` more bytes can give, counting the pending state.
    virtual size_t maxUnits(size_t length) const = 0;
    // Writes the units of the bytes to `out` and returns the end of what was written.
    virtual int32_t* run(const uint8_t* bytes, size_t length, int32_t* out) = 0;
    // Ends the text: writes what a pending unit gives, if anything, and forgets the state.
    virtual int32_t* finish(int32_t* out) = 0;
};

namespace {

constexpr size_t CONVERT_SLICE_BYTES = 16384;
constexpr int32_t UNIT_GETA = 0x30FB; // stands in for a JIS cell that the table does not cover
constexpr int32_t UNIT_SJIS_UNASSIGNED_BYTE = 0x0001; // what the single bytes 0xFD ... 0xFF give

bool isSjisTrail(int trail) {
    return trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// The code page 932 value of JIS row and cell (1-based); 0 where the table has none.
int32_t jisCell(int row, int cell) {
    return zt_text_internal::CP932_JIS_CELLS[(row - 1) * zt_text_internal::JIS_CELLS + cell - 1];
}

// A JIS cell mapped for the EUC-JP and ISO-2022-JP decoders: never dropped.
int32_t jisUnit(int row, int cell) {
    int32_t value = jisCell(row, cell);
    return value != 0 ? value : UNIT_GETA;
}

// A decoder that reads one byte at a time; the derived class's take(byte, out) is called
// directly, with no virtual call per byte.
template <class Decoder> class BytewisePipeline : public zt_StrConverter::Pipeline {
public:
    int32_t* run(const uint8_t* bytes, size_t length, int32_t* out) override {
        for (const uint8_t* end = bytes + length; bytes < end; ++bytes)
            out = static_cast<Decoder*>(this)->take(*bytes, out);
        return out;
    }
};

class Utf16Pipeline : public zt_StrConverter::Pipeline {
public:
    size_t maxUnits(size_t length) const override { return (length + 2) / 2; }

    int32_t* run(const uint8_t* bytes, size_t length, int32_t* out) override {
        const uint8_t* end = bytes + length;
        if (pendingLow >= 0 && bytes < end) {
            *out++ = *bytes++ * 256 + pendingLow;
            pendingLow = -1;
        }
        for (; end - bytes >= 2; bytes += 2)
            *out++ = bytes[1] * 256 + bytes[0];
        if (bytes < end) pendingLow = *bytes;
        return out;
    }

    int32_t* finish(int32_t* out) override {
        if (pendingLow >= 0) *out++ = pendingLow;
        pendingLow = -1;
        return out;
    }

private:
    int pendingLow = -1;
};

// Shift_JIS as code page 932. Each byte outside a pair is looked up in `singles`: a unit, a
// drop, or the index of a lead byte; a lead byte and whatever byte follows it form a pair that
// is looked up in `pairs`, where 0 means the pair is dropped.
class SjisPipeline : public zt_StrConverter::Pipeline {
public:
    SjisPipeline() {
        int leads = 0;
        for (int byte = 0; byte < 256; ++byte) {
            if (byte < 0x7F) {
                singles[byte] = byte;
            } else if (byte == 0x7F) {
                singles[byte] = SINGLE_DROP;
            } else if (byte >= 0xA1 && byte <= 0xDF) {
                singles[byte] = byte + 0xFEC0;
            } else if (byte >= 0xFD) {
                singles[byte] = UNIT_SJIS_UNASSIGNED_BYTE;
            } else {
                singles[byte] = SINGLE_LEAD - leads;
                for (int trail = 0; trail < 256; ++trail)
                    pairs[leads][trail] = static_cast<uint16_t>(mapPair(byte, trail));
                ++leads;
            }
        }
    }

    size_t maxUnits(size_t length) const override { return length; }

    int32_t* run(const uint8_t* bytes, size_t length, int32_t* out) override {
        const uint8_t* end = bytes + length;
        if (pendingLead >= 0 && bytes < end) {
            int32_t value = pairs[pendingLead][*bytes++];
            if (value != 0) *out++ = value;
            pendingLead = -1;
        }
        while (bytes < end) {
            int32_t single = singles[*bytes++];
            if (single >= 0) {
                *out++ = single;
                continue;
            }
            if (single == SINGLE_DROP) continue;
            int lead = SINGLE_LEAD - single;
            if (bytes == end) {
                pendingLead = lead;
                break;
            }
            int32_t value = pairs[lead][*bytes++];
            if (value != 0) *out++ = value;
        }
        return out;
    }

    int32_t* finish(int32_t* out) override {
        pendingLead = -1;
        return out;
    }

private:
    static constexpr int32_t SINGLE_DROP = -1;
    static constexpr int32_t SINGLE_LEAD = -2; // lead byte n is stored as SINGLE_LEAD - n
    static constexpr int LEAD_COUNT = 62;      // 0x80 ... 0xA0 and 0xE0 ... 0xFC

    static int32_t mapPair(int lead, int trail) {
        int code = lead * 256 + trail;
        bool extension = (code >= 0x8740 && code <= 0x879C) || (code >= 0xED40 && code <= 0xEEFC);
        if (code >= 0xFA40 && code <= 0xFC4B) {
            if (!isSjisTrail(trail)) return 0;
            return zt_text_internal::CP932_IBM_CELLS[(lead - zt_text_internal::JIS_IBM_FIRST_LEAD) *
                                                         zt_text_internal::JIS_IBM_TRAILS +
                                                     trail - zt_text_internal::JIS_IBM_FIRST_TRAIL];
        }
        bool jisLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
        if (!jisLead || !isSjisTrail(trail)) return 0;
        int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
        int cell;
        if (trail >= 0x9F) {
            ++row;
            cell = trail - 0x9E;
        } else {
            cell = trail - (trail >= 0x80 ? 0x40 : 0x3F);
        }
        int32_t value = jisCell(row, cell);
        if (extension) return value;
        return value != 0 ? value : UNIT_GETA;
    }

    int32_t singles[256];
    uint16_t pairs[LEAD_COUNT][256];
    int pendingLead = -1;
};

// EUC-JP: ASCII, JIS X 0208 as two bytes 0xA1 ... 0xFE, half-width katakana after 0x8E, and
// JIS X 0212 after 0x8F, which the table does not hold and is dropped. A byte that cannot
// continue the character started before it ends that character (dropped) and is read afresh,
// so a cut character never swallows the line feed after it.
class EucPipeline : public BytewisePipeline<EucPipeline> {
    friend BytewisePipeline<EucPipeline>;

public:
    size_t maxUnits(size_t length) const override { return length; }

    int32_t* finish(int32_t* out) override {
        lead = 0;
        remaining = 0;
        return out;
    }

private:
    static bool isEucTrail(int byte) { return byte >= 0xA1 && byte <= 0xFE; }

    int32_t* take(int byte, int32_t* out) {
        if (remaining > 0) {
            bool fits = lead == 0x8E ? byte >= 0xA1 && byte <= 0xDF : isEucTrail(byte);
            if (fits) {
                if (--remaining > 0) return out;
                if (lead == 0x8E) {
                    *out++ = byte + 0xFEC0;
                } else if (lead != 0x8F) {
                    *out++ = jisUnit(lead - 0xA0, byte - 0xA0);
                }
                return out;
            }
            remaining = 0;
        }
        if (byte < 0x80) {
            *out++ = byte;
        } else if (byte == 0x8E || isEucTrail(byte)) {
            lead = byte;
            remaining = 1;
        } else if (byte == 0x8F) {
            lead = byte;
            remaining = 2;
        }
        return out;
    }

    int lead = 0;
    int remaining = 0; // bytes still to come of the current character
};

// ISO-2022-JP (with JIS X 0201 katakana after ESC ( I as a common extension). Control bytes
// pass in every set; bytes with the high bit set and unknown escapes are dropped.
class Iso2022Pipeline : public BytewisePipeline<Iso2022Pipeline> {
    friend BytewisePipeline<Iso2022Pipeline>;

public:
    size_t maxUnits(size_t length) const override { return length; }

    int32_t* finish(int32_t* out) override {
        set = SET_ASCII;
        escape = ESCAPE_NONE;
        first = 0;
        return out;
    }

private:
    enum Set { SET_ASCII, SET_ROMAN, SET_KANA, SET_JIS0208 };
    enum Escape { ESCAPE_NONE, ESCAPE_START, ESCAPE_SINGLE, ESCAPE_DOUBLE };
    static constexpr int BYTE_ESC = 0x1B;

    int32_t* take(int byte, int32_t* out) {
        if (escape != ESCAPE_NONE && takeEscape(byte)) return out;
        if (byte == BYTE_ESC) {
            escape = ESCAPE_START;
            first = 0;
            return out;
        }
        if (byte >= 0x80) {
            first = 0;
            return out;
        }
        if (byte < 0x21 || byte == 0x7F) {
            first = 0;
            *out++ = byte;
            return out;
        }
        switch (set) {
        case SET_ASCII:
            *out++ = byte;
            break;
        case SET_ROMAN:
            *out++ = byte == 0x5C ? 0x00A5 : byte == 0x7E ? 0x203E : byte;
            break;
        case SET_KANA:
            if (byte <= 0x5F) *out++ = byte + 0xFF40;
            break;
        case SET_JIS0208:
            if (first == 0) {
                first = byte;
            } else {
                *out++ = jisUnit(first - 0x20, byte - 0x20);
                first = 0;
            }
            break;
        }
        return out;
    }

    // Feeds a byte to the escape sequence being read; false when the byte does not belong to
    // it, in which case the sequence so far is dropped and the byte is read afresh.
    bool takeEscape(int byte) {
        Escape state = escape;
        escape = ESCAPE_NONE;
        if (state == ESCAPE_START) {
            if (byte == '(') escape = ESCAPE_SINGLE;
            if (byte == '$') escape = ESCAPE_DOUBLE;
            return escape != ESCAPE_NONE;
        }
        if (state == ESCAPE_SINGLE) {
            if (byte == 'B') set = SET_ASCII;
            if (byte == 'J') set = SET_ROMAN;
            if (byte == 'I') set = SET_KANA;
            return byte == 'B' || byte == 'J' || byte == 'I';
        }
        if (byte == '@' || byte == 'B') set = SET_JIS0208;
        return byte == '@' || byte == 'B';
    }

    Set set = SET_ASCII;
    Escape escape = ESCAPE_NONE;
    int first = 0; // first byte of a JIS X 0208 pair, 0 when none is pending
};

// UTF-8 by the Unicode standard's table of well-formed byte sequences. The lead byte sets how
// many continuation bytes follow and the range the first of them must lie in (which rules out
// overlong forms, surrogates and values above U+10FFFF). A byte that cannot continue the
// sequence ends it: the maximal subpart read so far becomes one U+FFFD and the byte is read
// afresh, so a cut character never swallows the line feed or the character after it.
class Utf8Pipeline : public BytewisePipeline<Utf8Pipeline> {
    friend BytewisePipeline<Utf8Pipeline>;

public:
    // A byte gives at most one unit, but the one that completes a character begun in an
    // earlier call may give two (a surrogate pair) or a U+FFFD beside its own unit.
    size_t maxUnits(size_t length) const override { return length + 1; }

    int32_t* finish(int32_t* out) override {
        if (remaining > 0) *out++ = UNIT_REPLACEMENT;
        remaining = 0;
        return out;
    }

private:
    static constexpr int32_t UNIT_REPLACEMENT = 0xFFFD;

    int32_t* take(int byte, int32_t* out) {
        if (remaining > 0) {
            if (byte >= low && byte <= high) {
                point = point << 6 | (byte & 0x3F);
                low = 0x80;
                high = 0xBF;
                return --remaining > 0 ? out : encode(point, out);
            }
            remaining = 0;
            *out++ = UNIT_REPLACEMENT;
        }
        if (byte < 0x80) {
            *out++ = byte;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            begin(byte & 0x1F, 1, 0x80, 0xBF);
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            begin(byte & 0x0F, 2, byte == 0xE0 ? 0xA0 : 0x80, byte == 0xED ? 0x9F : 0xBF);
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            begin(byte & 0x07, 3, byte == 0xF0 ? 0x90 : 0x80, byte == 0xF4 ? 0x8F : 0xBF);
        } else {
            // Continuation bytes out of place, C0, C1 and F5 ... FF never start a character.
            *out++ = UNIT_REPLACEMENT;
        }
        return out;
    }

    void begin(int32_t bits, int following, int firstLow, int firstHigh) {
        point = bits;
        remaining = following;
        low = firstLow;
        high = firstHigh;
    }

    static int32_t* encode(int32_t value, int32_t* out) {
        if (value < 0x10000) {
            *out++ = value;
            return out;
        }
        value -= 0x10000;
        *out++ = 0xD800 + (value >> 10);
        *out++ = 0xDC00 + (value & 0x3FF);
        return out;
    }

    int32_t point = 0;
    int remaining = 0; // continuation bytes still to come
    int low = 0x80;    // the range the next continuation byte must lie in
    int high = 0xBF;
};

} // namespace

zt_StrConverter& zt_StrConverter::instance() {
    static zt_StrConverter converter;
    return converter;
}

zt_StrConverter::zt_StrConverter() = default;
zt_StrConverter::~zt_StrConverter() = default;

zt_StrConverter::Pipeline* zt_StrConverter::pipelineFor(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(pipelines.size())) return nullptr;
    std::unique_ptr<Pipeline>& pipeline = pipelines[code];
    if (!pipeline) {
        switch (code) {
        case TEXT_CODE_UTF16LE:
            pipeline = std::make_unique<Utf16Pipeline>();
            break;
        case TEXT_CODE_JIS:
            pipeline = std::make_unique<Iso2022Pipeline>();
            break;
        case TEXT_CODE_SJIS:
            pipeline = std::make_unique<SjisPipeline>();
            break;
        case TEXT_CODE_EUC:
            pipeline = std::make_unique<EucPipeline>();
            break;
        case TEXT_CODE_UTF8:
            pipeline = std::make_unique<Utf8Pipeline>();
            break;
        default:
            break;
        }
    }
    return pipeline.get();
}

void zt_StrConverter::convert(const uint8_t* bytes, size_t length, int32_t code,
                              std::vector<int32_t>& out, bool endOfText) {
    Pipeline* pipeline = pipelineFor(code);
    if (pipeline == nullptr) return;
    if (bytes == nullptr) length = 0;
    // In slices, so that the room made for the units ahead stays small and in the cache.
    size_t done = 0;
    do {
        size_t slice = std::min(length - done, CONVERT_SLICE_BYTES);
        bool last = done + slice == length;
        size_t start = out.size();
        out.resize(start + pipeline->maxUnits(slice));
        int32_t* end = out.data() + start;
        if (slice > 0) end = pipeline->run(bytes + done, slice, end);
        if (last && endOfText) end = pipeline->finish(end);
        out.resize(static_cast<size_t>(end - out.data()));
        done += slice;
    } while (done < length);
}
