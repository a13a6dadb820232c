#pragma once
// The image the nine-slice tests cut: 90x30 pixels of nine 30x10 cells, each in a colour of its
// own with a one-pixel border in half that colour, written as PNG with the platform encoder. The
// turned copy (30x90) is the same image stored 90 degrees clockwise, as packed sheets keep frames.

#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace lumo2d::extension::testing {

struct CellColour {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

inline constexpr int kNineCellWidth = 90;
inline constexpr int kNineCellHeight = 30;
inline constexpr int kCellWidth = 30;
inline constexpr int kCellHeight = 10;

// Row by row from the top left: top left, top, top right, left, centre, right, bottom left...
inline constexpr std::array<CellColour, 9> kCellFill = {{
    {230, 40, 40},
    {40, 200, 40},
    {40, 60, 230},
    {230, 210, 40},
    {200, 40, 200},
    {40, 200, 210},
    {240, 140, 30},
    {130, 60, 220},
    {150, 150, 150},
}};

// The colour at (x, y) of the upright image, y down from the top row.
inline CellColour nineCellPixel(int x, int y) {
    const int column = x / kCellWidth;
    const int row = y / kCellHeight;
    const int cx = x % kCellWidth;
    const int cy = y % kCellHeight;
    const CellColour fill = kCellFill[size_t(row * 3 + column)];
    if (cx == 0 || cy == 0 || cx == kCellWidth - 1 || cy == kCellHeight - 1) {
        return {uint8_t(fill.r / 2), uint8_t(fill.g / 2), uint8_t(fill.b / 2)};
    }
    return fill;
}

// Writes the image to `path`; turned, it goes 90 degrees clockwise: the top row becomes the right
// column.
inline void writeNineCellPng(const std::filesystem::path& path, bool turned = false) {
    const int width = turned ? kNineCellHeight : kNineCellWidth;
    const int height = turned ? kNineCellWidth : kNineCellHeight;
    plat::Image image(width, height);
    uint32_t* pixels = image.mutablePixels();
    for (int y = 0; y < kNineCellHeight; ++y) {
        for (int x = 0; x < kNineCellWidth; ++x) {
            const CellColour c = nineCellPixel(x, y);
            const int tx = turned ? kNineCellHeight - 1 - y : x;
            const int ty = turned ? x : y;
            pixels[size_t(ty) * size_t(width) + size_t(tx)] = plat::premultipliedPixel(c.r, c.g, c.b, 0xFF);
        }
    }
    const auto png = plat::encodePNG(image);
    ASSERT_TRUE(png.has_value());
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
}

}  // namespace lumo2d::extension::testing
