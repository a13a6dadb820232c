#pragma once
// Pictures for the codec tests, made in memory, and the PPM form in which the libjpeg tools
// take and give them.

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"
#include "tests/support/Bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace testimages {

using support::bytesOf;
using support::textOf;

// Smooth gradients, opaque: what a JPEG keeps well.
inline plat::Image gradient(int width, int height) {
    plat::Image image(width, height);
    uint32_t* p = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int across = x * 255 / std::max(width - 1, 1);
            int down = y * 255 / std::max(height - 1, 1);
            *p++ = plat::premultipliedPixel(uint8_t(across / 2 + down / 4), uint8_t(down),
                                            uint8_t(255 - (across + down) * 100 / 255), 0xFF);
        }
    }
    return image;
}

// Binary PPM (P6) of the image's colours.
inline std::string toPPM(const plat::Image& image) {
    std::string ppm = "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            uint32_t p = image.pixel(x, y);
            ppm += char(p >> 16 & 0xFF);
            ppm += char(p >> 8 & 0xFF);
            ppm += char(p & 0xFF);
        }
    }
    return ppm;
}

struct PPMHeader {
    int width = 0;
    int height = 0;
};

// The size in a binary PPM's header, as djpeg writes it.
inline std::optional<PPMHeader> ppmHeader(const std::string& ppm) {
    PPMHeader header;
    int maxValue = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d", &header.width, &header.height, &maxValue) != 3 || maxValue != 255) {
        return std::nullopt;
    }
    return header;
}

// Largest difference of one colour channel between two images of the same size.
inline int maxChannelDifference(const plat::Image& a, const plat::Image& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            }
        }
    }
    return worst;
}

}  // namespace testimages
