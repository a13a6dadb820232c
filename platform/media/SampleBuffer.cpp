/*
 * Turns a landscape frame by a quarter or a half. The loops walk the output and work out which
 * source pixel belongs at each place, so every output pixel is written once. Output rows have no
 * padding, while the source is read by its own bytesPerRow.
 */
#include "platform/media/SampleBuffer.h"

#include <cstring>

namespace plat::media {

SampleBuffer turnedTo(const SampleBuffer& landscape, CaptureVideoOrientation orientation) {
    if (orientation == CaptureVideoOrientation::LandscapeRight) {
        return landscape;
    }
    const int w = landscape.width, h = landscape.height;
    bool upright =
        orientation == CaptureVideoOrientation::Portrait || orientation == CaptureVideoOrientation::PortraitUpsideDown;
    SampleBuffer frame;
    // A quarter turn swaps the sides: 640 x 480 becomes 480 x 640.
    frame.width = upright ? h : w;
    frame.height = upright ? w : h;
    frame.bytesPerRow = frame.width * 4;
    frame.presentationTime = landscape.presentationTime;
    frame.bgra.resize(static_cast<size_t>(frame.bytesPerRow) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        uint8_t* row = frame.bgra.data() + static_cast<size_t>(y) * frame.bytesPerRow;
        for (int x = 0; x < frame.width; ++x) {
            // (sx, sy): the camera's own pixel shown at (x, y).
            int sx = x, sy = y;
            switch (orientation) {
                case CaptureVideoOrientation::LandscapeRight:
                    break;
                case CaptureVideoOrientation::LandscapeLeft:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                // A clockwise quarter turn: with w = 4 and h = 3, output (0, 0) reads source (0,
                // 2), the bottom left.
                case CaptureVideoOrientation::Portrait:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                // The opposite quarter turn: with the same sizes, output (0, 0) reads source (3,
                // 0), the top right.
                case CaptureVideoOrientation::PortraitUpsideDown:
                    sx = w - 1 - y;
                    sy = x;
                    break;
            }
            std::memcpy(row + x * 4, landscape.bgra.data() + static_cast<size_t>(sy) * landscape.bytesPerRow + sx * 4,
                        4);
        }
    }
    return frame;
}

}  // namespace plat::media
