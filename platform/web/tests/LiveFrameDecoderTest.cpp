// The live layer's decoder: frames decode off the main thread, at the smallest halving that still
// covers the size shown, a frame that a newer one overtakes before its decode starts is never
// decoded, and a frame that looks like the picture shown comes back as that picture.

#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Semaphore.h"
#include "platform/foundation/Base64.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/web/LiveFrameDecoder.h"
#include "platform/web/ScreencastFrame.h"
#include "platform/web/tests/WebTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace plat::web;
using plat::testing::waitUntil;
using webtest::nearColour;

const uint32_t kRed = plat::premultipliedPixel(204, 0, 0, 255);
const uint32_t kGreen = plat::premultipliedPixel(0, 160, 0, 255);
const uint32_t kBlue = plat::premultipliedPixel(51, 102, 153, 255);

// A 1280x720 frame of one colour as the browser sends it, from a screen of 2 pixels a point.
std::shared_ptr<ScreencastFrame> frameOf(uint32_t colour,
                                         const std::shared_ptr<ScreencastFrame::DecodeCount>& decodes) {
    plat::Image image(1280, 720);
    std::fill(image.mutablePixels(), image.mutablePixels() + 1280 * 720, colour);
    return std::make_shared<ScreencastFrame>(plat::base64Encode(*plat::encodeJPEG(image, 0.9)), 2.0, decodes);
}

TEST(LiveFrameDecoder, DecodesOffTheMainThreadAtTheSizeShown) {
    struct Case {
        int shownWidth, shownHeight, width, height;
    };
    for (const Case& c : {Case{1280, 720, 1280, 720}, Case{700, 400, 1280, 720}, Case{640, 360, 640, 360},
                          Case{320, 180, 320, 180}, Case{300, 100, 320, 180}, Case{100, 50, 160, 90}}) {
        auto decodes = std::make_shared<ScreencastFrame::DecodeCount>(0);
        auto decoder = LiveFrameDecoder::create();
        std::shared_ptr<const plat::Image> shown;
        decoder->decode(frameOf(kBlue, decodes), c.shownWidth, c.shownHeight, nullptr,
                        [&](auto picture) { shown = picture; });
        // The main thread waits here without serving its queue: the decoding needs none of it.
        decoder->queue().sync([] {});
        EXPECT_EQ(*decodes, 1);
        EXPECT_FALSE(shown);

        ASSERT_TRUE(waitUntil([&] { return shown != nullptr; }));
        EXPECT_EQ(shown->width(), c.width) << c.shownWidth << "x" << c.shownHeight;
        EXPECT_EQ(shown->height(), c.height) << c.shownWidth << "x" << c.shownHeight;
        EXPECT_DOUBLE_EQ(shown->size().width, 640) << "the same points at any scaling";
        EXPECT_TRUE(nearColour(shown->pixel(c.width / 2, c.height / 2), kBlue));
    }
}

TEST(LiveFrameDecoder, AFrameOvertakenBeforeItsDecodeStartsIsNeverDecoded) {
    auto decodes = std::make_shared<ScreencastFrame::DecodeCount>(0);
    auto decoder = LiveFrameDecoder::create();
    plat::Semaphore busy;
    decoder->queue().async([&] { busy.wait(); });  // as if decoding an earlier frame
    std::vector<uint32_t> shown;
    for (uint32_t colour : {kRed, kGreen, kBlue}) {
        decoder->decode(frameOf(colour, decodes), 320, 180, nullptr,
                        [&shown, colour](auto) { shown.push_back(colour); });
    }
    busy.signal();
    decoder->queue().sync([] {});
    EXPECT_EQ(*decodes, 1);
    ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
    plat::testing::runOnMain([] {});
    EXPECT_EQ(shown, std::vector<uint32_t>{kBlue});

    // A decoder that goes while a frame waits decodes nothing more and calls nobody.
    decoder->queue().async([&] { busy.wait(); });
    decoder->decode(frameOf(kRed, decodes), 320, 180, nullptr, [&shown](auto) { shown.push_back(kRed); });
    const plat::DispatchQueue queue = decoder->queue();
    decoder.reset();
    busy.signal();
    queue.sync([] {});
    plat::testing::runOnMain([] {});
    EXPECT_EQ(*decodes, 1);
    EXPECT_EQ(shown, std::vector<uint32_t>{kBlue});
}

// The browser sends a page at rest again with its colours a level apart: the decoder answers with
// the picture shown, so that the layer keeps it and nothing is drawn. A page that changed, or a
// picture of another size, comes as the new frame.
TEST(LiveFrameDecoder, AFrameThatLooksLikeThePictureShownComesAsThatPicture) {
    auto decodes = std::make_shared<ScreencastFrame::DecodeCount>(0);
    auto decoder = LiveFrameDecoder::create();
    auto decoded = [&](std::shared_ptr<ScreencastFrame> frame, int width, int height,
                       std::shared_ptr<const plat::Image> shown) {
        std::shared_ptr<const plat::Image> picture;
        decoder->decode(std::move(frame), width, height, shown, [&](auto result) { picture = result; });
        EXPECT_TRUE(waitUntil([&] { return picture != nullptr; }));
        return picture;
    };
    const auto shown = decoded(frameOf(plat::premultipliedPixel(224, 31, 32, 255), decodes), 640, 360, nullptr);
    ASSERT_TRUE(shown);

    EXPECT_EQ(decoded(frameOf(plat::premultipliedPixel(224, 32, 32, 255), decodes), 640, 360, shown), shown);
    const auto changed = decoded(frameOf(kGreen, decodes), 640, 360, shown);
    EXPECT_NE(changed, shown);
    EXPECT_TRUE(nearColour(changed->pixel(320, 180), kGreen));
    const auto larger = decoded(frameOf(plat::premultipliedPixel(224, 32, 32, 255), decodes), 1280, 720, shown);
    EXPECT_NE(larger, shown);
    EXPECT_EQ(larger->width(), 1280);
}

}  // namespace
