// CPU image buffers: creation sizes, rectangle copies clipped on every side, row flips and
// premultiplied alpha.

#include "game3d/core/ImageBuffer.h"
#include "game3d/core/TextureDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

// Exercises creating, freeing, copying, flipping and premultiplying pixel buffers, on images small
// enough to work out every byte by hand. TextureDescription carries its size, format and pixels
// together, and the tests write into its buffer directly before calling PremultiplyAlpha.
// BlitImage and FlipImageRows take raw pointers with explicit sizes instead, so plain vectors
// stand in as images there.
TEST(ImageBuffer, CreateSizesPixelsByChannelsAndFillsThemWhite) {
    struct Row {
        int channels;
        int bytesPerPixel;
    };
    // Channel counts outside 1 to 4 are stored in m_nFormat as given but get four bytes a pixel,
    // so 0 and 5 both expect 32 bits a pixel.
    for (const Row row : {Row{0, 4}, Row{1, 1}, Row{2, 2}, Row{3, 3}, Row{4, 4}, Row{5, 4}}) {
        SCOPED_TRACE(row.channels);
        TextureDescription description;
        ASSERT_TRUE(description.Create(8, 8, 1));
        ASSERT_TRUE(description.Create(3, 2, row.channels));  // frees the first buffer
        EXPECT_EQ(description.m_nFormat, uint32_t(row.channels));
        EXPECT_EQ(description.m_nBitsPerChannel, 8);
        EXPECT_EQ(description.m_nBitsPerPixel, 8 * row.bytesPerPixel);
        EXPECT_EQ(description.m_nMipLevels, 1);
        EXPECT_TRUE(description.m_bOwnsPixels);
        // The copy spans the whole expected buffer, 3 x 2 x 3 = 18 bytes for three channels, so a
        // smaller allocation would be read past its end.
        const std::vector<uint8_t> bytes(description.m_pPixels, description.m_pPixels + 3 * 2 * row.bytesPerPixel);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; }));
    }
    TextureDescription description;
    description.Create(2, 2, 4);
    description.Free();
    EXPECT_EQ(description.m_pPixels, nullptr);
    EXPECT_EQ(description.m_nWidth, 0);
    EXPECT_EQ(description.m_nFormat, 0u);
}

// A 4 x 3 source of one byte a pixel, 10 x row + column + 1, copied into a cleared 3 x 3.
TEST(ImageBuffer, BlitImageClipsToBothImages) {
    struct Row {
        const char* what;
        int dx, dy, x0, y0, x1, y1;
        std::vector<int> expected;  // the destination, rows top first
    };
    // A pixel keeps its offset from the rectangle's start even when that start is clipped. With
    // the destination at (-1, -1), source pixel (1, 1) lands at (0, 0), so the result begins with
    // 10 + 1 + 1 = 12. With the source start at (-1, -2), source pixel (0, 0) is one column and
    // two rows into the rectangle and lands at (1, 2).
    const std::vector<Row> rows = {
        {"inside both", 1, 1, 0, 0, 2, 2, {0, 0, 0, 0, 1, 2, 0, 11, 12}},
        {"negative destination skips source columns and rows", -1, -1, 0, 0, 4, 3, {12, 13, 14, 22, 23, 24, 0, 0, 0}},
        {"negative source start moves the destination", 0, 0, -1, -2, 2, 3, {0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {"cut at the destination's right and bottom", 2, 1, 0, 0, 4, 3, {0, 0, 0, 0, 0, 1, 0, 0, 11}},
        {"cut at the source's right and bottom", 0, 0, 2, 1, 9, 9, {13, 14, 0, 23, 24, 0, 0, 0, 0}},
        {"destination start at the right edge", 3, 0, 0, 0, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"destination start at the bottom edge", 0, 3, 0, 0, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"source start at the source's right edge", 0, 0, 4, 0, 6, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"source start at the source's bottom edge", 0, 0, 0, 3, 4, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty rectangle", 0, 0, 2, 2, 2, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"far outside", -2000000000, 0, 0, 0, 4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // No source byte is 0, so a 0 in a result marks a pixel the copy left alone.
    std::vector<uint8_t> source;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            source.push_back(uint8_t(10 * y + x + 1));
        }
    }
    for (const Row& row : rows) {
        std::vector<uint8_t> destination(9, 0);
        BlitImage(destination.data(), 3, 3, row.dx, row.dy, source.data(), 4, 3, row.x0, row.y0, row.x1, row.y1, 1);
        EXPECT_EQ(std::vector<int>(destination.begin(), destination.end()), row.expected) << row.what;
    }
}

TEST(ImageBuffer, FlipImageRowsTurnsOddAndEvenHeightsUpsideDown) {
    // Height 1 has nothing to swap, 3 leaves its middle row in place, and 4 moves every row.
    for (int height : {1, 3, 4}) {
        SCOPED_TRACE(height);
        std::vector<uint8_t> pixels;
        for (int y = 0; y < height; ++y) {
            pixels.insert(pixels.end(), 2 * 3, uint8_t(y + 1));  // 2 pixels of 3 bytes
        }
        FlipImageRows(pixels.data(), 2, height, 3);
        for (int y = 0; y < height; ++y) {
            // A row is 6 bytes, and its first and last are checked to catch a swap that covers
            // only part of it. Row y must now hold what row height - 1 - y held: for height 3, row
            // 0 reads 3.
            EXPECT_EQ(pixels[size_t(y) * 6], height - y) << "row " << y;
            EXPECT_EQ(pixels[size_t(y) * 6 + 5], height - y) << "row " << y;
        }
    }
}

TEST(ImageBuffer, PremultiplyAlphaScalesOnlyTranslucentRgbaPixels) {
    TextureDescription description;
    description.Create(3, 1, 4);
    // The three pixels are translucent, opaque and fully transparent. In the first, 200 x 128 /
    // 255 is about 100.4 and is stored as 100; alpha itself stays 128. The returned 2 counts the
    // first and third pixels, not the opaque one.
    const uint8_t pixels[] = {200, 100, 50, 128, 200, 100, 50, 255, 90, 80, 70, 0};
    std::copy(std::begin(pixels), std::end(pixels), description.m_pPixels);
    EXPECT_EQ(PremultiplyAlpha(description), 2);
    EXPECT_EQ(std::vector<uint8_t>(description.m_pPixels, description.m_pPixels + 12),
              (std::vector<uint8_t>{100, 50, 25, 128, 200, 100, 50, 255, 0, 0, 0, 0}));

    // Three-channel pixels have no alpha to scale by, so the count is 0.
    TextureDescription rgb;
    rgb.Create(1, 1, 3);
    EXPECT_EQ(PremultiplyAlpha(rgb), 0);
}

}  // namespace
}  // namespace Hollo3D
