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

} // namespace zt_image_test
