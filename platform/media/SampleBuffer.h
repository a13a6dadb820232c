#pragma once
// One captured frame: 32-bit BGRA rows (premultiplied, opaque here) and its time on plat::Clock.

#include "platform/media/CaptureConnection.h"

#include <cstdint>
#include <vector>

namespace plat::media {

struct SampleBuffer {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    double presentationTime = 0;
    std::vector<uint8_t> bgra;
};

// A camera's own (landscape right) frame as a connection in `orientation` shows it.
SampleBuffer turnedTo(const SampleBuffer& landscape, CaptureVideoOrientation orientation);

}  // namespace plat::media
