// The movie decoder's frames are ffmpeg's own conversion of the same file to BGRA, premultiplied:
// every frame, byte for byte, for an opaque movie and one with an alpha channel. A frame converts
// once, whichever thread asks first.

#include "platform/graphics/Image.h"
#include "platform/media/MovieDecoder.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::media::MovieDecoder;
using plat::media::MovieFrame;

std::vector<plat::Image> decodeAll(const std::string& path) {
    std::vector<plat::Image> frames;
    MovieDecoder decoder(path, MovieDecoder::Source::File);
    for (;;) {
        decoder.waitForFrames(10);
        if (auto frame = decoder.front()) {
            frames.push_back(*frame->image);
            decoder.popFront();
        } else if (decoder.ended()) {
            break;
        }
    }
    EXPECT_FALSE(decoder.failed());
    return frames;
}

TEST(MovieDecoder, FramesAreFfmpegsConversionPremultiplied) {
    struct Case {
        const char* name;
        std::vector<std::string> encode;  // ffmpeg's options for the clip
    };
    const Case cases[] = {
        {"opaque.mp4", {"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10", "-c:v", "mpeg4"}},
        {"translucent.mov",
         {"-f", "lavfi", "-i",
          "testsrc=duration=1:size=96x64:rate=10,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*255/W'", "-c:v",
          "png"}},
    };
    TestHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (home.path() / c.name).string();
        std::vector<std::string> encode = {"ffmpeg", "-v", "error", "-y"};
        encode.insert(encode.end(), c.encode.begin(), c.encode.end());
        encode.push_back(path);
        auto made = support::runProcess(encode);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        auto reference = support::runProcess(
            {"ffmpeg", "-v", "error", "-i", path, "-sws_flags", "bilinear", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
        ASSERT_EQ(reference.exitCode, 0) << reference.err;

        const std::vector<plat::Image> frames = decodeAll(path);
        ASSERT_FALSE(frames.empty());
        const size_t frameBytes = size_t(frames[0].width()) * size_t(frames[0].height()) * 4;
        ASSERT_EQ(reference.out.size(), frames.size() * frameBytes);
        for (size_t i = 0; i < frames.size(); ++i) {
            const plat::Image& frame = frames[i];
            const auto* bgra = reinterpret_cast<const uint8_t*>(reference.out.data() + i * frameBytes);
            const plat::Image expected =
                plat::Image::fromPixels(frame.width(), frame.height(), bgra, size_t(frame.width()) * 4,
                                        plat::Image::PixelFormat::BGRA, plat::Image::AlphaMode::Straight);
            ASSERT_EQ(0, std::memcmp(frame.pixels(), expected.pixels(), frameBytes)) << "frame " << i;
        }
    }
}

// Two threads ask copies of the same frame for its image while the decoder converts ahead: one
// image for all of them.
TEST(MovieDecoder, CopiesOfAFrameShareOneImage) {
    TestHome home;
    const std::string path = (home.path() / "clip.mp4").string();
    auto made = support::makeTestMovie(path);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    MovieDecoder decoder(path, MovieDecoder::Source::File);
    for (int i = 0; i < 8; ++i) {
        decoder.waitForFrames(10);
        std::optional<MovieFrame> frame = decoder.front();
        ASSERT_TRUE(frame) << "frame " << i;
        const MovieFrame copy = *frame;
        std::shared_ptr<const plat::Image> there;
        std::thread asker([&] { there = copy.image.get(); });
        const std::shared_ptr<const plat::Image> here = frame->image.get();
        asker.join();
        decoder.popFront();
        EXPECT_EQ(here, there) << "frame " << i;
        EXPECT_FALSE(here->isEmpty());
        EXPECT_TRUE(frame->image.converted());
    }
}

}  // namespace
