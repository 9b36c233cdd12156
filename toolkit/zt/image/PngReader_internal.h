#pragma once
// The PNG readers behind zt_Image::readPNG and readPicture, on libpng.

#include "PictureFiles_internal.h"

namespace zt_image_internal {

// The classic reader: 8-bit RGB, RGBA, grey and palette, and 1-bit grey, with the palette's
// transparency left out. Once the header is read and fits the budget, `image` is sized to the
// PNG (every pixel 0), so that a later failure leaves it zeroed at the PNG's size; 16-bit data
// and a file that fails earlier leave it as it was.
bool readBasicPng(const PictureFile& file, const ReadBudget& budget, zt_Image& image);

// Every colour type and depth, decoded to 8-bit RGBA: palette and grey below 8 bits expanded,
// 16-bit samples rounded to 8 bits, grey made RGB, a tRNS chunk's transparency as alpha.
// `image` must be empty; it is sized only when the header fits the budget.
bool readFullPng(const PictureFile& file, const ReadBudget& budget, zt_Image& image);

} // namespace zt_image_internal
