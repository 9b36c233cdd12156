#include "PngFixtures.h"

namespace zt_image_test {

bool writeRgbaPng(const std::string& path, int width, int height,
                  const std::function<Rgba(int x, int y)>& pixel) {
    return zt_fixture::writePng(path, zt_fixture::rgbaPicture(width, height, pixel));
}

} // namespace zt_image_test
