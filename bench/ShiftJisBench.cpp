// Shift_JIS to UTF-16 throughput of the toolkit's converter beside glibc's iconv, on the same
// few megabytes of mixed Japanese text; and the same for that text in UTF-8.

#include <zt/text/UniStr.h>

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t TEXT_BYTES = 4 << 20;

// Deterministic text in the proportions of ordinary Japanese prose: mostly kanji and hiragana,
// some katakana, punctuation, ASCII words and digits, half-width katakana, and line breaks.
// Every character is one code page 932 defines, so that iconv reads it all.
std::string makeText() {
    uint32_t state = 12345u;
    auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    auto pushPair = [](std::string& text, int lead, int trail) {
        text.push_back(static_cast<char>(lead));
        text.push_back(static_cast<char>(trail));
    };
    std::string text;
    text.reserve(TEXT_BYTES + 64);
    int lineLength = 0;
    while (text.size() < TEXT_BYTES) {
        uint32_t kind = next(100);
        if (kind < 35) { // kanji of JIS level 1, rows 17 to 46
            int trail = 0x40 + static_cast<int>(next(188));
            pushPair(text, 0x89 + static_cast<int>(next(15)), trail >= 0x7F ? trail + 1 : trail);
        } else if (kind < 70) { // hiragana
            pushPair(text, 0x82, 0x9F + static_cast<int>(next(83)));
        } else if (kind < 80) { // katakana
            int trail = 0x40 + static_cast<int>(next(86));
            pushPair(text, 0x83, trail >= 0x7F ? trail + 1 : trail);
        } else if (kind < 85) { // ideographic comma, full stop, long vowel mark
            const int marks[] = {0x41, 0x42, 0x5B};
            pushPair(text, 0x81, marks[next(3)]);
        } else if (kind < 95) { // an ASCII word or number
            for (uint32_t i = 0, n = 2 + next(6); i < n; ++i)
                text.push_back(static_cast<char>(kind < 90 ? 'a' + next(26) : '0' + next(10)));
            text.push_back(' ');
        } else { // half-width katakana
            text.push_back(static_cast<char>(0xA6 + next(58)));
        }
        if (++lineLength >= 40) {
            text.push_back('\n');
            lineLength = 0;
        }
    }
    return text;
}

const std::string& sampleText() {
    static const std::string text = makeText();
    return text;
}

// The sample text in UTF-8, as glibc writes it.
const std::string& sampleUtf8() {
    static const std::string text = [] {
        std::string in = sampleText();
        std::string out(in.size() * 2, '\0');
        iconv_t cd = iconv_open("UTF-8", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
        char* inPtr = in.data();
        size_t inLeft = in.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
        iconv_close(cd);
        return ok ? std::string(out.data(), outPtr) : std::string();
    }();
    return text;
}

void convertWithToolkit(benchmark::State& state, const std::string& text, int32_t code) {
    if (text.empty()) {
        state.SkipWithError("no sample text");
        return;
    }
    zt_UniStr out;
    for (auto _ : state) {
        out.clear();
        out.convertFrom(text, code);
        benchmark::DoNotOptimize(out.getCodes().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["units"] = static_cast<double>(out.getCodeCount());
}

void convertWithIconv(benchmark::State& state, const std::string& text, const char* charset) {
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (text.empty() || cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no sample text, or iconv lacks the character set");
        return;
    }
    std::string in = text;
    std::vector<char> out(text.size() * 2 + 16);
    size_t units = 0;
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = in.data();
        size_t inLeft = in.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            state.SkipWithError("iconv rejected the text");
            break;
        }
        units = static_cast<size_t>(outPtr - out.data()) / 2;
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["units"] = static_cast<double>(units);
}

void BM_ShiftJisToolkit(benchmark::State& state) {
    convertWithToolkit(state, sampleText(), TEXT_CODE_SJIS);
}
BENCHMARK(BM_ShiftJisToolkit)->Unit(benchmark::kMillisecond);

void BM_ShiftJisIconv(benchmark::State& state) {
    convertWithIconv(state, sampleText(), "CP932");
}
BENCHMARK(BM_ShiftJisIconv)->Unit(benchmark::kMillisecond);

void BM_Utf8Toolkit(benchmark::State& state) {
    convertWithToolkit(state, sampleUtf8(), TEXT_CODE_UTF8);
}
BENCHMARK(BM_Utf8Toolkit)->Unit(benchmark::kMillisecond);

void BM_Utf8Iconv(benchmark::State& state) {
    convertWithIconv(state, sampleUtf8(), "UTF-8");
}
BENCHMARK(BM_Utf8Iconv)->Unit(benchmark::kMillisecond);

} // namespace
