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
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

constexpr const char* CLASS_NAME = "zt_TextImage";

// Emboldening can grow an outline far beyond its em size; no rendered glyph side exceeds this.
constexpr long MAX_GLYPH_SIDE = 2 * ZT_TEXT_MAX_PIXELS_PER_EM;
// Bytes of new glyph bitmaps and kept character images one layout may create, and the size at
// which a glyph cache kept across layouts is started afresh.
constexpr size_t MAX_LAYOUT_BYTES = size_t(256) << 20;
constexpr size_t MAX_CACHE_BYTES = size_t(256) << 20;

struct CachedGlyph {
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

// What a cached glyph costs beside its coverage, counted towards the cache's size so that glyphs
// without ink cannot pile up unbounded.
constexpr size_t GLYPH_ENTRY_BYTES = sizeof(CachedGlyph) + 4 * sizeof(void*);

// Cached glyphs are told apart by (glyph index, code, face, bold strength, size, resolution).
// They are kept in one set per (face, bold strength, size, resolution), which a layout looks
// up once, and within it by code alone: the glyph index is the face's mapping of the code, so
// a cached glyph needs no character map lookup.
using SizeKey = std::tuple<uintptr_t, int, int, int>;
using GlyphSet = std::unordered_map<int32_t, CachedGlyph>;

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
            FT_Done_Face(entry.second);
        if (library) FT_Done_FreeType(library);
    }

    FT_Face openFace(const std::string& path) {
        const auto found = faces.find(path);
        if (found != faces.end()) return found->second;
        if (!library) return nullptr;
        FT_Face opened = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &opened) != 0) return nullptr;
        faces.emplace(path, opened);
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
            count += set.second.size();
        return static_cast<int>(count);
    }

private:
    FontSystem() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }

    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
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

// Finds or rasterises one glyph into the layout's glyph set. FAILED (reported) drops the
// character; TOO_LARGE means the layout's glyph bitmaps outgrew their budget.
GlyphResult loadGlyph(const LayoutSettings& s, GlyphSet& set, int32_t code, size_t& layoutBytes,
                      CachedGlyph*& result) {
    const auto found = set.find(code);
    if (found != set.end()) {
        result = &found->second;
        return GlyphResult::LOADED;
    }

    const unsigned glyphIndex =
        code == 0 ? 0u : FT_Get_Char_Index(s.face, static_cast<FT_ULong>(uint32_t(code)));
    if (FT_Load_Glyph(s.face, glyphIndex, FT_LOAD_NO_BITMAP) != 0) {
        reportError(CLASS_NAME, "LayoutGlyphs", 1);
        return GlyphResult::FAILED;
    }
    FT_GlyphSlot slot = s.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        reportError(CLASS_NAME, "LayoutGlyohs", 2);
        return GlyphResult::FAILED;
    }
    if (s.bold != 1 && FT_Outline_Embolden(&slot->outline, s.bold) != 0) {
        reportError(CLASS_NAME, "LayoutGlyohs", 3);
        return GlyphResult::FAILED;
    }
    // Refused before rendering: an outline that would need a huge bitmap.
    FT_BBox outlineBox;
    FT_Outline_Get_CBox(&slot->outline, &outlineBox);
    if ((outlineBox.xMax - outlineBox.xMin) / 64 > MAX_GLYPH_SIDE ||
        (outlineBox.yMax - outlineBox.yMin) / 64 > MAX_GLYPH_SIDE ||
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        reportError(CLASS_NAME, "LayoutGlyohs", 4);
        return GlyphResult::FAILED;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) {
        reportError(CLASS_NAME, "LayoutGlyohs", 4);
        return GlyphResult::FAILED;
    }
    FT_BBox box;
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
    CachedGlyph cached;
    cached.xMin = static_cast<int>(box.xMin);
    cached.yMin = static_cast<int>(box.yMin);
    cached.xMax = static_cast<int>(std::max(box.xMin, box.xMax));
    cached.yMax = static_cast<int>(std::max(box.yMin, box.yMax));
    if (cached.width() > MAX_GLYPH_SIDE || cached.height() > MAX_GLYPH_SIDE) {
        FT_Done_Glyph(glyph);
        reportError(CLASS_NAME, "LayoutGlyohs", 4);
        return GlyphResult::FAILED;
    }
    const size_t bytes = size_t(cached.width()) * size_t(cached.height());
    if (layoutBytes + bytes > MAX_LAYOUT_BYTES) {
        FT_Done_Glyph(glyph);
        return GlyphResult::TOO_LARGE;
    }
    if (glyph->format == FT_GLYPH_FORMAT_BITMAP)
        copyCoverage(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap, cached);
    else
        cached.coverage.assign(bytes, 0);
    FT_Done_Glyph(glyph);
    layoutBytes += bytes;
    FontSystem::instance().glyphBytes += bytes + GLYPH_ENTRY_BYTES;
    result = &set.emplace(code, std::move(cached)).first->second;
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
bool layoutGlyphs(const LayoutSettings& s, GlyphSet& set, const int32_t* codes, size_t count,
                  std::vector<LaidChar>& chars, LaidLine& line, size_t& layoutBytes) {
    const int unit = static_cast<int>(s.resolution / 96.0 * s.pointSize);
    long long pen = 0, top = 0, bottom = 0;
    line.first = chars.size();
    for (size_t i = 0; i < count; ++i) {
        const int32_t code = codes[i];
        CachedGlyph* glyph = nullptr;
        const GlyphResult result = loadGlyph(s, set, code, layoutBytes, glyph);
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
    const auto finish = [&fonts, &glyphSet, &sizeKey](bool result) {
        if (!fonts.keepGlyphs)
            fonts.clearGlyphs();
        else if (glyphSet.empty())
            fonts.glyphs.erase(sizeKey);
        return result;
    };

    const long long absShadowX = shadowMode ? std::llabs(shadowOffsetX) : 0;
    const long long absShadowY = shadowMode ? std::llabs(shadowOffsetY) : 0;
    const LayoutSettings settings{ftFace,      pointSize,  resolution, boldStrength,
                                  charSpacing, shadowMode, absShadowX, absShadowY};

    // Lay every line out first; nothing is kept until the whole text is known to fit. Lines
    // end at line feeds, which are dropped; a final line feed starts no line.
    const std::vector<int32_t>& codes = text.getCodes();
    std::vector<LaidLine> lines;
    std::vector<LaidChar> chars;
    chars.reserve(codes.size());
    size_t layoutBytes = 0;
    for (size_t begin = 0; begin < codes.size();) {
        const auto feed = std::find(codes.begin() + std::ptrdiff_t(begin), codes.end(), 10);
        const size_t end = size_t(feed - codes.begin());
        LaidLine line;
        if (!layoutGlyphs(settings, glyphSet, codes.data() + begin, end - begin, chars, line,
                          layoutBytes)) {
            reportError(CLASS_NAME, "loadUniStr", 3);
            return finish(false);
        }
        lines.push_back(line);
        begin = end + 1;
    }

    long long widest = -1, tallest = -1;
    for (const LaidLine& line : lines) {
        widest = std::max(widest, line.width);
        tallest = std::max(tallest, line.height);
    }
    const long long areaWidth = std::max<long long>(widest, minWidth);
    long long y = topMargin;
    for (LaidLine& line : lines) {
        line.x = leftMargin;
        if (alignment == ALIGN_CENTER) line.x += (areaWidth - line.width) / 2;
        if (alignment == ALIGN_RIGHT) line.x += areaWidth - line.width;
        line.y = y;
        y += (line.height == 0 ? emptyLineHeight : line.height) + lineSpacing;
    }
    const long long imageWidth =
        lines.empty() ? 0 : static_cast<long long>(leftMargin) + rightMargin + areaWidth;
    const long long imageHeight =
        lines.empty() ? 0 : y - lineSpacing + static_cast<long long>(bottomMargin);
    if (imageWidth > ZT_TEXT_IMAGE_MAX_SIDE || imageHeight > ZT_TEXT_IMAGE_MAX_SIDE) {
        reportError(CLASS_NAME, "loadUniStr", 3);
        return finish(false);
    }
    const int newWidth = static_cast<int>(std::max(0LL, imageWidth));
    const int newHeight = static_cast<int>(std::max(0LL, imageHeight));

    // Character boxes in image pixels; only characters that fit the image get pixels.
    std::vector<zt_TextBox> boxes;
    std::vector<int> boxLines;
    std::vector<bool> fits;
    boxes.reserve(chars.size());
    boxLines.reserve(chars.size());
    fits.reserve(chars.size());
    size_t keptBytes = 0;
    for (size_t n = 0; n < lines.size(); ++n)
        for (size_t i = lines[n].first; i < lines[n].last; ++i) {
            const LaidChar& c = chars[i];
            const long long w = c.glyph->width() + absShadowX;
            const long long h = c.glyph->height() + absShadowY;
            const long long x = c.penX + lines[n].x;
            const long long top = lines[n].ascent - c.glyph->yMax + lines[n].y;
            const bool inside = fitsInside(x, top, w, h, newWidth, newHeight);
            boxes.push_back(zt_TextBox{clampInt(x), clampInt(top), clampInt(w), clampInt(h)});
            boxLines.push_back(static_cast<int>(n));
            fits.push_back(inside);
            if (inside && sendMode != SEND_ALL) keptBytes += size_t(w) * size_t(h) * 4;
        }
    if (keptBytes > MAX_LAYOUT_BYTES) {
        reportError(CLASS_NAME, "loadUniStr", 3);
        return finish(false);
    }

    // A layout of the size the image has keeps its pixels, and the texture made from them: every
    // pixel is painted again below and the whole image is marked changed.
    const bool sameSize = getBufPointer() && getWidth() == newWidth && getHeight() == newHeight;
    if (!sameSize && !newImage(newWidth, newHeight)) {
        // The old pixels are gone with the failed allocation; so is their layout.
        lineBoxes.clear();
        charBoxes.clear();
        charLines.clear();
        charImages.clear();
        widestLine = tallestLine = -1;
        sentCount = 0;
        reportError(CLASS_NAME, "loadUniStr", 3);
        return finish(false);
    }

    lineBoxes.clear();
    for (const LaidLine& line : lines)
        lineBoxes.push_back(zt_TextBox{clampInt(line.x), clampInt(line.y), clampInt(line.width),
                                       clampInt(line.height)});
    widestLine = lines.empty() ? -1 : clampInt(widest);
    tallestLine = lines.empty() ? -1 : clampInt(tallest);
    charBoxes.swap(boxes);
    charLines.swap(boxLines);
    charImages.clear();
    fillBackground();

    if (!colorTables) colorTables = std::make_unique<ColorTables>();
    colorTables->update(textColor, shadowColor, backgroundColor, smooth);
    const CoverageColors* shadow = shadowMode ? &colorTables->shadow : nullptr;
    unsigned char* pixels = getBufPointer();
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(getBufWidth()) * 4;
    size_t index = 0;
    for (const LaidLine& line : lines)
        for (size_t i = line.first; i < line.last; ++i, ++index) {
            const zt_TextBox& box = charBoxes[index];
            CachedGlyph& glyph = *chars[i].glyph;
            if (sendMode == SEND_ALL) {
                // Painted straight into the image, as copying a painted character image there.
                if (fits[index] && pixels)
                    paintChar(BoxPixels{pixels + std::ptrdiff_t(box.x) * 4 +
                                            std::ptrdiff_t(newHeight - 1 - box.y) * rowBytes,
                                        -rowBytes, box.width, box.height},
                              glyph, colorTables->text, shadow, shadowOffsetX, shadowOffsetY);
                continue;
            }
            CharImage image;
            image.width = box.width;
            image.height = box.height;
            if (fits[index]) {
                image.rgba.resize(size_t(box.width) * size_t(box.height) * 4);
                paintChar(BoxPixels{image.rgba.data(), std::ptrdiff_t(box.width) * 4, box.width,
                                    box.height},
                          glyph, colorTables->text, shadow, shadowOffsetX, shadowOffsetY);
            }
            charImages.push_back(std::move(image));
        }
    sentCount = sendMode == SEND_ALL ? getCharCount() : 0;
    setUpdate(true);
    return finish(true);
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
