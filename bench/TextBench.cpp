// Layouts per second of the game's two text lines ("スコア: 256" and "円周率: 3.140000" at the
// text sprite's 96 dpi and 36 pt, centred white text on half-transparent black), four ways: the
// toolkit's text image with its glyph cache off (the default) and on, and beside it a plain
// FreeType program that lays the same lines out into the same pixels, rasterising every glyph
// each time or keeping the rendered glyphs in a map by glyph index. Before timing, the plain
// program's pixels are checked against the text image's, so that both do the same work.
//
// The four sides run in turn in short slices, many rounds of them in one run, so that the
// machine's changing load falls on all of them; each figure is the median slice, taken on the
// process's processor time. The ratios compare the toolkit with the plain program of the same
// kind: cache on with the map, cache off with rendering every glyph.
//
// Then the text image's budget: one 300-letter line at 36 pt, hostile texts that the budget
// refuses or bounds (a million letters on one line, a million line feeds, big glyphs piled on
// one another, a million codes the font lacks), and the largest legitimate layout the default
// budget takes (800 000 kanji at 6 pt filling an image of about 8000 x 8000 pixels), each
// with the growth of the process's peak resident memory.

#include <zt/platform/Platform.h>
#include <zt/text/TextImage.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* const GAME_FONT = "C:/WINDOWS/Fonts/Meiryo.ttc";
// "スコア: 256 \n" and "円周率: 3.140000" in Shift_JIS, as the game writes them.
const char* const SCORE_LINE = "\x83\x58\x83\x52\x83\x41: 256 \n";
const char* const PI_LINE = "\x89\x7e\x8e\xfc\x97\xa6: 3.140000";
constexpr int DPI = 96;
constexpr int POINTS = 36;
constexpr float TEXT[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float BACKGROUND[4] = {0.0f, 0.0f, 0.0f, 0.5f};

constexpr int ROUNDS = 41;
constexpr double SLICE_SECONDS = 0.025;

uint32_t packRgba(const unsigned char bytes[4]) {
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

unsigned char toByte(float v) {
    return static_cast<unsigned char>(std::min(255L, std::max(0L, static_cast<long>(v))));
}

// The same lines laid out with FreeType alone, in the text image's layout rules: ink boxes one
// after another, a space half the unit, lines centred, coverage blended by a colour table.
class PlainFreeTypeText {
public:
    PlainFreeTypeText(const std::string& path, bool keepGlyphs) : keep(keepGlyphs) {
        if (FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
            FT_Set_Char_Size(face, POINTS * 64, POINTS * 64, DPI, DPI) != 0) {
            face = nullptr;
            return;
        }
        for (int i = 0; i < 256; ++i) {
            unsigned char rgba[4];
            for (int k = 0; k < 4; ++k)
                rgba[k] = toByte(
                    (TEXT[k] * float(i) / 255.0f + BACKGROUND[k] * (1.0f - float(i) / 255.0f)) *
                    256.0f);
            table[size_t(i)] = packRgba(rgba);
        }
        unsigned char rgba[4];
        for (int k = 0; k < 4; ++k)
            rgba[k] = toByte(BACKGROUND[k] * 256.0f);
        background = packRgba(rgba);
    }
    PlainFreeTypeText(const PlainFreeTypeText&) = delete;
    PlainFreeTypeText& operator=(const PlainFreeTypeText&) = delete;
    ~PlainFreeTypeText() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    bool ready() const { return face != nullptr; }

    // Lays the codes out into pixels (width x height, top row first).
    void layout(const std::vector<int32_t>& codes) {
        placed.clear();
        lines.clear();
        rendered.clear();
        rendered.reserve(codes.size());
        const int unit = static_cast<int>(DPI / 96.0 * POINTS);
        int pen = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            const int32_t code = codes[i];
            if (lines.empty()) lines.push_back(Line{});
            if (code == 10) {
                lines.back().width = pen;
                pen = 0;
                if (i + 1 < codes.size()) lines.push_back(Line{});
                continue;
            }
            const Glyph* glyph = find(FT_Get_Char_Index(face, FT_ULong(code)));
            if (!glyph) continue;
            placed.push_back(Placed{glyph, pen, int(lines.size()) - 1});
            pen += code == 32 ? unit / 2 : code == 12288 ? unit : glyph->width;
            Line& line = lines.back();
            line.top = std::max(line.top, glyph->top);
            line.bottom = std::min(line.bottom, glyph->top - glyph->rows);
            line.width = pen;
        }
        width = height = 0;
        for (const Line& line : lines)
            width = std::max(width, line.width);
        for (Line& line : lines) {
            line.x = (width - line.width) / 2;
            line.y = height;
            height += line.top - line.bottom;
        }
        // The background goes into the first row, which is then copied down.
        pixels.resize(size_t(width) * size_t(height));
        if (height > 0) std::fill_n(pixels.data(), width, background);
        for (int y = 1; y < height; ++y)
            std::memcpy(pixels.data() + size_t(y) * size_t(width), pixels.data(),
                        size_t(width) * 4);
        for (const Placed& p : placed) {
            const Line& line = lines[size_t(p.line)];
            const Glyph& g = *p.glyph;
            uint32_t* row =
                pixels.data() + size_t(line.y + line.top - g.top) * size_t(width) + line.x + p.x;
            for (int y = 0; y < g.rows; ++y, row += width) {
                const unsigned char* coverage = g.coverage.data() + size_t(y) * size_t(g.width);
                for (int x = 0; x < g.width; ++x)
                    row[x] = table[coverage[x]];
            }
        }
    }

    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;

private:
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0;
        std::vector<unsigned char> coverage;
    };
    struct Placed {
        const Glyph* glyph;
        int x;
        int line;
    };
    struct Line {
        int width = 0, top = 0, bottom = 0, x = 0, y = 0;
    };

    const Glyph* find(FT_UInt index) {
        if (keep) {
            const auto found = glyphs.find(index);
            if (found != glyphs.end()) return &found->second;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return nullptr;
        const FT_GlyphSlot slot = face->glyph;
        Glyph glyph;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = int(slot->bitmap.width);
        glyph.rows = int(slot->bitmap.rows);
        glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
        for (int y = 0; y < glyph.rows; ++y)
            std::memcpy(glyph.coverage.data() + size_t(y) * size_t(glyph.width),
                        slot->bitmap.buffer + long(y) * slot->bitmap.pitch, size_t(glyph.width));
        if (keep) return &glyphs.emplace(index, std::move(glyph)).first->second;
        rendered.push_back(std::move(glyph));
        return &rendered.back();
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool keep;
    std::array<uint32_t, 256> table{};
    uint32_t background = 0;
    std::unordered_map<FT_UInt, Glyph> glyphs;
    std::vector<Glyph> rendered;
    std::vector<Placed> placed;
    std::vector<Line> lines;
};

bool samePixels(const zt_TextImage& image, const PlainFreeTypeText& plain) {
    if (image.getWidth() != plain.width || image.getHeight() != plain.height) return false;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const unsigned char rgba[4] = {static_cast<unsigned char>(image.getR(x, y)),
                                           static_cast<unsigned char>(image.getG(x, y)),
                                           static_cast<unsigned char>(image.getB(x, y)),
                                           static_cast<unsigned char>(image.getA(x, y))};
            if (packRgba(rgba) != plain.pixels[size_t(y) * size_t(plain.width) + size_t(x)])
                return false;
        }
    return true;
}

// Layouts per processor second over one slice.
double slice(const std::function<void()>& layout) {
    long count = 0;
    const std::clock_t start = std::clock();
    const std::clock_t end = start + std::clock_t(SLICE_SECONDS * CLOCKS_PER_SEC);
    std::clock_t now = start;
    while (now < end) {
        for (int i = 0; i < 8; ++i)
            layout();
        count += 8;
        now = std::clock();
    }
    return double(count) * CLOCKS_PER_SEC / double(now - start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_GameLines(benchmark::State& state) {
    zt_UniStr lines;
    lines.convertFrom(SCORE_LINE, TEXT_CODE_SJIS);
    lines.convertFrom(PI_LINE, TEXT_CODE_SJIS);
    zt_TextImage text;
    const std::string font = zt_platform::resolveFontPath(GAME_FONT);
    PlainFreeTypeText plain(font, false);
    PlainFreeTypeText plainCached(font, true);
    if (!text.openFont(GAME_FONT) || !plain.ready() || !plainCached.ready()) {
        state.SkipWithError("no Japanese font installed");
        return;
    }
    text.setResolution(DPI);
    text.setPointSize(POINTS);
    text.setTextColor(TEXT[0], TEXT[1], TEXT[2], TEXT[3]);
    text.setBackgroundColor(BACKGROUND[0], BACKGROUND[1], BACKGROUND[2], BACKGROUND[3]);
    text.setAlignment(ALIGN_CENTER);

    const auto toolkit = [&](bool cache) {
        return [&text, &lines, cache] {
            zt_TextImage::setGlyphCacheMode(cache);
            const bool laidOut = text.loadUniStr(&lines);
            benchmark::DoNotOptimize(laidOut);
            benchmark::DoNotOptimize(text.getBufPointer());
        };
    };
    const auto freeType = [&lines](PlainFreeTypeText& program) {
        return [&program, &lines] {
            program.layout(lines.getCodes());
            benchmark::DoNotOptimize(program.pixels.data());
        };
    };
    const std::function<void()> sides[4] = {toolkit(false), toolkit(true), freeType(plain),
                                            freeType(plainCached)};
    for (const auto& side : sides)
        side();
    if (!samePixels(text, plain) || !samePixels(text, plainCached)) {
        state.SkipWithError("the plain FreeType program draws other pixels than the text image");
        return;
    }

    std::vector<double> rates[4];
    for (auto _ : state)
        for (int side = 0; side < 4; ++side)
            rates[side].push_back(slice(sides[side]));
    zt_TextImage::setGlyphCacheMode(false);

    const double off = median(rates[0]), on = median(rates[1]);
    const double uncached = median(rates[2]), cached = median(rates[3]);
    state.counters["kit_off/s"] = off;
    state.counters["kit_on/s"] = on;
    state.counters["ft/s"] = uncached;
    state.counters["ft_cache/s"] = cached;
    state.counters["off_vs_ft"] = off / uncached;
    state.counters["on_vs_ft_cache"] = on / cached;
    state.counters["pixels"] = double(text.getWidth()) * text.getHeight();
}

// ---- the budget -----------------------------------------------------------------------------

// The process's peak resident memory so far, in MB.
double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Lays the text made by `make` out once an iteration at `points` and `spacing`, and tells
// whether it was laid out, the image's size and the growth of the peak resident memory.
void layOut(benchmark::State& state, int points, int spacing,
            const std::function<void(zt_UniStr&)>& make) {
    zt_UniStr text;
    make(text);
    zt_TextImage image;
    if (!image.openFont(GAME_FONT)) {
        state.SkipWithError("no Japanese font installed");
        return;
    }
    image.setResolution(DPI);
    image.setPointSize(points);
    image.setCharSpacing(spacing);
    const double before = peakResidentMB();
    bool laidOut = false;
    for (auto _ : state) {
        laidOut = image.loadUniStr(&text);
        benchmark::DoNotOptimize(image.getBufPointer());
    }
    state.counters["laid_out"] = laidOut;
    state.counters["width"] = image.getWidth();
    state.counters["height"] = image.getHeight();
    state.counters["codes"] = text.getCodeCount();
    state.counters["peak_growth_MB"] = peakResidentMB() - before;
}

// Letters of the game's text, `count` of them, with a line feed after every `perLine`.
std::function<void(zt_UniStr&)> letters(int first, int variety, int count, int perLine) {
    return [=](zt_UniStr& text) {
        for (int i = 0; i < count; ++i) {
            text.appendCode(first + int((i * 7919LL) % variety));
            if (perLine > 0 && i % perLine == perLine - 1) text.appendCode(10);
        }
    };
}

void BM_Line300At36(benchmark::State& state) {
    layOut(state, 36, 0, letters(0x3041, 80, 300, 0));
}
BENCHMARK(BM_Line300At36)->Unit(benchmark::kMillisecond);

void BM_HostileMillionLettersOnOneLine(benchmark::State& state) {
    layOut(state, 36, 0, letters('a', 1, 1000000, 0));
}
BENCHMARK(BM_HostileMillionLettersOnOneLine)->Unit(benchmark::kMillisecond);

void BM_HostileMillionLineFeeds(benchmark::State& state) {
    layOut(state, 36, 0, [](zt_UniStr& text) {
        for (int i = 0; i < (1 << 20) + 1; ++i)
            text.appendCode(10);
    });
}
BENCHMARK(BM_HostileMillionLineFeeds)->Unit(benchmark::kMillisecond);

// Glyphs of 933 pixels an em, each drawn over the one before by a spacing of minus its width.
void BM_HostilePiledGlyphs(benchmark::State& state) {
    zt_TextImage probe;
    zt_UniStr one;
    one.appendCode(0x3042);
    probe.openFont(GAME_FONT);
    probe.setResolution(DPI);
    probe.setPointSize(700);
    probe.loadUniStr(&one);
    layOut(state, 700, -probe.getCharBox(0).width, letters(0x3042, 1, 20000, 0));
}
BENCHMARK(BM_HostilePiledGlyphs)->Unit(benchmark::kMillisecond);

// A million codes the font lacks, all drawn with its glyph 0, in lines of 2000.
void BM_HostileMillionUnmappedCodes(benchmark::State& state) {
    layOut(state, 2, 0, letters(0x100000, 1000000, 1000000, 2000));
}
BENCHMARK(BM_HostileMillionUnmappedCodes)->Unit(benchmark::kMillisecond)->Iterations(3);

// 800 lines of 1000 kanji (3000 of them) at 6 pt, 8 pixels an em: about 8000 x 8000 pixels.
void BM_LargestLayout800kKanji(benchmark::State& state) {
    layOut(state, 6, 0, letters(0x4E00, 3000, 800000, 1000));
}
BENCHMARK(BM_LargestLayout800kKanji)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// One benchmark iteration is one round of a slice of each side.
BENCHMARK(BM_GameLines)->Iterations(ROUNDS)->Unit(benchmark::kMillisecond);
