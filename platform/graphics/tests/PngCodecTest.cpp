// PNG encoding and decoding checked with ImageMagick.

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/tests/TestImages.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

namespace {

using namespace testimages;

// Every valid premultiplied pair of colour and alpha, in one image.
plat::Image allPremultipliedValues() {
    // Alpha a allows a + 1 colours, which makes 256 * 257 / 2 = 32896 pairs, exactly 257 * 128.
    // The loops below therefore fill the image without a gap or an overrun.
    plat::Image image(257, 128);
    uint32_t* p = image.mutablePixels();
    for (uint32_t a = 0; a < 256; ++a) {
        // A premultiplied colour cannot exceed its alpha. Green as a - c and blue as c / 2 keep
        // within that limit too.
        for (uint32_t c = 0; c <= a; ++c) {
            *p++ = a << 24 | c << 16 | (a - c) << 8 | c / 2;
        }
    }
    return image;
}

// PNG stores straight alpha, so each pixel is divided by its alpha when written and multiplied
// again when read. The match must be exact, with no tolerance for rounding on the way.
TEST(PngCodec, ReadsBackPixelForPixel) {
    plat::Image image = allPremultipliedValues();
    image.setScale(2.0);
    auto png = plat::encodePNG(image);
    ASSERT_TRUE(png);
    EXPECT_FALSE(plat::encodePNG(plat::Image()));

    auto decoded = plat::decodeImage(*png);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), 257);
    ASSERT_EQ(decoded->height(), 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 257; ++x) {
            ASSERT_EQ(decoded->pixel(x, y), image.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(PngCodec, ImageMagickReadsStraightAlpha) {
    plat::Image image(2, 1);
    image.mutablePixels()[0] = 0xFF204060;
    image.mutablePixels()[1] = 0x80400010;  // half-transparent: straight colours are about twice as bright
    auto png = plat::encodePNG(image);
    ASSERT_TRUE(png);

    auto peer = support::runProcess({"/usr/bin/convert", "png:-", "-depth", "8", "rgba:-"}, textOf(*png));
    ASSERT_EQ(peer.exitCode, 0) << peer.err;
    // The opaque pixel passes unchanged. In the other, alpha is 128, so 0x40 becomes 64 * 255 /
    // 128 = 127.5, rounded to 0x80, and 0x10 becomes 31.9, rounded to 0x20.
    const std::string expected = {'\x20', '\x40', '\x60', '\xFF', '\x80', '\x00', '\x20', '\x80'};
    EXPECT_EQ(peer.out, expected);
}

TEST(PngCodec, DecodesEveryKindImageMagickWrites) {
    struct Case {
        std::string output;
        std::string colour;
        uint32_t expected;
    };
    // Expected values are premultiplied: full red at alpha 127 is stored as 127, giving
    // 0x7F7F0000. The 16-bit kinds must come down to 8 bits per channel.
    const Case cases[] = {
        {"PNG32:-", "rgba(255,0,0,0.5)", 0x7F7F0000},  // 8-bit RGBA (ImageMagick rounds 0.5 to 127)
        {"PNG24:-", "rgb(10,200,30)", 0xFF0AC81E},     // 8-bit RGB
        {"PNG8:-", "rgb(10,200,30)", 0xFF0AC81E},      // palette
        {"PNG64:-", "rgba(0,0,255,0.5)", 0x7F00007F},  // 16-bit RGBA
        {"PNG48:-", "rgb(255,255,0)", 0xFFFFFF00},     // 16-bit RGB
    };
    for (const auto& c : cases) {
        auto peer = support::runProcess({"/usr/bin/convert", "-size", "5x3", "xc:" + c.colour, c.output});
        ASSERT_EQ(peer.exitCode, 0) << peer.err;
        plat::Error error;
        auto decoded = plat::decodeImage(bytesOf(peer.out), &error);
        ASSERT_TRUE(decoded) << c.output << ": " << error.localizedDescription;
        EXPECT_EQ(decoded->width(), 5);
        EXPECT_EQ(decoded->height(), 3);
        // The picture is one flat colour, so its last pixel stands for the rest and also shows
        // that decoding reached the end.
        EXPECT_EQ(decoded->pixel(4, 2), c.expected) << c.output << std::hex << " " << decoded->pixel(4, 2);
    }

    auto grey =
        support::runProcess({"/usr/bin/convert", "-size", "2x2", "xc:gray(50%)", "-type", "Grayscale", "PNG:-"});
    ASSERT_EQ(grey.exitCode, 0) << grey.err;
    auto decoded = plat::decodeImage(bytesOf(grey.out));
    ASSERT_TRUE(decoded);
    uint32_t p = decoded->pixel(1, 1);
    EXPECT_EQ(p >> 24, 0xFFu);
    // Half of 255 is 127.5, so either neighbour is a fair rounding.
    EXPECT_NEAR(int(p & 0xFF), 128, 1);
}

}  // namespace
