#pragma once
// What the picture readers share: the file they read, the budget that sizes what they may
// allocate, the reports they give, and the pixel layout they write.

#include <zt/image/Image.h>

#include <cstdint>
#include <cstdio>

namespace zt_image_internal {

constexpr int RED = 0;
constexpr int GREEN = 1;
constexpr int BLUE = 2;
constexpr int ALPHA = 3;

// A reason to refuse a picture, as the error service gets it with class "zt_Image" and the
// reader's name.
struct PictureProblem {
    int code = 0;
    const char* message = nullptr;
};
constexpr PictureProblem TOO_LARGE{1, "Image Too Large Error."};
constexpr PictureProblem TEXTURE_TOO_LARGE{2, "Texture Too Large Error."};
constexpr PictureProblem TOO_MANY_SCANS{3, "Too Many Scans Error."};
constexpr PictureProblem UNSUPPORTED{4, "Unsupported Format Error."};
constexpr PictureProblem OPEN_FAILED{5, "File Open Error."};

// Files a report of the problem for the reader; false, for the reader to return.
bool report(const char* reader, PictureProblem problem);

// What one read may size a picture to: storage pixels (bufWidth x bufHeight) and the largest
// storage side, with the reader's name for the reports.
struct ReadBudget {
    const char* reader = "";
    long long maxPixels = ZT_IMAGE_DEFAULT_MAX_PIXELS;
    int maxSide = ZT_IMAGE_MAX_STORAGE;

    // Whether a picture of width x height fits; reports code 1 or 2 when it does not.
    bool fits(long long width, long long height) const;
    // Bytes the decoder may use beside the picture's storage: as much again as the budget.
    long long workingBytes() const;
};

// The file being read, with its length in bytes (-1 when the system cannot tell); or, without a
// file, the length bytes at `bytes`, as a picture embedded in another file is held.
struct PictureFile {
    std::FILE* file = nullptr;
    long length = -1;
    const unsigned char* bytes = nullptr;
};

// The first byte of the logical row y (counted from the top) of a sized image.
inline unsigned char* rowPointer(zt_Image& image, int y) {
    return image.getBufPointer() + 4L * long(image.getHeight() - 1 - y) * image.getBufWidth();
}

inline uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace zt_image_internal
