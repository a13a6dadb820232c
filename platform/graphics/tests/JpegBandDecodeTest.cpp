// A JPEG decoded in two bands gives the whole decode's picture, pixel for pixel, however its two
// threads share the work; damaged data fails it, and what bands cannot decode is left whole.

#include "platform/graphics/JpegBandDecode.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/tests/TestImages.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

using namespace testimages;

std::shared_ptr<const plat::Data> shared(plat::Data bytes) {
    return std::make_shared<const plat::Data>(std::move(bytes));
}

// The sizes are compared first, so that memcmp does not run past the smaller image. Equal widths
// are taken to mean equal row lengths.
bool samePixels(const plat::Image& a, const plat::Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.pixels(), b.pixels(), a.bytesPerRow() * size_t(a.height())) == 0;
}

// Sizes off the 16-pixel blocks, at each halving; one thread alone, or a second at once.
TEST(JpegBandDecode, GivesTheWholeDecodesPicture) {
    struct Case {
        int width, height, minWidth, minHeight;
    };
    // A minimum of 0x0 decodes at full size and 512x340 is exactly a half. For 1001x677 a quarter
    // is 251 pixels wide and still covers 250, and 80x45 is exactly an eighth of 640x360.
    const Case cases[] = {{1024, 680, 0, 0}, {1024, 680, 512, 340}, {1001, 677, 250, 100}, {640, 360, 80, 45}};
    for (const auto& c : cases) {
        auto jpeg = *plat::encodeJPEG(gradient(c.width, c.height), 0.9);
        auto whole = plat::decodeJPEGHalvedAtLeast(jpeg, c.minWidth, c.minHeight);
        ASSERT_TRUE(whole);
        // Without the second thread, finish() has to decode both bands by itself.
        for (bool second : {false, true}) {
            auto bands = plat::JpegBandDecode::prepare(shared(jpeg), c.minWidth, c.minHeight);
            ASSERT_TRUE(bands) << c.width << "x" << c.height;
            bands->setScale(2);
            std::thread other;
            if (second) {
                // The lambda holds its own reference, so the decoder outlives the thread's use of
                // it. work() may start before, during or after finish().
                other = std::thread([bands] { bands->work(); });
            }
            auto picture = bands->finish();
            if (other.joinable()) {
                // Joined before the assertion below, which returns from the test on failure:
                // destroying a thread that is still joinable ends the process.
                other.join();
            }
            ASSERT_TRUE(picture);
            EXPECT_TRUE(samePixels(*picture, *whole)) << c.width << "x" << c.height << " at " << c.minWidth;
            EXPECT_EQ(picture->scale(), 2);
            // Compares pointers, so a second call must return the same image and not an equal one.
            EXPECT_EQ(bands->finish(), picture) << "every caller gets the one picture";
        }
    }
}

TEST(JpegBandDecode, DamagedDataFailsAndOthersAreLeftWhole) {
    auto jpeg = *plat::encodeJPEG(gradient(320, 240), 0.9);
    // Two thirds of the file keeps the headers but loses the end of the pixel data, so preparing
    // succeeds and the failure appears in finish().
    plat::Data cut(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3));
    auto bands = plat::JpegBandDecode::prepare(shared(cut), 0, 0);
    ASSERT_TRUE(bands) << "the headers are whole";
    EXPECT_EQ(bands->finish(), nullptr);

    EXPECT_EQ(plat::JpegBandDecode::prepare(shared(plat::Data{1, 2, 3}), 0, 0), nullptr);
    EXPECT_EQ(plat::JpegBandDecode::prepare(shared(*plat::encodeJPEG(gradient(64, 8), 0.9)), 0, 0), nullptr)
        << "one row of blocks";
    // A progressive file spreads its picture over several scans. It is a valid JPEG, yet prepare()
    // has to turn it down with null.
    auto progressive = support::runProcess({"cjpeg", "-progressive", "-quality", "90"}, toPPM(gradient(320, 240)));
    ASSERT_EQ(progressive.exitCode, 0) << progressive.err;
    EXPECT_EQ(plat::JpegBandDecode::prepare(shared(support::bytesOf(progressive.out)), 0, 0), nullptr);
}

}  // namespace
