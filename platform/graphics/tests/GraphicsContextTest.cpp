// Drawing into images with cairo: blend modes and transparency layers, antialiasing, image contexts,
// oriented images checked against ImageMagick, nine-slice images and text.

#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/tests/TestImages.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using plat::BezierPath;
using plat::Color;
using plat::GraphicsContext;
using plat::Image;
using plat::Rect;

// Pixels are ARGB words with alpha in the top byte: 0x80000080 gives 128.
uint8_t alphaAt(const Image& image, int x, int y) {
    return image.pixel(x, y) >> 24;
}

constexpr uint32_t kOpaqueRed = 0xFFFF0000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// Three horizontal red strokes, then a clear stroke down the middle with destination-in.
void drawStrokesAndEraser(GraphicsContext& context) {
    // At width 6 the stroke at y = 10 covers y 7 to 13, and its round caps reach from x = 2 to 38.
    for (double y : {10.0, 20.0, 30.0}) {
        BezierPath stroke;
        stroke.setLineWidth(6);
        stroke.setLineCapStyle(plat::LineCap::Round);
        stroke.moveToPoint({5, y});
        stroke.addLineToPoint({35, y});
        // The blend mode stays with the context, so it is set here instead of being inherited from
        // earlier drawing.
        context.setBlendMode(plat::BlendMode::Normal);
        context.setStrokeColor(Color::redColor());
        context.strokePath(stroke);
    }
    // Covers x 16 to 24 over the whole height, crossing the three strokes.
    BezierPath eraser;
    eraser.setLineWidth(8);
    eraser.moveToPoint({20, 0});
    eraser.addLineToPoint({20, 40});
    // Destination-in multiplies what is there by the source's alpha, and a clear colour makes that
    // 0.
    context.setBlendMode(plat::BlendMode::DestinationIn);
    context.setStrokeColor(Color::clearColor());
    context.strokePath(eraser);
}

// Cairo's own destination-in is unbounded and would clear everything outside the stroke as well,
// so pixels beside the eraser are checked along with those under it.
TEST(GraphicsContext, AClearDestinationInStrokeErasesOnlyUnderItself) {
    Image image(40, 40);
    {
        // The pixels are read once this context is gone; a test that keeps its context alive calls
        // flush() first.
        GraphicsContext context(image);
        drawStrokesAndEraser(context);
    }
    EXPECT_EQ(alphaAt(image, 20, 10), 0);
    EXPECT_EQ(alphaAt(image, 20, 20), 0);
    EXPECT_EQ(image.pixel(10, 20), kOpaqueRed);  // beside the eraser
    EXPECT_EQ(image.pixel(30, 30), kOpaqueRed);
}

// The eraser works on the layer's content alone. Where it removes a stroke, the white painted
// before the layer shows through instead of transparency.
TEST(GraphicsContext, InATransparencyLayerTheEraserLeavesTheBackground) {
    Image image(40, 40);
    {
        GraphicsContext context(image);
        context.setFillColor(Color::whiteColor());
        context.fillRect(Rect(0, 0, 40, 40));
        context.beginTransparencyLayer();
        drawStrokesAndEraser(context);
        context.endTransparencyLayer();
        // The layer's blend mode went with it.
        context.setFillColor(Color::blueColor().colorWithAlphaComponent(0.5));
        context.fillRect(Rect(0, 36, 4, 4));
    }
    EXPECT_EQ(image.pixel(20, 20), kOpaqueWhite);
    EXPECT_EQ(image.pixel(10, 20), kOpaqueRed);
    // Under the eraser but above the first stroke, which starts at y = 7.
    EXPECT_EQ(image.pixel(20, 2), kOpaqueWhite);
    // This corner lies below the strokes. Had destination-in outlived the layer, the
    // half-transparent fill would have cut alpha from 255 to about 128; normal blending leaves it
    // opaque.
    EXPECT_EQ(alphaAt(image, 1, 38), 255);
}

TEST(GraphicsContext, CopyReplacesAndNormalBlends) {
    Image image(10, 10);
    GraphicsContext context(image);
    context.setFillColor(Color::redColor());
    context.fillRect(Rect(0, 0, 10, 10));
    context.setFillColor(Color::blueColor().colorWithAlphaComponent(0.5));
    context.fillRect(Rect(0, 0, 5, 10));
    context.setBlendMode(plat::BlendMode::Copy);
    // The same half blue as on the left half, so the blend mode alone makes the two sides differ.
    context.fillRect(Rect(5, 0, 5, 10));
    // The context is still alive here, so its drawing has to reach the image before the pixels are
    // read.
    context.flush();
    // Alpha 0.5 becomes 128: red keeps 255 - 128 = 127 (0x7F), blue adds 128 (0x80), and alpha is
    // 128 + 127 = 255.
    EXPECT_EQ(image.pixel(2, 5), 0xFF7F0080u);  // half blue over red
    EXPECT_EQ(image.pixel(7, 5), 0x80000080u);  // half blue alone, premultiplied
}

TEST(GraphicsContext, WithoutAntialiasingALineHasOnlyFullOrNoCoverage) {
    for (bool antialias : {false, true}) {
        Image image(50, 50);
        {
            GraphicsContext context(image);
            context.setShouldAntialias(antialias);
            BezierPath line;
            line.setLineWidth(3);
            // The slant makes the edges cut through pixels. A line along pixel boundaries could
            // give full or no coverage even with antialiasing.
            line.moveToPoint({2, 3});
            line.addLineToPoint({47, 41});
            context.strokePath(line);
        }
        std::set<int> alphas;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 50; ++x) {
                alphas.insert(alphaAt(image, x, y));
            }
        }
        if (antialias) {
            // More than two values means that some pixel is partly covered.
            EXPECT_GT(alphas.size(), 2u);
        } else {
            // Comparing the whole set also fails when nothing was drawn, since 255 would be
            // missing.
            EXPECT_EQ(alphas, (std::set<int>{0, 255}));
        }
    }
}

TEST(GraphicsContext, ImageContextsCountPixelsByScale) {
    // The device info is shared by the whole process, so it is reset here and again at the end to
    // keep the pinned screen out of other tests.
    plat::DeviceInfo::resetForTesting();
    plat::DeviceInfo::shared().pinScreen({320, 568}, 2.0);
    // Scale 0 stands for the screen's scale, pinned to 2 above, so both rounds turn 100 x 50
    // points into 200 x 100 pixels.
    for (double scale : {2.0, 0.0}) {
        plat::beginImageContextWithOptions({100, 50}, false, scale);
        ASSERT_NE(plat::currentContext(), nullptr);
        plat::currentContext()->setFillColor(Color::greenColor());
        plat::currentContext()->fillRect(Rect(0, 0, 100, 50));
        Image taken = plat::imageFromCurrentImageContext();
        // Painted over after the image was taken: its last pixel must stay green, which shows that
        // the two do not share pixels.
        plat::currentContext()->setFillColor(Color::redColor());
        plat::currentContext()->fillRect(Rect(0, 0, 100, 50));
        plat::endImageContext();
        EXPECT_EQ(taken.width(), 200);
        EXPECT_EQ(taken.height(), 100);
        EXPECT_EQ(taken.scale(), 2.0);
        EXPECT_EQ(taken.pixel(199, 99), 0xFF00FF00) << "drawing after the take does not reach the image";
    }
    EXPECT_EQ(plat::currentContext(), nullptr);
    EXPECT_TRUE(plat::imageFromCurrentImageContext().isEmpty());

    // Taking the image ends its context and leaves the one below current; a pushed context is
    // not an image context, so nothing is taken or closed.
    plat::beginImageContextWithOptions({4, 4}, true, 1.0);
    // Opaque and never drawn into, so it must come out as solid black when it is taken at the end.
    GraphicsContext* outer = plat::currentContext();
    plat::beginImageContextWithOptions({3, 2}, false, 1.0);
    plat::currentContext()->setFillColor(Color::greenColor());
    plat::currentContext()->fillRect(Rect(0, 0, 3, 2));
    Image inner = plat::takeImageEndingImageContext();
    EXPECT_EQ(inner.width(), 3);
    EXPECT_EQ(inner.pixel(2, 1), 0xFF00FF00);
    EXPECT_EQ(plat::currentContext(), outer);
    Image pushedInto(2, 2);
    GraphicsContext pushed(pushedInto);
    plat::pushContext(pushed);
    EXPECT_TRUE(plat::takeImageEndingImageContext().isEmpty());
    EXPECT_EQ(plat::currentContext(), &pushed);
    // Uncovers the outer image context again, which the next call takes and ends.
    plat::popContext();
    EXPECT_EQ(plat::takeImageEndingImageContext().pixel(0, 0), 0xFF000000);
    EXPECT_EQ(plat::currentContext(), nullptr);
    EXPECT_TRUE(plat::takeImageEndingImageContext().isEmpty());
    plat::DeviceInfo::resetForTesting();
}

TEST(GraphicsContext, AnUpMirroredImageIsDrawnLeftRightSwapped) {
    Image source = testimages::gradient(8, 4);
    source.setOrientation(plat::ImageOrientation::UpMirrored);
    Image drawn(8, 4);
    {
        GraphicsContext context(drawn);
        // The rectangle has the image's own size, so nothing is resampled and the pixels can be
        // compared exactly.
        context.drawImage(source, Rect(0, 0, 8, 4));
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // pixel() reads the pixels as stored, whatever the orientation: column 0 of the
            // drawing must match stored column 7.
            EXPECT_EQ(drawn.pixel(x, y), source.pixel(7 - x, y)) << x << "," << y;
        }
    }
}

// A JPEG whose EXIF orientation says "turn clockwise" shows as ImageMagick's auto-orient shows it.
TEST(GraphicsContext, AnOrientedJpegDrawsAsImageMagickTurnsIt) {
    TestHome home;
    const auto path = home.path() / "turned.jpg";
    {
        auto jpeg = plat::encodeJPEG(testimages::gradient(48, 32), 0.95);
        ASSERT_TRUE(jpeg);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before exiftool opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
    }
    // With -n the 6 is taken as a number.
    ASSERT_EQ(
        support::runProcess({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", path.string()}).exitCode,
        0);
    std::ifstream in(path, std::ios::binary);
    const plat::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = plat::decodeImage(bytes);
    ASSERT_TRUE(decoded);
    // The decoder reports the turn and leaves the pixels alone; drawImage has to apply it.
    ASSERT_EQ(decoded->orientation(), plat::ImageOrientation::Right);

    // ImageMagick applies the turn to the pixels and sends a PNG to its standard output, which
    // adds no further loss.
    auto turned = support::runProcess({"convert", path.string(), "-auto-orient", "png:-"});
    ASSERT_EQ(turned.exitCode, 0) << turned.err;
    auto expected = plat::decodeImage(plat::Data(turned.out.begin(), turned.out.end()));
    ASSERT_TRUE(expected);
    // A quarter turn swaps the sides of the 48 x 32 picture.
    ASSERT_EQ(expected->width(), 32);
    ASSERT_EQ(expected->height(), 48);

    Image drawn(32, 48);
    {
        GraphicsContext context(drawn);
        context.drawImage(*decoded, Rect(0, 0, 32, 48));
    }
    // The JPEG is decoded separately by the two programs, so small rounding differences are
    // allowed.
    EXPECT_LE(testimages::maxChannelDifference(drawn, *expected), 2);
}

TEST(GraphicsContext, NineSlicesKeepTheCorners) {
    Image source = testimages::gradient(20, 16);
    Image drawn(200, 40);
    {
        GraphicsContext context(drawn);
        // The insets keep 5 rows at top and bottom and 7 columns at each side; what lies between
        // is stretched.
        context.drawImage(source, Rect(0, 0, 200, 40), plat::EdgeInsets{5, 7, 5, 7});
    }
    // The far corners start at 200 - 7 = 193 and 40 - 5 = 35 in the drawing, and at 20 - 7 = 13
    // and 16 - 5 = 11 in the source.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(drawn.pixel(x, y), source.pixel(x, y)) << "top left " << x << "," << y;
            EXPECT_EQ(drawn.pixel(193 + x, y), source.pixel(13 + x, y)) << "top right " << x << "," << y;
            EXPECT_EQ(drawn.pixel(x, 35 + y), source.pixel(x, 11 + y)) << "bottom left " << x << "," << y;
            EXPECT_EQ(drawn.pixel(193 + x, 35 + y), source.pixel(13 + x, 11 + y)) << "bottom right " << x << "," << y;
        }
    }
    EXPECT_EQ(alphaAt(drawn, 100, 20), 255);  // the centre is filled
}

TEST(GraphicsContext, TextIsMeasuredWrappedAndDrawnInsideItsRectangle) {
    TestHome home;
    support::GoldenFonts fonts{home.path()};  // some faces ink a pixel above their line
    const plat::Font font = plat::Font::systemFontOfSize(17);
    const plat::Size one = GraphicsContext::sizeOfText("Lumora", font);
    const plat::Size longer = GraphicsContext::sizeOfText("Lumora Lumora", font);
    // Room for one word and a little more, so the second word has to go onto a line of its own.
    const plat::Size wrapped = GraphicsContext::sizeOfText("Lumora Lumora", font, one.width + 4);
    EXPECT_GT(one.height, 10);
    EXPECT_GT(longer.width, one.width * 1.5);
    // Without a width limit the text stays on one line, however long it is.
    EXPECT_EQ(longer.height, one.height);
    EXPECT_GE(wrapped.height, one.height * 2);
    EXPECT_LE(wrapped.width, one.width + 4);

    Image image(100, 60);
    {
        GraphicsContext context(image);
        context.drawText("Lumora", Rect(10, 20, 80, 30), font, Color::blackColor(), plat::TextAlignment::Center);
    }
    int inked = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Counts even the faintest antialiased pixel, so no trace of ink may fall outside the
            // rectangle, which spans x 10 to 89 and y 20 to 49.
            if (alphaAt(image, x, y) != 0) {
                ++inked;
                EXPECT_TRUE(x >= 10 && x < 90 && y >= 20 && y < 50) << x << "," << y;
            }
        }
    }
    // Without this, a drawing with no ink at all would pass the check in the loop.
    EXPECT_GT(inked, 50);
}

}  // namespace
