#pragma once
// An image rendered from a Unicode string with a TrueType font: lines split at line feeds,
// glyph ink boxes placed at a fixed gap on a common baseline, lines stacked and aligned, every
// pixel a blend of background and text colour by coverage, optionally with a drop shadow.

#include <zt/image/Image.h>
#include <zt/material/Color.h>
#include <zt/text/UniStr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum zt_TextAlign : int {
    ALIGN_LEFT = 0,
    ALIGN_CENTER = 1,
    ALIGN_RIGHT = 2,
};

// How the characters of a layout reach the pixels: all at once, or one character or one line
// per sendNext().
enum zt_TextSendMode : int {
    SEND_ALL = 0,
    SEND_CHAR = 1,
    SEND_LINE = 2,
};

// Glyphs may not be sized beyond this many pixels per em (point size x resolution / 72).
constexpr int ZT_TEXT_MAX_PIXELS_PER_EM = 1024;
// A rectangle in pixels; for a text image y counts from the top row.
struct zt_TextBox {
    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
};

class zt_TextImage : public zt_Image {
public:
    // No font, 48 dpi, 48 pt, white text on opaque black, left aligned, send mode all.
    zt_TextImage();
    zt_TextImage(const zt_TextImage&) = delete;
    zt_TextImage& operator=(const zt_TextImage&) = delete;
    ~zt_TextImage() override;

    // Opens face 0 of the font file, its path in UTF-8 on every system (through the
    // process-wide face cache; missing Windows font paths resolve to an installed Japanese
    // font). On failure the image has no font: false, reported with code 1 and the path as the
    // report's file.
    bool openFont(const std::string& path);
    bool hasFont() const;

    // ---- settings: plain stores, used by the next layout --------------------------------
    // Dots per inch.
    void setResolution(int dpi) { resolution = dpi; }
    int getResolution() const { return resolution; }
    // Points.
    void setPointSize(int points) { pointSize = points; }
    int getPointSize() const { return pointSize; }
    // Outline emboldening in 26.6 units; 1 means none.
    void setBoldStrength(int strength) { boldStrength = strength; }
    int getBoldStrength() const { return boldStrength; }
    // Pixels added between lines.
    void setLineSpacing(int pixels) { lineSpacing = pixels; }
    int getLineSpacing() const { return lineSpacing; }
    // Pixels added after each character.
    void setCharSpacing(int pixels) { charSpacing = pixels; }
    int getCharSpacing() const { return charSpacing; }
    // Pixels an empty line takes.
    void setEmptyLineHeight(int pixels) { emptyLineHeight = pixels; }
    int getEmptyLineHeight() const { return emptyLineHeight; }
    // The text area is at least this many pixels wide.
    void setMinWidth(int pixels) { minWidth = pixels; }
    int getMinWidth() const { return minWidth; }
    // Pixels around the text area.
    void setMargins(int top, int bottom, int left, int right);
    int getTopMargin() const { return topMargin; }
    int getBottomMargin() const { return bottomMargin; }
    int getLeftMargin() const { return leftMargin; }
    int getRightMargin() const { return rightMargin; }
    // On: 256 coverage levels; off: coverage below 129 is background, the rest full colour.
    void setSmoothMode(bool on) { smooth = on; }
    bool getSmoothMode() const { return smooth; }
    // ALIGN_* value.
    void setAlignment(int align) { alignment = align; }
    int getAlignment() const { return alignment; }
    void setShadowMode(bool on) { shadowMode = on; }
    bool getShadowMode() const { return shadowMode; }
    // Shadow displacement from the text in pixels, x to the right, y down.
    void setShadowOffset(int x, int y);
    int getShadowOffsetX() const { return shadowOffsetX; }
    int getShadowOffsetY() const { return shadowOffsetY; }
    // SEND_* value.
    void setSendMode(int mode) { sendMode = mode; }
    int getSendMode() const { return sendMode; }
    // Colours; components in 0..1 (floats pass unchanged), else zt_Color reports and keeps.
    bool setTextColor(const zt_Color& color);
    bool setTextColor(double r, double g, double b, double a);
    const zt_Color& getTextColor() const { return textColor; }
    bool setBackgroundColor(const zt_Color& color);
    bool setBackgroundColor(double r, double g, double b, double a);
    const zt_Color& getBackgroundColor() const { return backgroundColor; }
    bool setShadowColor(const zt_Color& color);
    bool setShadowColor(double r, double g, double b, double a);
    const zt_Color& getShadowColor() const { return shadowColor; }

    // ---- layout ----------------------------------------------------------------------
    // Copies text in when given, then lays the stored text out into a new image (every pixel
    // drawn anew; an image of the same size keeps its storage and texture). A surrogate pair
    // is one character. The image is sized within its pixel budget (getMaxPixels: the
    // process-wide zt_Image::setDefaultMaxPixels, 8192 x 8192 storage pixels to begin with,
    // until setMaxPixels gives the image its own; sprites' text images follow it too), each
    // side of its storage within the GL texture limit (zt_Image::getMaxTextureSide): so one
    // long line fits (300 Japanese letters at 36 pt and 96 dpi are about 11000 pixels wide,
    // 16384 x 64 in storage) as well as a screen of text. A hostile text costs no more than
    // the largest image the budget allows: a layout paints at most as many pixels as the
    // budget (overlapping characters count each time) and takes at most one code per 64 of
    // them (a cell of 8 x 8 pixels, the smallest legible glyph; about a million by default).
    // False, with the image and the last layout unchanged, without a font (code 1), with a
    // point size or resolution the face cannot take (code 2), or when the text exceeds the
    // budget or a side the texture limit (code 3). An empty text gives a 0 x 0 image.
    bool loadUniStr(const zt_UniStr* text = nullptr);
    bool loadUniStr(const zt_UniStr& text) { return loadUniStr(&text); }
    // Reads the file in zt_TextCode `code` (within zt_UniStr's default byte budget) and lays
    // it out; reports (naming the file) and fails when unreadable.
    bool loadStrFile(const std::string& path, int code);
    // The text of the last layout.
    const zt_UniStr& getText() const { return text; }

    // ---- results of the last layout (pixels, y from the image's top) -------------------
    // Largest line width and height; -1 when there was no line.
    int getWidestLine() const { return widestLine; }
    int getTallestLine() const { return tallestLine; }
    int getLineCount() const { return static_cast<int>(lineBoxes.size()); }
    // Characters laid out in line n; 0 outside.
    int getLineCharCount(int line) const;
    int getCharCount() const { return static_cast<int>(charBoxes.size()); }
    // Box of line n; all -1 outside.
    zt_TextBox getLineBox(int line) const;
    // Box of character i and the line it is on; all -1 outside.
    zt_TextBox getCharBox(int index) const;
    int getCharLine(int index) const;

    // ---- sending (modes SEND_CHAR and SEND_LINE leave the image blank after a layout) -
    // Copies the next character (SEND_CHAR), the rest of its line (SEND_LINE) or all the rest
    // (SEND_ALL); false when everything was sent or the mode is unknown.
    bool sendNext();
    // Copies every character not yet sent; false when none was left.
    bool sendAll();
    // Blanks the image to send again; false when nothing had been sent.
    bool restartSend();
    // Characters copied into the image so far.
    int getSentCount() const { return sentCount; }

    // ---- the process-wide glyph cache ------------------------------------------------
    // On: rasterised glyphs are kept across layouts; off (the default): dropped after each.
    static void setGlyphCacheMode(bool on);
    static bool getGlyphCacheMode();
    // Number of glyphs in the cache now.
    static int getGlyphCacheSize();

private:
    struct FaceHolder;
    struct ColorTables;
    // A character's pixels, RGBA, top row first; no pixels when it can never fit the image.
    struct CharImage {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba;
    };

    // The steps of a layout: place the lines and size the image, place the characters in it,
    // make it the image's layout, paint the characters.
    struct Layout;
    bool placeLines(Layout& layout, long long budget) const;
    bool placeChars(Layout& layout, long long budget) const;
    bool takeLayout(Layout& layout);
    void paintChars(const Layout& layout);
    void copyCharImage(int index);
    void fillBackground();

    std::unique_ptr<FaceHolder> face;
    std::unique_ptr<ColorTables> colorTables;
    int resolution = 48;
    int pointSize = 48;
    int boldStrength = 1;
    int lineSpacing = 0;
    int charSpacing = 0;
    int emptyLineHeight = 0;
    int tallestLine = 0;
    int widestLine = 0;
    std::vector<zt_TextBox> lineBoxes;
    std::vector<zt_TextBox> charBoxes;
    std::vector<int> charLines;
    int minWidth = 0;
    int topMargin = 0;
    int bottomMargin = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    bool smooth = true;
    zt_Color textColor;
    zt_Color backgroundColor;
    zt_Color shadowColor;
    int alignment = ALIGN_LEFT;
    std::vector<CharImage> charImages;
    int sendMode = SEND_ALL;
    int sentCount = 0;
    bool shadowMode = false;
    int shadowOffsetX = 0;
    int shadowOffsetY = 0;
    zt_UniStr text;
};
