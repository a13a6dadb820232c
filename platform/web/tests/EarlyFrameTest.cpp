// A new document's first frame, decoded as it comes in: only the frame expected is made, the main
// thread takes it by its text only, and its picture is the one a frame decoded on its own gives,
// whichever thread gets to it first.

#include "platform/foundation/Base64.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/web/EarlyFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using namespace plat::web;

// A 1024x680 frame as the browser sends it: its params, and its text.
std::string frameText(uint32_t colour) {
    plat::Image image(1024, 680);
    std::fill(image.mutablePixels(), image.mutablePixels() + 1024 * 680, colour);
    for (int y = 0; y < 680; y += 7) {
        image.mutablePixels()[y * 1024 + y] = plat::premultipliedPixel(255, 255, 255, 255);  // not all one colour
    }
    return plat::base64Encode(*plat::encodeJPEG(image, 0.9));
}

plat::Value paramsOf(const std::string& text) {
    plat::Value params(Json::objectValue);
    params["data"] = text;
    return params;
}

bool samePixels(const plat::Image& a, const plat::Image& b) {
    return a.width() == b.width() && a.height() == b.height() && a.scale() == b.scale() &&
           std::memcmp(a.pixels(), b.pixels(), a.bytesPerRow() * size_t(a.height())) == 0;
}

TEST(EarlyFrame, OnlyTheExpectedFrameIsMadeAndItIsTakenByItsText) {
    EarlyFrame early;
    const std::string first = frameText(plat::premultipliedPixel(40, 160, 90, 255));
    const std::string second = frameText(plat::premultipliedPixel(200, 20, 20, 255));
    EXPECT_FALSE(early.arrived(paramsOf(first))) << "nothing expected";

    auto decodes = std::make_shared<ScreencastFrame::DecodeCount>(0);
    early.expect(1024, 680, 2.0, decodes);
    auto decode = early.arrived(paramsOf(first));
    ASSERT_TRUE(decode);
    EXPECT_FALSE(early.arrived(paramsOf(second))) << "only the next frame";
    decode();
    EXPECT_EQ(early.take(second), nullptr) << "another picture";
    EXPECT_EQ(early.take(first), nullptr) << "taken once: what was made went with the first take";

    early.expect(1024, 680, 2.0, decodes);
    early.take(first);
    EXPECT_FALSE(early.arrived(paramsOf(first))) << "a picture taken meanwhile ends the expectation";
    EXPECT_EQ(*decodes, 1);
}

// The main thread asks for the picture before, while and after the reading thread decodes.
TEST(EarlyFrame, ThePictureIsTheOneTheFrameDecodesOnItsOwn) {
    const std::string text = frameText(plat::premultipliedPixel(40, 160, 90, 255));
    struct Case {
        int width, height;  // the size shown
        bool decodeFirst;   // the reading thread is done before the picture is asked
    };
    for (const Case& c : {Case{1024, 680, false}, Case{1024, 680, true}, Case{512, 340, false}, Case{300, 200, true}}) {
        auto alone = ScreencastFrame(text, 2.0).imageAtLeast(c.width, c.height);
        ASSERT_TRUE(alone);
        EarlyFrame early;
        early.expect(c.width, c.height, 2.0, nullptr);
        auto decode = early.arrived(paramsOf(text));
        ASSERT_TRUE(decode);
        auto frame = early.take(text);
        ASSERT_TRUE(frame);
        std::thread reader;
        if (c.decodeFirst) {
            decode();
        } else {
            reader = std::thread(decode);
        }
        auto picture = frame->imageAtLeast(c.width, c.height);
        if (reader.joinable()) {
            reader.join();
        }
        ASSERT_TRUE(picture);
        EXPECT_TRUE(samePixels(*picture, *alone)) << c.width << "x" << c.height;
        EXPECT_EQ(frame->imageAtLeast(1024, 680)->width(), 1024) << "another size decodes on its own";
    }
}

}  // namespace
