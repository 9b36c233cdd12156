#pragma once
// Writes small 8-bit RGBA PNG pictures for tests that load images from files (through the
// fixture writer that the asset generator, fuzz seeds and benchmarks share).

#include "FixtureWriter.h"

#include <functional>
#include <string>

namespace zt_image_test {

using zt_fixture::Rgba;

// A width x height RGBA PNG whose pixel at (x, y), y from the top, is pixel(x, y).
bool writeRgbaPng(const std::string& path, int width, int height,
                  const std::function<Rgba(int x, int y)>& pixel);

// A whole, valid black 1-bit grey PNG of width x height pixels, deflated as far as deflate
// goes (about 1030 to 1): 60000 x 60000 pixels take 437 KB, 30000 x 30000 take 109 KB. Made in
// milliseconds by repeating one independently deflated block of rows.
bool writeBlackBitmapPng(const std::string& path, uint32_t width, uint32_t height);

} // namespace zt_image_test
