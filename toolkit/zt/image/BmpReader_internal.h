#pragma once
// The BMP readers behind zt_Image::readBMP and readPicture.

#include "PictureFiles_internal.h"

namespace zt_image_internal {

// The classic reader: uncompressed Windows bitmaps (headers of 40, 52, 56, 108 and 124 bytes)
// of 1, 4, 8, 16, 24 and 32 bits, 16 and 32 bits also with bit fields. `image` must be empty;
// it holds the picture only when the read succeeds.
bool readBasicBmp(const PictureFile& file, const ReadBudget& budget, zt_Image& image);

// Also the OS/2 headers (the 12-byte one of OS/2 1.x and Windows 2, and those of 16 to 64
// bytes of OS/2 2.x) and run-length coding of 8 and 4-bit pictures; pixels the runs skip stay
// transparent black. Codings it does not know are reported as unsupported.
bool readFullBmp(const PictureFile& file, const ReadBudget& budget, zt_Image& image);

} // namespace zt_image_internal
