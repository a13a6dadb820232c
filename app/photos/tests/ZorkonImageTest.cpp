// Image helpers: the shape of an image, aspect fill and the upright redraw, checked against
// ImageMagick's auto-orient for a JPEG that exiftool tagged.

#include "app/photos/ZKBlockOperation.h"
#include "app/photos/ZorkonImage.h"
#include "app/photos/tests/PhotoTestImages.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using namespace photos_test;
using plat::Image;

TEST(ZorkonImage, ShapeGoesBySizeInPoints) {
    struct Case {
        int width, height;
        plat::ImageOrientation orientation;
        bool portrait, landscape;
    };
    const Case cases[] = {
        {30, 40, plat::ImageOrientation::Up, true, false},
        {40, 30, plat::ImageOrientation::Up, false, true},
        {40, 40, plat::ImageOrientation::Up, false, false},
        {40, 30, plat::ImageOrientation::Right, true, false},  // stored sideways
    };
    for (const auto& c : cases) {
        Image image(c.width, c.height);
        image.setOrientation(c.orientation);
        EXPECT_EQ(Zorkon::isPortrait(image), c.portrait) << c.width << "x" << c.height;
        EXPECT_EQ(Zorkon::isLandscape(image), c.landscape) << c.width << "x" << c.height;
    }
}

TEST(ZorkonImage, AspectFillKeepsAnImageOfTheSameProportions) {
    const Image image = bands({400}, {kRed}, 300);
    const Image same = Zorkon::aspectFillImageFrom(image, {800, 600}, 1.0);
    EXPECT_EQ(same.pixels(), image.pixels());
    EXPECT_EQ(same.size(), (plat::Size{400, 300}));
}

// The height fills the square and the overflow is cut equally left and right: at 800/300 the
// 400-point width becomes 1066.7, so 133.3 points go on each side.
TEST(ZorkonImage, AspectFillCutsTheSidesEquallyOnAnyQueue) {
    const Image image = bands({100, 200, 100}, {kRed, kGreen, kBlue}, 300);
    auto check = [](const Image& filled, const char* where) {
        ASSERT_EQ(filled.size(), (plat::Size{800, 800})) << where;
        ASSERT_EQ(filled.width(), 1600) << where;
        struct Probe {
            int x, y;
            uint32_t color;
        };
        // Points; the picture is at scale 2. The red band ends at 133.3, the green one at 666.7.
        for (Probe p :
             {Probe{2, 400, kRed}, Probe{130, 400, kRed}, Probe{137, 400, kGreen}, Probe{400, 2, kGreen},
              Probe{400, 797, kGreen}, Probe{663, 400, kGreen}, Probe{670, 400, kBlue}, Probe{797, 400, kBlue}}) {
            EXPECT_EQ(filled.pixel(p.x * 2, p.y * 2), p.color) << where << " at " << p.x << "," << p.y;
        }
    };
    check(Zorkon::aspectFillImageFrom(image, {800, 800}, 2.0), "main thread");
    Image fromCamera;
    plat::DispatchQueue::serial("com.zk.test.capture").sync([&] {
        fromCamera = Zorkon::aspectFillImageFrom(image, {800, 800}, 2.0);
    });
    check(fromCamera, "serial queue");
}

TEST(ZorkonImage, ResampleKeepsAnUprightImage) {
    const Image image = bands({4}, {kRed}, 3, 2.0);
    EXPECT_EQ(Zorkon::imageByResample(image).pixels(), image.pixels());
}

// A JPEG tagged "mirror horizontal and rotate 270 CW" comes out as ImageMagick's auto-orient
// shows it: upright, the same size in points, at scale 1.
TEST(ZorkonImage, ResampleDrawsATaggedJpegAsImageMagickOrientsIt) {
    TestHome home;
    const auto file = home.path() / "tagged.jpg";
    const auto oriented = home.path() / "oriented.png";
    // Flat 16-pixel blocks keep the JPEG free of ringing, so both decoders agree.
    const Image stored = bands({16, 32, 16}, {kRed, kGreen, kBlue}, 32);
    ASSERT_TRUE(plat::files::writeFileAtomically(file, plat::encodeJPEG(stored, 1.0).value()));
    auto tagged = support::runProcess({"exiftool", "-q", "-overwrite_original", "-Orientation#=5", file.string()});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err;
    auto converted = support::runProcess({"convert", file.string(), "-auto-orient", oriented.string()});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;

    auto decoded = plat::decodeImage(plat::files::readFile(file).value());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->orientation(), plat::ImageOrientation::LeftMirrored);
    decoded->setScale(2.0);
    const Image upright = Zorkon::imageByResample(*decoded);
    EXPECT_EQ(upright.orientation(), plat::ImageOrientation::Up);
    EXPECT_EQ(upright.scale(), 1.0);
    EXPECT_EQ(upright.size(), decoded->size());

    decoded->setScale(1.0);
    const Image atOne = Zorkon::imageByResample(*decoded);
    auto expected = plat::decodeImage(plat::files::readFile(oriented).value());
    ASSERT_TRUE(expected);
    ASSERT_EQ(atOne.width(), expected->width());
    ASSERT_EQ(atOne.height(), expected->height());
    int off = 0;
    for (int y = 0; y < atOne.height(); ++y) {
        for (int x = 0; x < atOne.width(); ++x) {
            off += closeTo(atOne.pixel(x, y), expected->pixel(x, y)) ? 0 : 1;
        }
    }
    EXPECT_EQ(off, 0) << "pixels further than one step from convert -auto-orient";
}

TEST(ZKBlockOperation, CarriesATagFromZero) {
    bool ran = false;
    auto operation = ZKBlockOperation::create([&] { ran = true; });
    EXPECT_EQ(operation->tag(), 0);
    operation->setTag(4);
    operation->start();
    EXPECT_TRUE(ran);
    EXPECT_EQ(operation->tag(), 4);
}

}  // namespace
