#include <zt/text/TextImage.h>

#include <zt/base/ErrorService.h>
#include <zt/platform/Platform.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

constexpr const char* CLASS_NAME = "zt_TextImage";

// Emboldening can grow an outline far beyond its em size; no rendered glyph side exceeds this.
constexpr long MAX_GLYPH_SIDE = 2 * ZT_TEXT_MAX_PIXELS_PER_EM;
// Bytes of new glyph bitmaps one layout may create (a few hundred glyphs at the largest size),
// and the size at which a glyph cache kept across layouts is started afresh.
constexpr size_t MAX_LAYOUT_BYTES = size_t(256) << 20;
constexpr size_t MAX_CACHE_BYTES = size_t(256) << 20;

struct CachedGlyph {
    unsigned glyphIndex = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // (xMax - xMin) x (yMax - yMin) coverage bytes, top row first.
    std::vector<unsigned char> coverage;
    // While the cache is on, the glyph in the colours of the colour table with this stamp (0:
    // none yet), top row first: copying its rows is quicker than colouring every pixel again.
    std::vector<uint32_t> painted;
    uint64_t paintedWith = 0;

    int width() const { return xMax - xMin; }
    int height() const { return yMax - yMin; }
};

// A layout holds at most one character or line per this many pixels of its budget.
constexpr long long PIXELS_PER_LAYOUT_ITEM = 64;

// The storage side that holds n pixels, as zt_Image sizes it, without its ceiling.
long long storageSide(long long n) {
    long long side = ZT_IMAGE_MIN_STORAGE;
    while (side < n)
        side *= 2;
    return side;
}

// What a cached glyph and a code's entry cost beside the coverage, counted towards the cache's
// size so that glyphs without ink and codes cannot pile up unbounded.
constexpr size_t GLYPH_ENTRY_BYTES = sizeof(CachedGlyph) + 4 * sizeof(void*);
constexpr size_t CODE_ENTRY_BYTES = sizeof(int32_t) + 5 * sizeof(void*);

// Cached glyphs are told apart by (glyph index, code, face, bold strength, size, resolution).
// They are kept in one set per (face, bold strength, size, resolution), which a layout looks
// up once, and within it by glyph index, with the glyph index of each code met: a code found
// needs no character map lookup, and codes the font maps to one glyph (every code it lacks
// maps to glyph 0) share its pixels.
using SizeKey = std::tuple<uintptr_t, int, int, int>;
struct GlyphSet {
    std::unordered_map<unsigned, CachedGlyph> glyphs;
    // Into glyphs, whose elements stay where they are until the whole set goes.
    std::unordered_map<int32_t, CachedGlyph*> glyphOfCode;
};

// FreeType reads a face's file through the platform's file layer, which takes UTF-8 paths on
// every system: FT_New_Face opens paths in the ANSI code page on Windows, which cannot name a
// folder outside it (a user name in Japanese letters, say). Loading a glyph reads a few small
// pieces scattered over the file, which FT_New_Face serves from a mapping of the file; the
// stream serves them from the blocks of the file it read last, so that they cost no system
// call each, and holds no more of the file than those blocks.
class FontStream {
public:
    explicit FontStream(zt_platform::FileHandle opened) : file(std::move(opened)) {}

    // The FreeType stream over the file; false when the file tells no size a long can hold.
    bool start() {
        if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
        const long size = std::ftell(file.get());
        if (size <= 0) return false;
        stream.size = static_cast<unsigned long>(size);
        stream.descriptor.pointer = this;
        stream.read = read;
        return true;
    }
    FT_Stream get() { return &stream; }

private:
    static constexpr unsigned long BLOCK_BYTES = 16384;
    static constexpr size_t BLOCK_COUNT = 32;

    struct Block {
        unsigned long start = ULONG_MAX;
        size_t length = 0;
        uint64_t lastUse = 0;
        std::vector<unsigned char> bytes;
    };

    // FreeType's read call: count bytes at offset, or with count 0 a seek that answers 0 when
    // it lies within the file.
    static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                              unsigned long count) {
        auto* self = static_cast<FontStream*>(stream->descriptor.pointer);
        if (count == 0) return offset <= stream->size ? 0 : 1;
        unsigned long done = 0;
        while (done < count && offset + done < stream->size) {
            const Block* block = self->blockAt(offset + done);
            if (!block) break;
            const unsigned long within = offset + done - block->start;
            if (within >= block->length) break;
            const size_t n = std::min<size_t>(block->length - within, count - done);
            std::memcpy(buffer + done, block->bytes.data() + within, n);
            done += static_cast<unsigned long>(n);
        }
        return done;
    }

    // The block holding the byte at offset, read in place of the one used longest ago when no
    // block holds it; null when the file cannot be read there.
    const Block* blockAt(unsigned long offset) {
        const unsigned long start = offset - offset % BLOCK_BYTES;
        // FreeType reads a glyph's pieces mostly one after another.
        if (last && last->start == start) return last;
        Block* oldest = &blocks[0];
        for (Block& block : blocks) {
            if (block.start == start) {
                block.lastUse = ++uses;
                return last = &block;
            }
            if (block.lastUse < oldest->lastUse) oldest = &block;
        }
        oldest->bytes.resize(BLOCK_BYTES);
        oldest->start = ULONG_MAX;
        last = nullptr;
        // The start lies within the size, which was taken only where a long holds it.
        if (std::fseek(file.get(), static_cast<long>(start), SEEK_SET) != 0) return nullptr;
        oldest->length = std::fread(oldest->bytes.data(), 1, BLOCK_BYTES, file.get());
        oldest->start = start;
        oldest->lastUse = ++uses;
        return last = oldest;
    }

    zt_platform::FileHandle file;
    FT_StreamRec stream{};
    std::array<Block, BLOCK_COUNT> blocks;
    Block* last = nullptr;
    uint64_t uses = 0;
};

// A face the font system opened, with the stream it reads from.
struct OpenFace {
    FT_Face face = nullptr;
    std::unique_ptr<FontStream> stream;
};

// The FreeType library with the faces opened from it and the glyphs rasterised from them.
// Faces live until exit, so glyph keys never meet a reused face address.
class FontSystem {
public:
    static FontSystem& instance() {
        static FontSystem system;
        return system;
    }

    ~FontSystem() {
        glyphs.clear();
        for (auto& entry : faces)
            FT_Done_Face(entry.second.face);
        faces.clear();
        if (library) FT_Done_FreeType(library);
    }

    FT_Face openFace(const std::string& path) {
        const auto found = faces.find(path);
        if (found != faces.end()) return found->second.face;
        if (!library) return nullptr;
        zt_platform::FileHandle file = zt_platform::openRegularFile(path);
        if (!file) return nullptr;
        auto font = std::make_unique<FontStream>(std::move(file));
        if (!font->start()) return nullptr;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = font->get();
        FT_Face opened = nullptr;
        if (FT_Open_Face(library, &args, 0, &opened) != 0) return nullptr;
        faces.emplace(path, OpenFace{opened, std::move(font)});
        return opened;
    }

    std::map<SizeKey, GlyphSet> glyphs;
    size_t glyphBytes = 0;
    bool keepGlyphs = false;

    void clearGlyphs() {
        glyphs.clear();
        glyphBytes = 0;
    }

    int glyphCount() const {
        size_t count = 0;
        for (const auto& set : glyphs)
            count += set.second.glyphOfCode.size();
        return static_cast<int>(count);
    }

private:
    FontSystem() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }

    FT_Library library = nullptr;
    std::map<std::string, OpenFace> faces;
};

int clampByte(long value) {
    return static_cast<int>(std::min(255L, std::max(0L, value)));
}

// The colour at coverage level i over the background, in single precision as drawn.
uint32_t blendedColor(const float color[4], const float background[4], int i) {
    const float level = static_cast<float>(i);
    unsigned char rgba[4];
    for (int k = 0; k < 4; ++k) {
        const float v =
            (color[k] * level / 255.0f + background[k] * (1.0f - level / 255.0f)) * 256.0f;
        rgba[k] = static_cast<unsigned char>(clampByte(static_cast<long>(v)));
    }
    uint32_t pixel;
    std::memcpy(&pixel, rgba, 4);
    return pixel;
}

void componentsOf(const zt_Color& color, float out[4]) {
    out[0] = color.getR();
    out[1] = color.getG();
    out[2] = color.getB();
    out[3] = color.getA();
}

int clampInt(long long value) {
    return static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(INT_MIN, value)));
}

// Copies the rendered bitmap row by row: the pitch may exceed the width, and a negative pitch
// means the rows are stored bottom-up.
void copyCoverage(const FT_Bitmap& bitmap, CachedGlyph& glyph) {
    const int w = glyph.width();
    const int h = glyph.height();
    glyph.coverage.assign(size_t(w) * size_t(h), 0);
    if (!bitmap.buffer) return;
    const int rows = std::min<int>(h, static_cast<int>(bitmap.rows));
    const int columns = std::min<int>(w, static_cast<int>(bitmap.width));
    const long pitch = bitmap.pitch;
    for (int i = 0; i < rows; ++i) {
        const long rowIndex = pitch >= 0 ? i : long(bitmap.rows) - 1 - i;
        const unsigned char* src = bitmap.buffer + rowIndex * (pitch >= 0 ? pitch : -pitch);
        unsigned char* dst = glyph.coverage.data() + size_t(i) * size_t(w);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            for (int j = 0; j < columns; ++j)
                dst[j] = static_cast<unsigned char>(grays == 255 ? src[j] : src[j] * 255 / grays);
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int j = 0; j < columns; ++j)
                dst[j] = (src[j >> 3] & (0x80 >> (j & 7))) ? 255 : 0;
        }
    }
}

struct LayoutSettings {
    FT_Face face;
    int pointSize, resolution, bold, charSpacing;
    bool shadow;
    long long shadowX, shadowY; // absolute values
};

enum class GlyphResult { LOADED, FAILED, TOO_LARGE };

// A failure of FreeType reported: the character is dropped.
GlyphResult failed(const char* method, int code) {
    reportError(CLASS_NAME, method, code);
    return GlyphResult::FAILED;
}

// Rasterises a glyph into cached (its index, box and coverage), or refuses it (TOO_LARGE)
// before copying its pixels when they take more than `room` bytes.
GlyphResult rasterise(const LayoutSettings& s, unsigned glyphIndex, size_t room,
                      CachedGlyph& cached) {
    if (FT_Load_Glyph(s.face, glyphIndex, FT_LOAD_NO_BITMAP) != 0) return failed("LayoutGlyphs", 1);
    FT_GlyphSlot slot = s.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return failed("LayoutGlyohs", 2);
    if (s.bold != 1 && FT_Outline_Embolden(&slot->outline, s.bold) != 0)
        return failed("LayoutGlyohs", 3);
    // Refused before rendering: an outline that would need a huge bitmap.
    FT_BBox outlineBox;
    FT_Outline_Get_CBox(&slot->outline, &outlineBox);
    if ((outlineBox.xMax - outlineBox.xMin) / 64 > MAX_GLYPH_SIDE ||
        (outlineBox.yMax - outlineBox.yMin) / 64 > MAX_GLYPH_SIDE ||
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return failed("LayoutGlyohs", 4);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) return failed("LayoutGlyohs", 4);
    FT_BBox box;
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
    cached.glyphIndex = glyphIndex;
    cached.xMin = static_cast<int>(box.xMin);
    cached.yMin = static_cast<int>(box.yMin);
    cached.xMax = static_cast<int>(std::max(box.xMin, box.xMax));
    cached.yMax = static_cast<int>(std::max(box.yMin, box.yMax));
    if (cached.width() > MAX_GLYPH_SIDE || cached.height() > MAX_GLYPH_SIDE) {
        FT_Done_Glyph(glyph);
        return failed("LayoutGlyohs", 4);
    }
    const size_t bytes = size_t(cached.width()) * size_t(cached.height());
    if (bytes > room) {
        FT_Done_Glyph(glyph);
        return GlyphResult::TOO_LARGE;
    }
    if (glyph->format == FT_GLYPH_FORMAT_BITMAP)
        copyCoverage(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap, cached);
    else
        cached.coverage.assign(bytes, 0);
    FT_Done_Glyph(glyph);
    return GlyphResult::LOADED;
}

// Where one layout takes its glyphs from: the glyph set of its face and size, and the bytes of
// the glyph bitmaps it made.
struct GlyphSource {
    GlyphSet& set;
    size_t bytes = 0;
};

// Finds or rasterises one glyph into the layout's glyph set. FAILED (reported) drops the
// character; TOO_LARGE means the layout's glyph bitmaps outgrew their budget.
GlyphResult loadGlyph(const LayoutSettings& s, GlyphSource& source, int32_t code,
                      CachedGlyph*& result) {
    GlyphSet& set = source.set;
    const auto known = set.glyphOfCode.find(code);
    if (known != set.glyphOfCode.end()) {
        result = known->second;
        return GlyphResult::LOADED;
    }
    const unsigned glyphIndex =
        code == 0 ? 0u : FT_Get_Char_Index(s.face, static_cast<FT_ULong>(uint32_t(code)));
    FontSystem& fonts = FontSystem::instance();
    auto glyph = set.glyphs.find(glyphIndex);
    if (glyph == set.glyphs.end()) {
        CachedGlyph cached;
        const GlyphResult rasterised =
            rasterise(s, glyphIndex, MAX_LAYOUT_BYTES - source.bytes, cached);
        if (rasterised != GlyphResult::LOADED) return rasterised;
        source.bytes += cached.coverage.size();
        fonts.glyphBytes += cached.coverage.size() + GLYPH_ENTRY_BYTES;
        glyph = set.glyphs.emplace(glyphIndex, std::move(cached)).first;
    }
    result = &glyph->second;
    set.glyphOfCode.emplace(code, result);
    fonts.glyphBytes += CODE_ENTRY_BYTES;
    return GlyphResult::LOADED;
}

struct LaidChar {
    CachedGlyph* glyph;
    long long penX;
};

struct LaidLine {
    // The line's characters are chars[first, last) of the layout.
    size_t first = 0;
    size_t last = 0;
    long long width = 0;
    long long height = 0;
    long long ascent = 0;
    long long x = 0;
    long long y = 0;
};

// Places one line's ink boxes one after another at the character spacing (bearings and
// advances of the font are not used), appending them to chars. False when the layout outgrew
// its glyph budget.
bool layoutGlyphs(const LayoutSettings& s, GlyphSource& glyphs, const int32_t* codes, size_t count,
                  std::vector<LaidChar>& chars, LaidLine& line) {
    const int unit = static_cast<int>(s.resolution / 96.0 * s.pointSize);
    long long pen = 0, top = 0, bottom = 0;
    line.first = chars.size();
    for (size_t i = 0; i < count; ++i) {
        int32_t code = codes[i];
        // A surrogate pair is one character beyond the Basic Multilingual Plane; a lone
        // surrogate stays a code of its own, which no font maps.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && codes[i + 1] >= 0xDC00 &&
            codes[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (codes[++i] - 0xDC00);
        CachedGlyph* glyph = nullptr;
        const GlyphResult result = loadGlyph(s, glyphs, code, glyph);
        if (result == GlyphResult::TOO_LARGE) return false;
        if (result == GlyphResult::FAILED) continue;
        chars.push_back(LaidChar{glyph, pen});
        if (code == 32)
            pen += static_cast<long long>(s.charSpacing) + unit / 2;
        else if (code == 12288)
            pen += static_cast<long long>(s.charSpacing) + unit;
        else
            pen += static_cast<long long>(glyph->width()) + s.charSpacing;
        if (s.shadow && pen != 0) pen += s.shadowX;
        top = std::max<long long>(top, glyph->yMax);
        bottom = std::min<long long>(bottom, glyph->yMin);
    }
    line.last = chars.size();
    line.height = top - bottom;
    if (s.shadow && top != bottom) line.height += s.shadowY;
    // A line without characters is 0 wide, not minus the spacing.
    line.width = line.last == line.first ? 0 : pen - s.charSpacing;
    line.ascent = top;
    return true;
}

// Lays every line of the codes out. Lines end at line feeds, which are dropped; a final line
// feed starts no line. False when the layout outgrew its glyph budget.
bool layOutLines(const LayoutSettings& s, GlyphSet& set, const std::vector<int32_t>& codes,
                 std::vector<LaidLine>& lines, std::vector<LaidChar>& chars) {
    chars.reserve(codes.size());
    GlyphSource glyphs{set, 0};
    for (size_t begin = 0; begin < codes.size();) {
        const auto feed = std::find(codes.begin() + std::ptrdiff_t(begin), codes.end(), 10);
        const size_t end = size_t(feed - codes.begin());
        LaidLine line;
        if (!layoutGlyphs(s, glyphs, codes.data() + begin, end - begin, chars, line)) return false;
        lines.push_back(line);
        begin = end + 1;
    }
    return true;
}

// A character's box of RGBA pixels: its top row's first byte and the bytes from one row to the
// one below it (negative in an image, whose rows are stored bottom-up).
struct BoxPixels {
    unsigned char* top;
    std::ptrdiff_t stride;
    int width;
    int height;

    unsigned char* row(int i) const { return top + i * stride; }
};

// The colour of every coverage value, smooth mode already applied, and the lowest value that
// paints: 1 when smooth, else 129. The stamp tells this table from every other one made.
struct CoverageColors {
    std::array<uint32_t, 256> color;
    int threshold;
    uint64_t stamp;
};

// A stamp no colour table had before.
uint64_t newColorStamp() {
    static uint64_t last = 0;
    return ++last;
}

void colorCoverage(unsigned char* dst, const unsigned char* coverage, int count,
                   const CoverageColors& colors) {
    for (int j = 0; j < count; ++j)
        std::memcpy(dst + 4 * j, &colors.color[coverage[j]], 4);
}

// Writes the colour of each coverage value over the whole glyph area at the box's top left,
// background included, as filling the box and then drawing the glyph does. While the cache is
// on, the glyph is coloured once per table and its rows copied.
void paintGlyph(const BoxPixels& box, CachedGlyph& glyph, const CoverageColors& colors) {
    const int gw = glyph.width();
    const int w = std::min(gw, box.width);
    const int h = std::min(glyph.height(), box.height);
    if (w <= 0 || h <= 0) return;
    FontSystem& fonts = FontSystem::instance();
    if (glyph.paintedWith != colors.stamp && fonts.keepGlyphs) {
        const size_t bytes = glyph.coverage.size() * 4;
        // Past the cache's bound the glyph is coloured in place instead.
        if (!glyph.painted.empty() || fonts.glyphBytes + bytes <= MAX_CACHE_BYTES) {
            if (glyph.painted.empty()) fonts.glyphBytes += bytes;
            glyph.painted.resize(glyph.coverage.size());
            colorCoverage(reinterpret_cast<unsigned char*>(glyph.painted.data()),
                          glyph.coverage.data(), static_cast<int>(glyph.coverage.size()), colors);
            glyph.paintedWith = colors.stamp;
        }
    }
    if (glyph.paintedWith == colors.stamp) {
        for (int i = 0; i < h; ++i)
            std::memcpy(box.row(i), glyph.painted.data() + size_t(i) * size_t(gw), size_t(w) * 4);
        return;
    }
    for (int i = 0; i < h; ++i)
        colorCoverage(box.row(i), glyph.coverage.data() + size_t(i) * size_t(gw), w, colors);
}

// Writes the colour of each coverage value that paints at (x, y) of the box, leaving the rest.
void plotGlyph(const BoxPixels& box, long long x, long long y, const CachedGlyph& glyph,
               const CoverageColors& colors) {
    const long long w = std::min<long long>(glyph.width(), box.width - x);
    const long long h = std::min<long long>(glyph.height(), box.height - y);
    for (long long i = 0; i < h; ++i) {
        const unsigned char* coverage = glyph.coverage.data() + size_t(i) * size_t(glyph.width());
        unsigned char* dst = box.row(static_cast<int>(y + i)) + 4 * x;
        for (long long j = 0; j < w; ++j)
            if (coverage[j] >= colors.threshold)
                std::memcpy(dst + 4 * j, &colors.color[coverage[j]], 4);
    }
}

// Paints one character: background, then the shadow, then the text over it (written, not
// blended). Without a shadow the box is the glyph's own area.
void paintChar(const BoxPixels& box, CachedGlyph& glyph, const CoverageColors& text,
               const CoverageColors* shadow, long long shadowX, long long shadowY) {
    if (!shadow) {
        paintGlyph(box, glyph, text);
        return;
    }
    for (int i = 0; i < box.height; ++i) {
        unsigned char* dst = box.row(i);
        for (int j = 0; j < box.width; ++j)
            std::memcpy(dst + 4 * j, &text.color[0], 4);
    }
    plotGlyph(box, std::max(shadowX, 0LL), std::max(shadowY, 0LL), glyph, *shadow);
    plotGlyph(box, std::max(-shadowX, 0LL), std::max(-shadowY, 0LL), glyph, text);
}

// Replaces the image's pixels under box with rgba (top row first), as replaceSubImage does:
// nothing when the box does not lie inside the image.
void blit(zt_Image& image, const zt_TextBox& box, const unsigned char* rgba) {
    if (box.x < 0 || box.y < 0 || long(box.x) + box.width > image.getWidth() ||
        long(box.y) + box.height > image.getHeight())
        return;
    unsigned char* pixels = image.getBufPointer();
    if (pixels && rgba)
        for (int i = 0; i < box.height; ++i) {
            const long row = image.getHeight() - 1 - (box.y + i);
            std::memcpy(pixels + 4 * (box.x + row * long(image.getBufWidth())),
                        rgba + size_t(i) * size_t(box.width) * 4, size_t(box.width) * 4);
        }
    image.setUpdate(true);
}

bool fitsInside(long long x, long long y, long long w, long long h, long long width,
                long long height) {
    return x >= 0 && y >= 0 && x + w <= width && y + h <= height;
}

// Ends a layout: its glyphs go unless the cache keeps them, and so does a glyph set it left
// empty.
bool endLayout(FontSystem& fonts, const SizeKey& key, bool result) {
    if (!fonts.keepGlyphs) {
        fonts.clearGlyphs();
    } else {
        const auto set = fonts.glyphs.find(key);
        if (set != fonts.glyphs.end() && set->second.glyphOfCode.empty()) fonts.glyphs.erase(set);
    }
    return result;
}

} // namespace

struct zt_TextImage::FaceHolder {
    FT_Face face = nullptr;
};

// The colours of coverage for the text and the shadow, made again only when a colour or the
// smooth mode changed since the last layout.
struct zt_TextImage::ColorTables {
    float textRgba[4] = {-1, -1, -1, -1};
    float shadowRgba[4] = {-1, -1, -1, -1};
    float backgroundRgba[4] = {-1, -1, -1, -1};
    bool smooth = true;
    CoverageColors text{};
    CoverageColors shadow{};

    void update(const zt_Color& textColor, const zt_Color& shadowColor,
                const zt_Color& backgroundColor, bool smoothMode) {
        float t[4], s[4], b[4];
        componentsOf(textColor, t);
        componentsOf(shadowColor, s);
        componentsOf(backgroundColor, b);
        if (smoothMode == smooth && std::equal(t, t + 4, textRgba) &&
            std::equal(s, s + 4, shadowRgba) && std::equal(b, b + 4, backgroundRgba))
            return;
        std::copy(t, t + 4, textRgba);
        std::copy(s, s + 4, shadowRgba);
        std::copy(b, b + 4, backgroundRgba);
        smooth = smoothMode;
        // Smooth mode off has two levels: coverage below 129 is the background.
        text.threshold = shadow.threshold = smooth ? 1 : 129;
        for (int u = 0; u < 256; ++u) {
            const int level = smooth ? u : (u < 129 ? 0 : 255);
            text.color[size_t(u)] = blendedColor(t, b, level);
            shadow.color[size_t(u)] = blendedColor(s, b, level);
        }
        text.stamp = newColorStamp();
        shadow.stamp = newColorStamp();
    }
};

zt_TextImage::zt_TextImage() {
    setObjectType(TYPE_TEXTIMAGE);
    textColor.init(1, 1, 1, 1);
    backgroundColor.init(0, 0, 0, 1);
    shadowColor.init(0, 0, 0, 1);
}

zt_TextImage::~zt_TextImage() = default;

bool zt_TextImage::openFont(const std::string& path) {
    const zt_ReportFileScope reportFile(path);
    const std::string resolved = zt_platform::resolveFontPath(zt_platform::nativePath(path));
    FT_Face opened = FontSystem::instance().openFace(resolved);
    if (!opened) {
        face.reset();
        return reportError(CLASS_NAME, "openFont", 1);
    }
    face = std::make_unique<FaceHolder>();
    face->face = opened;
    return true;
}

bool zt_TextImage::hasFont() const {
    return face && face->face;
}

void zt_TextImage::setMargins(int top, int bottom, int left, int right) {
    topMargin = top;
    bottomMargin = bottom;
    leftMargin = left;
    rightMargin = right;
}

void zt_TextImage::setShadowOffset(int x, int y) {
    shadowOffsetX = x;
    shadowOffsetY = y;
}

bool zt_TextImage::setTextColor(const zt_Color& color) {
    textColor = color;
    return true;
}
bool zt_TextImage::setTextColor(double r, double g, double b, double a) {
    return textColor.init(r, g, b, a);
}
bool zt_TextImage::setBackgroundColor(const zt_Color& color) {
    backgroundColor = color;
    return true;
}
bool zt_TextImage::setBackgroundColor(double r, double g, double b, double a) {
    return backgroundColor.init(r, g, b, a);
}
bool zt_TextImage::setShadowColor(const zt_Color& color) {
    shadowColor = color;
    return true;
}
bool zt_TextImage::setShadowColor(double r, double g, double b, double a) {
    return shadowColor.init(r, g, b, a);
}

// ---- layout ---------------------------------------------------------------------------------

// One layout on its way into the image: its lines and their characters as laid out, where they
// go in the image, and the image's size.
struct zt_TextImage::Layout {
    LayoutSettings settings{};
    std::vector<LaidLine> lines;
    std::vector<LaidChar> chars;
    long long widest = -1;
    long long tallest = -1;
    int width = 0;
    int height = 0;
    // One per character, in image pixels: its box, its line and whether it lies inside the
    // image (only those get pixels).
    std::vector<zt_TextBox> boxes;
    std::vector<int> boxLines;
    std::vector<bool> fits;
};

bool zt_TextImage::loadUniStr(const zt_UniStr* newText) {
    if (!hasFont()) return reportError(CLASS_NAME, "loadUniStr", 1);
    const long long pixelsPerEm = static_cast<long long>(pointSize) * resolution / 72;
    if (pointSize <= 0 || resolution <= 0 || pixelsPerEm > ZT_TEXT_MAX_PIXELS_PER_EM)
        return reportError(CLASS_NAME, "loadUniStr", 2);
    FT_Face ftFace = face->face;
    if (FT_Set_Char_Size(ftFace, FT_F26Dot6(pointSize) * 64, FT_F26Dot6(pointSize) * 64,
                         FT_UInt(resolution), FT_UInt(resolution)) != 0)
        return reportError(CLASS_NAME, "loadUniStr", 2);
    if (newText && newText != &text) text.assign(newText);

    FontSystem& fonts = FontSystem::instance();
    if (fonts.glyphBytes > MAX_CACHE_BYTES) fonts.clearGlyphs();
    const SizeKey sizeKey{reinterpret_cast<uintptr_t>(ftFace), boldStrength, pointSize, resolution};
    GlyphSet& glyphSet = fonts.glyphs[sizeKey];

    // Nothing is kept until the whole text is known to fit.
    Layout layout;
    layout.settings = LayoutSettings{ftFace,
                                     pointSize,
                                     resolution,
                                     boldStrength,
                                     charSpacing,
                                     shadowMode,
                                     shadowMode ? std::llabs(shadowOffsetX) : 0,
                                     shadowMode ? std::llabs(shadowOffsetY) : 0};
    // Each code is at most one character or the end of a line.
    const long long budget = getMaxPixels();
    const bool fits =
        static_cast<long long>(text.getCodes().size()) <= budget / PIXELS_PER_LAYOUT_ITEM &&
        layOutLines(layout.settings, glyphSet, text.getCodes(), layout.lines, layout.chars) &&
        placeLines(layout, budget) && placeChars(layout, budget);
    if (!fits) reportError(CLASS_NAME, "loadUniStr", 3);
    const bool laid = fits && takeLayout(layout);
    if (laid) paintChars(layout);
    return endLayout(fonts, sizeKey, laid);
}

bool zt_TextImage::placeLines(Layout& layout, long long budget) const {
    for (const LaidLine& line : layout.lines) {
        layout.widest = std::max(layout.widest, line.width);
        layout.tallest = std::max(layout.tallest, line.height);
    }
    const long long areaWidth = std::max<long long>(layout.widest, minWidth);
    long long y = topMargin;
    for (LaidLine& line : layout.lines) {
        line.x = leftMargin;
        if (alignment == ALIGN_CENTER) line.x += (areaWidth - line.width) / 2;
        if (alignment == ALIGN_RIGHT) line.x += areaWidth - line.width;
        line.y = y;
        y += (line.height == 0 ? emptyLineHeight : line.height) + lineSpacing;
    }
    const bool empty = layout.lines.empty();
    const long long width =
        empty ? 0 : static_cast<long long>(leftMargin) + rightMargin + areaWidth;
    const long long height = empty ? 0 : y - lineSpacing + static_cast<long long>(bottomMargin);
    // Its storage must make a texture of the GL in use, within the budget.
    const long long storageWidth = storageSide(width), storageHeight = storageSide(height);
    const long long maxSide = zt_Image::getMaxTextureSide();
    if (storageWidth > maxSide || storageHeight > maxSide) return false;
    if (width > 0 && height > 0 && storageWidth > budget / storageHeight) return false;
    layout.width = static_cast<int>(std::max(0LL, width));
    layout.height = static_cast<int>(std::max(0LL, height));
    return true;
}

bool zt_TextImage::placeChars(Layout& layout, long long budget) const {
    const size_t count = layout.chars.size();
    layout.boxes.reserve(count);
    layout.boxLines.reserve(count);
    layout.fits.reserve(count);
    // Pixels the characters paint (into the image or into their own images to send).
    long long painted = 0;
    for (size_t n = 0; n < layout.lines.size(); ++n) {
        const LaidLine& line = layout.lines[n];
        for (size_t i = line.first; i < line.last; ++i) {
            const LaidChar& c = layout.chars[i];
            const long long w = c.glyph->width() + layout.settings.shadowX;
            const long long h = c.glyph->height() + layout.settings.shadowY;
            const long long x = c.penX + line.x;
            const long long top = line.ascent - c.glyph->yMax + line.y;
            const bool inside = fitsInside(x, top, w, h, layout.width, layout.height);
            layout.boxes.push_back(
                zt_TextBox{clampInt(x), clampInt(top), clampInt(w), clampInt(h)});
            layout.boxLines.push_back(static_cast<int>(n));
            layout.fits.push_back(inside);
            if (inside) painted += w * h;
        }
    }
    return painted <= budget;
}

bool zt_TextImage::takeLayout(Layout& layout) {
    // A layout of the size the image has keeps its pixels, and the texture made from them: every
    // pixel is painted again and the whole image is marked changed.
    const bool sameSize =
        getBufPointer() && getWidth() == layout.width && getHeight() == layout.height;
    if (!sameSize && !newImage(layout.width, layout.height)) {
        // The old pixels are gone with the failed allocation; so is their layout.
        lineBoxes.clear();
        charBoxes.clear();
        charLines.clear();
        charImages.clear();
        widestLine = tallestLine = -1;
        sentCount = 0;
        return reportError(CLASS_NAME, "loadUniStr", 3);
    }
    lineBoxes.clear();
    for (const LaidLine& line : layout.lines)
        lineBoxes.push_back(zt_TextBox{clampInt(line.x), clampInt(line.y), clampInt(line.width),
                                       clampInt(line.height)});
    const bool empty = layout.lines.empty();
    widestLine = empty ? -1 : clampInt(layout.widest);
    tallestLine = empty ? -1 : clampInt(layout.tallest);
    charBoxes.swap(layout.boxes);
    charLines.swap(layout.boxLines);
    charImages.clear();
    fillBackground();
    return true;
}

void zt_TextImage::paintChars(const Layout& layout) {
    if (!colorTables) colorTables = std::make_unique<ColorTables>();
    colorTables->update(textColor, shadowColor, backgroundColor, smooth);
    const CoverageColors& textColors = colorTables->text;
    const CoverageColors* shadow = shadowMode ? &colorTables->shadow : nullptr;
    unsigned char* pixels = getBufPointer();
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(getBufWidth()) * 4;
    size_t index = 0;
    for (const LaidLine& line : layout.lines)
        for (size_t i = line.first; i < line.last; ++i, ++index) {
            const zt_TextBox& box = charBoxes[index];
            CachedGlyph& glyph = *layout.chars[i].glyph;
            const bool inside = layout.fits[index];
            if (sendMode == SEND_ALL) {
                // Painted straight into the image, as copying a painted character image there.
                if (inside && pixels)
                    paintChar(BoxPixels{pixels + std::ptrdiff_t(box.x) * 4 +
                                            std::ptrdiff_t(layout.height - 1 - box.y) * rowBytes,
                                        -rowBytes, box.width, box.height},
                              glyph, textColors, shadow, shadowOffsetX, shadowOffsetY);
                continue;
            }
            CharImage image;
            image.width = box.width;
            image.height = box.height;
            if (inside) {
                image.rgba.resize(size_t(box.width) * size_t(box.height) * 4);
                paintChar(BoxPixels{image.rgba.data(), std::ptrdiff_t(box.width) * 4, box.width,
                                    box.height},
                          glyph, textColors, shadow, shadowOffsetX, shadowOffsetY);
            }
            charImages.push_back(std::move(image));
        }
    sentCount = sendMode == SEND_ALL ? getCharCount() : 0;
    setUpdate(true);
}

bool zt_TextImage::loadStrFile(const std::string& path, int code) {
    const zt_ReportFileScope reportFile(path);
    zt_UniStr read;
    if (!read.readFile(path, code)) return reportError(CLASS_NAME, "loadStrFile", 1);
    return loadUniStr(&read);
}

void zt_TextImage::fillBackground() {
    const auto channel = [](float c) { return clampByte(static_cast<long>(c * 256.0f)); };
    fillColor(channel(backgroundColor.getR()), channel(backgroundColor.getG()),
              channel(backgroundColor.getB()), channel(backgroundColor.getA()));
}

// ---- queries --------------------------------------------------------------------------------

int zt_TextImage::getLineCharCount(int line) const {
    if (line < 0 || line >= getLineCount()) return 0;
    return static_cast<int>(std::count(charLines.begin(), charLines.end(), line));
}

zt_TextBox zt_TextImage::getLineBox(int line) const {
    if (line < 0 || line >= getLineCount()) return zt_TextBox{};
    return lineBoxes[size_t(line)];
}

zt_TextBox zt_TextImage::getCharBox(int index) const {
    if (index < 0 || index >= getCharCount()) return zt_TextBox{};
    return charBoxes[size_t(index)];
}

int zt_TextImage::getCharLine(int index) const {
    if (index < 0 || index >= getCharCount()) return -1;
    return charLines[size_t(index)];
}

// ---- sending --------------------------------------------------------------------------------

void zt_TextImage::copyCharImage(int index) {
    const CharImage& image = charImages[size_t(index)];
    if (image.rgba.empty()) return;
    blit(*this, charBoxes[size_t(index)], image.rgba.data());
}

bool zt_TextImage::sendNext() {
    const int count = getCharCount();
    if (sentCount >= count || static_cast<int>(charImages.size()) != count) return false;
    switch (sendMode) {
    case SEND_CHAR:
        copyCharImage(sentCount++);
        return true;
    case SEND_LINE: {
        const int line = charLines[size_t(sentCount)];
        while (sentCount < count && charLines[size_t(sentCount)] == line)
            copyCharImage(sentCount++);
        return true;
    }
    case SEND_ALL:
        return sendAll();
    default:
        return false;
    }
}

bool zt_TextImage::sendAll() {
    const int count = getCharCount();
    if (sentCount >= count || static_cast<int>(charImages.size()) != count) return false;
    while (sentCount < count)
        copyCharImage(sentCount++);
    return true;
}

bool zt_TextImage::restartSend() {
    if (sentCount == 0) return false;
    fillBackground();
    sentCount = 0;
    if (charImages.empty()) return loadUniStr(nullptr);
    return true;
}

// ---- glyph cache ----------------------------------------------------------------------------

void zt_TextImage::setGlyphCacheMode(bool on) {
    FontSystem::instance().keepGlyphs = on;
}

bool zt_TextImage::getGlyphCacheMode() {
    return FontSystem::instance().keepGlyphs;
}

int zt_TextImage::getGlyphCacheSize() {
    return FontSystem::instance().glyphCount();
}
