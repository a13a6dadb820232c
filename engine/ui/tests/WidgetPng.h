#pragma once
// Writes the widget tests' images as PNG with the platform encoder: one colour, or one colour with
// a frame of another along the edges. A frame with alpha 0 leaves the edges clear. The images of
// a test live in the images folder of a private home.

#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumo2d::ui::testing {

using Rgb = std::array<uint8_t, 3>;

// `frameWidth` pixels along each edge take `frame` at `frameAlpha`; the rest is `fill`, opaque.
inline void writeWidgetPng(const std::string& file, int width, int height, Rgb fill, Rgb frame = {}, int frameWidth = 0,
                           uint8_t frameAlpha = 0xFF) {
    plat::Image image(width, height);
    uint32_t* pixels = image.mutablePixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x < frameWidth || y < frameWidth || x >= width - frameWidth || y >= height - frameWidth;
            const Rgb& c = edge ? frame : fill;
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                plat::premultipliedPixel(c[0], c[1], c[2], edge ? frameAlpha : 0xFF);
        }
    }
    const auto png = plat::encodePNG(image);
    ASSERT_TRUE(png.has_value());
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
}

// The base of a test's set of images: full paths into the images folder of its own home, which
// is made before the paths of a derived set.
class WidgetImageFolder {
    TestHome m_home;

protected:
    std::string path(const std::string& name) const { return (m_home.path() / "images" / name).string(); }
};

}  // namespace lumo2d::ui::testing
