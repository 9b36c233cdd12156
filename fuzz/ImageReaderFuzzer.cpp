// Feeds each input as a picture file to one of zt_Image's readers, chosen at build time with
// ZT_FUZZ_READER: readPNG, readBMP, readJPG, or readPicture, the full reader of all three. It
// checks the image each leaves behind, within the reader's pixel budget and texture side
// limit. The images get a budget of 1024 x 1024 storage pixels: the readers' own per-pixel
// loops run some ten times slower under coverage instrumentation, and at this budget a picture
// still reads well within the time-out, so that only a read slower than the budgets allow
// becomes a finding. What the default budget costs is measured by bench_ImageBench.

#include "FuzzSupport.h"

#include <zt/image/Image.h>

#include <vector>

namespace {

constexpr long long FUZZ_MAX_PIXELS = 1024 * 1024;

void checkImage(const zt_Image& image) {
    using zt_fuzz::require;
    const int w = image.getWidth();
    const int h = image.getHeight();
    if (w == 0 || h == 0) {
        require(w == 0 && h == 0 && image.getBufPointer() == nullptr, "empty image has no storage");
        return;
    }
    require(w > 0 && h > 0 && w <= ZT_IMAGE_MAX_STORAGE && h <= ZT_IMAGE_MAX_STORAGE,
            "logical size within the storage rule");
    require((long long)image.getBufWidth() * image.getBufHeight() <= image.getMaxPixels(),
            "storage within the pixel budget");
    require(image.getBufWidth() <= zt_Image::getMaxTextureSide() &&
                image.getBufHeight() <= zt_Image::getMaxTextureSide(),
            "storage within the texture side limit");
    require(image.getBufPointer() != nullptr, "sized image has storage");
    require(image.getBufWidth() >= w && image.getBufHeight() >= h, "storage holds the picture");
    // Touch both far corners, so that storage smaller than its stated size shows.
    require(image.getA(0, 0) >= 0 && image.getA(w - 1, h - 1) >= 0, "corners readable");
    const unsigned char* last =
        image.getBufPointer() + (size_t(image.getBufWidth()) * image.getBufHeight() - 1) * 4 + 3;
    require(*last <= 255, "last storage byte readable");
}

// The reader of files (readPicture also has one of bytes in memory, which every target runs).
using FileReader = bool (zt_Image::*)(const std::string&);
const FileReader reader = &zt_Image::ZT_FUZZ_READER;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    zt_fuzz::fixPngChecksums(file);
    const std::string path = zt_fuzz::writeInput("input", file.data(), file.size());
    zt_Image image;
    image.setMaxPixels(FUZZ_MAX_PIXELS);
    const bool read = (image.*reader)(path);
    checkImage(image);
    zt_Image fromMemory;
    fromMemory.setMaxPixels(FUZZ_MAX_PIXELS);
    fromMemory.readPicture(file.data(), file.size());
    checkImage(fromMemory);
    if (!read) return 0;
    zt_fuzz::require(image.getWidth() > 0, "a picture that was read has pixels");
    // A second read into an image that already holds a picture replaces it cleanly.
    zt_Image again(3, 3);
    again.setMaxPixels(FUZZ_MAX_PIXELS);
    (again.*reader)(path);
    checkImage(again);
    return 0;
}
