// Layouts per second of the game's two text lines (the score and pi, at the text sprite's
// 96 dpi and 36 pt) with the glyph cache off, the default, and on.

#include <zt/image/TextImage.h>

#include <benchmark/benchmark.h>

namespace {

// "スコア: 256 \n" and "円周率: 3.140000" in Shift_JIS.
const char* const SCORE_LINE = "\x83\x58\x83\x52\x83\x41: 256 \n";
const char* const PI_LINE = "\x89\x7e\x8e\xfc\x97\xa6: 3.140000";

void layoutGameLines(benchmark::State& state, bool glyphCache) {
    zt_TextImage text;
    if (!text.openFont("C:/WINDOWS/Fonts/Meiryo.ttc")) {
        state.SkipWithError("no Japanese font installed");
        return;
    }
    text.setResolution(96);
    text.setPointSize(36);
    text.setBackgroundColor(0, 0, 0, 0.5);
    text.setAlignment(ALIGN_CENTER);
    zt_UniStr lines;
    lines.convertFrom(SCORE_LINE, TEXT_CODE_SJIS);
    lines.convertFrom(PI_LINE, TEXT_CODE_SJIS);
    zt_TextImage::setGlyphCacheMode(glyphCache);
    for (auto _ : state) {
        const bool laidOut = text.loadUniStr(&lines);
        benchmark::DoNotOptimize(laidOut);
        benchmark::DoNotOptimize(text.getBufPointer());
    }
    zt_TextImage::setGlyphCacheMode(false);
    state.counters["layouts_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pixels"] = double(text.getWidth()) * text.getHeight();
}

void BM_GameLinesGlyphCacheOff(benchmark::State& state) {
    layoutGameLines(state, false);
}
void BM_GameLinesGlyphCacheOn(benchmark::State& state) {
    layoutGameLines(state, true);
}

} // namespace

BENCHMARK(BM_GameLinesGlyphCacheOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameLinesGlyphCacheOn)->Unit(benchmark::kMicrosecond);
