#pragma once
// Writes small 8-bit RGBA PNG pictures for tests that load images from files.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zt_image_test {

using Rgba = std::array<uint8_t, 4>;

// A width x height RGBA PNG whose pixel at (x, y), y from the top, is pixel(x, y).
bool writeRgbaPng(const std::string& path, int width, int height,
                  const std::function<Rgba(int x, int y)>& pixel);

} // namespace zt_image_test
