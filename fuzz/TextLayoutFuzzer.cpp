// Lays out random UTF-16 code units with the installed Japanese font. The first four bytes
// pick the point size, alignment, smoothing, shadow and spacing; the rest are code units.

#include "FuzzSupport.h"

#include <zt/platform/Platform.h>
#include <zt/text/TextImage.h>
#include <zt/text/UniStr.h>

namespace {

zt_TextImage& textImage() {
    static zt_TextImage image;
    return image;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string font = zt_platform::resolveFontPath("C:/WINDOWS/Fonts/Meiryo.ttc");
    if (!textImage().openFont(font)) {
        std::fprintf(stderr, "zt_fuzz: no Japanese font at %s\n", font.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zt_fuzz::require;
    if (size < 4) return 0;
    zt_TextImage& image = textImage();
    image.setResolution(96);
    image.setPointSize(data[0] % 48 + 1);
    image.setAlignment(data[1] % 4);
    image.setSmoothMode((data[1] & 4) != 0);
    image.setShadowMode((data[1] & 8) != 0);
    image.setBoldStrength((data[1] & 16) != 0 ? 64 : 1);
    image.setShadowOffset(int8_t(data[2]) % 8, int8_t(data[2]) / 16);
    image.setCharSpacing(int8_t(data[3]) % 16);
    image.setLineSpacing(int8_t(data[3]) / 16);
    image.setEmptyLineHeight(data[2] % 8);

    zt_UniStr text;
    for (size_t i = 4; i + 1 < size; i += 2)
        text.appendCode(data[i] | data[i + 1] << 8);
    const bool laid = image.loadUniStr(text);
    if (!laid) return 0;
    const int w = image.getWidth();
    const int h = image.getHeight();
    require(w >= 0 && h >= 0 && image.getBufWidth() <= zt_Image::getMaxTextureSide() &&
                image.getBufHeight() <= zt_Image::getMaxTextureSide() &&
                (long long)image.getBufWidth() * image.getBufHeight() <= image.getMaxPixels(),
            "text image within the texture limit and its budget");
    // Negative spacings may legitimately pull lines outside the image or shrink it to nothing.
    if (image.getLineSpacing() < 0 || image.getCharSpacing() < 0 || w == 0) return 0;
    for (int n = 0; n < image.getLineCount(); ++n) {
        const zt_TextBox box = image.getLineBox(n);
        require(box.x >= 0 && box.y >= 0 && box.x + box.width <= w && box.y + box.height <= h,
                "every line lies inside the image");
    }
    return 0;
}
