#pragma once
// An opaque white texture for atlas tests.

#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

#include <cstdint>
#include <vector>

namespace lumo2d::testing {

// Autoreleased, of the given size in pixels; premultiplied when asked.
inline Texture2D* whiteTexture(int width, int height, bool premultiplied) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), width, height, 8, premultiplied);
    auto* made = new Texture2D();
    made->initWithImage(image, Texture2D::PixelFormat::RGBA8888);
    image->release();
    made->autorelease();
    return made;
}

}  // namespace lumo2d::testing
