// Images hold premultiplied ARGB32 pixels and share them between copies until one is written.

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageOrientation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::Image;

// Covers each pairing of the two channel orders with the three alpha modes on one buffer. Straight
// colours are multiplied by alpha, premultiplied ones are taken as they stand, and ignored alpha
// becomes 0xFF with the colours untouched.
TEST(Image, ConvertsCallerBuffersToPremultipliedArgb) {
    // Two rows of two pixels with a 4-byte gap after each row.
    const uint8_t rgba[] = {
        255, 0,  0,  255, 0,   255, 0,  128, 0, 0, 0, 0,  //
        10,  20, 30, 0,   200, 100, 50, 51,  0, 0, 0, 0,  //
    };
    struct Case {
        Image::PixelFormat format;
        Image::AlphaMode alpha;
        uint32_t expected[4];
    };
    // Expected pixels run row by row. The last one, 200,100,50 with alpha 51, shows the sum: 51 is
    // a fifth of 255, so straight RGBA gives 40,20,10, which is 0x3328140A, and BGRA swaps red and
    // blue. The third has alpha 0: straight input turns to plain zero, while premultiplied input
    // keeps its colour bytes.
    const Case cases[] = {
        {Image::PixelFormat::RGBA, Image::AlphaMode::Straight, {0xFFFF0000, 0x80008000, 0x00000000, 0x3328140A}},
        {Image::PixelFormat::BGRA, Image::AlphaMode::Straight, {0xFF0000FF, 0x80008000, 0x00000000, 0x330A1428}},
        {Image::PixelFormat::RGBA, Image::AlphaMode::Premultiplied, {0xFFFF0000, 0x8000FF00, 0x000A141E, 0x33C86432}},
        {Image::PixelFormat::BGRA, Image::AlphaMode::Premultiplied, {0xFF0000FF, 0x8000FF00, 0x001E140A, 0x333264C8}},
        {Image::PixelFormat::RGBA, Image::AlphaMode::Ignored, {0xFFFF0000, 0xFF00FF00, 0xFF0A141E, 0xFFC86432}},
        {Image::PixelFormat::BGRA, Image::AlphaMode::Ignored, {0xFF0000FF, 0xFF00FF00, 0xFF1E140A, 0xFF3264C8}},
    };
    for (const auto& c : cases) {
        // The source stride is 12 bytes, 8 of pixels and 4 of gap. The image packs its rows to 8,
        // so reading the second row correctly proves the gap was skipped.
        Image image = Image::fromPixels(2, 2, rgba, 12, c.format, c.alpha, 2.0);
        ASSERT_EQ(image.width(), 2);
        EXPECT_EQ(image.bytesPerRow(), 8u);
        EXPECT_EQ(image.scale(), 2.0);
        EXPECT_EQ(image.pixel(0, 0), c.expected[0]);
        EXPECT_EQ(image.pixel(1, 0), c.expected[1]);
        EXPECT_EQ(image.pixel(0, 1), c.expected[2]);
        EXPECT_EQ(image.pixel(1, 1), c.expected[3]);
    }
}

TEST(Image, WideRowsConvertAsEachPixelDoes) {
    // Rows long enough for whole runs of pixels and a tail (premultiplied, and with alpha ignored):
    // translucent rows with every alpha,
    // fully opaque rows, and rows opaque but for their last pixel.
    constexpr int kWidth = 37;
    // Rows 0 to 2 and 7 to 8 keep the mixed alphas, rows 3 and 4 are opaque throughout, and rows 5
    // and 6 are opaque up to the last pixel.
    constexpr int kHeight = 9;
    // The 8 spare bytes make a stride of 156 against 148 bytes of pixels, so code that took the
    // two for equal would drift from the second row on.
    constexpr size_t kRow = kWidth * 4 + 8;
    std::vector<uint8_t> bytes(kRow * kHeight);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(i * 151 + i / 7);
    }
    for (int y = 3; y < 7; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bytes[size_t(y) * kRow + size_t(x) * 4 + 3] = 0xFF;
        }
    }
    for (int y = 5; y < 7; ++y) {
        // With an odd width the last pixel falls outside runs of 2, 4, 8 or 16, so a test for
        // opacity that looked at whole runs alone would miss this alpha.
        bytes[size_t(y) * kRow + (kWidth - 1) * 4 + 3] = 0x7F;
    }
    for (auto format : {Image::PixelFormat::RGBA, Image::PixelFormat::BGRA}) {
        Image image = Image::fromPixels(kWidth, kHeight, bytes.data(), kRow, format, Image::AlphaMode::Straight);
        // Index of the red byte within a pixel. Blue is then at 2 - r, while green stays at 1 and
        // alpha at 3 in both orders.
        const int r = format == Image::PixelFormat::RGBA ? 0 : 2;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = &bytes[size_t(y) * kRow + size_t(x) * 4];
                ASSERT_EQ(image.pixel(x, y), plat::premultipliedPixel(p[r], p[1], p[2 - r], p[3]))
                    << "pixel " << x << "," << y << (r == 0 ? " RGBA" : " BGRA");
            }
        }
        Image opaque = Image::fromPixels(kWidth, kHeight, bytes.data(), kRow, format, Image::AlphaMode::Ignored);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = &bytes[size_t(y) * kRow + size_t(x) * 4];
                ASSERT_EQ(opaque.pixel(x, y), plat::premultipliedPixel(p[r], p[1], p[2 - r], 0xFF))
                    << "opaque pixel " << x << "," << y << (r == 0 ? " RGBA" : " BGRA");
            }
        }
    }
}

TEST(Image, CopiesSharePixelsUntilOneIsWritten) {
    Image original(4, 3);
    EXPECT_EQ(original.pixel(3, 2), 0u) << "a new image is transparent";
    Image copy = original;
    EXPECT_EQ(copy.pixels(), original.pixels());

    // Asking for writable pixels is what parts the copy from the original, so the write must not
    // show through the other image.
    copy.mutablePixels()[0] = 0xFF112233;
    copy.setOrientation(plat::ImageOrientation::Right);
    EXPECT_NE(copy.pixels(), original.pixels());
    EXPECT_EQ(original.pixel(0, 0), 0u);
    EXPECT_EQ(original.orientation(), plat::ImageOrientation::Up);
    EXPECT_EQ(copy.pixel(0, 0), 0xFF112233u);

    // Taken after the first write, when the copy already has pixels of its own. A second write
    // must keep this address rather than copy again.
    const uint32_t* own = copy.pixels();
    copy.mutablePixels()[1] = 1;
    EXPECT_EQ(copy.pixels(), own) << "an image that shares with no one writes in place";
}

TEST(Image, EmptySizes) {
    // One side that is zero or negative is enough to make an image empty, and its pixel pointer is
    // then null.
    for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}, {-3, 4}}) {
        Image image(w, h);
        EXPECT_TRUE(image.isEmpty());
        EXPECT_EQ(image.pixels(), nullptr);
    }
}

TEST(ImageOrientation, ExifValuesMapBothWays) {
    using O = plat::ImageOrientation;
    // Indexed by the EXIF value less one, so 6 finds Right at index 5.
    const O expected[] = {O::Up,           O::UpMirrored, O::Down,          O::DownMirrored,
                          O::LeftMirrored, O::Right,      O::RightMirrored, O::Left};
    for (int exif = 1; exif <= 8; ++exif) {
        EXPECT_EQ(plat::orientationFromExif(exif), expected[exif - 1]) << exif;
        EXPECT_EQ(plat::exifOrientation(expected[exif - 1]), exif);
    }
    // Values outside 1 to 8 fall back to Up.
    EXPECT_EQ(plat::orientationFromExif(0), O::Up);
    EXPECT_EQ(plat::orientationFromExif(9), O::Up);
}

// Points are pixels over the scale, turned with the image for the quarter-turn orientations.
TEST(Image, SizeInPointsFollowsScaleAndOrientation) {
    using O = plat::ImageOrientation;
    struct Case {
        O orientation;
        double scale;
        plat::Size points;
    };
    // Right at scale 2 shows both steps: 40x30 pixels become 20x15 points, and the quarter turn
    // swaps them to 15x20. Up, Down and their mirrored forms keep width and height in place.
    const Case cases[] = {
        {O::Up, 1, {40, 30}},
        {O::Down, 2, {20, 15}},
        {O::UpMirrored, 1, {40, 30}},
        {O::Left, 1, {30, 40}},
        {O::Right, 2, {15, 20}},
        {O::LeftMirrored, 1, {30, 40}},
        {O::RightMirrored, 1, {30, 40}},
        {O::DownMirrored, 0.5, {80, 60}},
    };
    for (const auto& c : cases) {
        Image image(40, 30, c.scale);
        image.setOrientation(c.orientation);
        EXPECT_EQ(image.size(), c.points) << int(c.orientation) << " at " << c.scale;
    }
}

}  // namespace
