#pragma once
// Reads the orientation (1 to 8) from the EXIF block of a JPEG file, looking only at the
// segments before the image data. Gives 0 when the file has no EXIF orientation or the block
// is malformed.

#include <cstddef>
#include <cstdint>

namespace plat {

int readExifOrientation(const uint8_t* jpeg, size_t size);

}  // namespace plat
