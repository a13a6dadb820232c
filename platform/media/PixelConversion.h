#pragma once
// Camera pixel formats to 32-bit BGRA (opaque), converted by ffmpeg's libraries: packed YUYV
// 4:2:2 and MJPEG frames, scaled on the way when an output size (outWidth x outHeight) is given.
// Input whose size does not match is refused before anything is written.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plat::media {

// Null when `yuyv` is not width x height x 2 bytes or the width is odd.
std::optional<std::vector<uint8_t>> yuyvToBGRA(const uint8_t* yuyv, size_t size, int width, int height,
                                               int outWidth = 0, int outHeight = 0);
// Null when the data is no JPEG of that size.
std::optional<std::vector<uint8_t>> mjpegToBGRA(const Data& jpeg, int width, int height, int outWidth = 0,
                                                int outHeight = 0);

}  // namespace plat::media
