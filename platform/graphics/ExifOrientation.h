#pragma once
// Reads facts from the EXIF block of a JPEG file, looking only at the segments before the image
// data: the orientation (1 to 8; 0 when the file has none or the block is malformed) and the
// original date and time ("YYYY:MM:DD HH:MM:SS" of the Exif sub-block; nothing when absent).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

int readExifOrientation(const uint8_t* jpeg, size_t size);
std::optional<std::string> readExifDateTimeOriginal(const uint8_t* jpeg, size_t size);

}  // namespace plat
