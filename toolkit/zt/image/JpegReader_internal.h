#pragma once
// The JPEG reader behind zt_Image::readJPG and readPicture, on libjpeg.

#include "PictureFiles_internal.h"

namespace zt_image_internal {

// Baseline and progressive JPEGs of 8-bit samples to RGB with A = 255: grey, YCbCr and RGB
// through libjpeg, CMYK and YCCK converted here. `image` must be empty; it holds the picture
// only when the read succeeds.
bool readJpeg(const PictureFile& file, const ReadBudget& budget, zt_Image& image);

} // namespace zt_image_internal
