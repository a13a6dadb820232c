#pragma once
// Pictures for the photo tests: vertical bands of flat colours, and a picture's pixel by point.

#include "platform/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace photos_test {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Opaque bands from left to right, each `widths[i]` pixels wide, of `colors[i]`.
inline plat::Image bands(const std::vector<int>& widths, const std::vector<uint32_t>& colors, int height,
                         double scale = 1.0) {
    int width = 0;
    for (int w : widths) {
        width += w;
    }
    plat::Image image(width, height, scale);
    uint32_t* pixels = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        int x = 0;
        for (size_t band = 0; band < widths.size(); ++band) {
            for (int i = 0; i < widths[band]; ++i, ++x) {
                pixels[size_t(y) * size_t(width) + size_t(x)] = colors[band];
            }
        }
    }
    return image;
}

// Every channel within one step.
inline bool closeTo(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 1 || d < -1) {
            return false;
        }
    }
    return true;
}

}  // namespace photos_test
