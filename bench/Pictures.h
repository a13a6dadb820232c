#pragma once
// Pictures for the picture-path benches.

#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"

#include <random>

namespace bench {

// A camera-like picture: smooth gradients with a little noise, encoded at quality 0.7.
inline plat::Data pictureOf(int width, int height) {
    plat::Image image(width, height);
    uint32_t* pixels = image.mutablePixels();
    std::mt19937 noise(3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int n = int(noise() % 16);
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                plat::premultipliedPixel(uint8_t((x * 255 / width + n) & 255), uint8_t((y * 255 / height + n) & 255),
                                         uint8_t((x + y + n) & 255), 255);
        }
    }
    return *plat::encodeJPEG(image, 0.7);
}

}  // namespace bench
