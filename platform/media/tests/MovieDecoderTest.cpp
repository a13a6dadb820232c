// The movie decoder's frames are ffmpeg's own conversion of the same file to BGRA, premultiplied:
// every frame, byte for byte, for an opaque movie and one with an alpha channel. A frame converts
// once, whichever thread asks first.

#include "platform/graphics/Image.h"
#include "platform/media/MovieDecoder.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::media::MovieDecoder;
using plat::media::MovieFrame;

// A clip of ffmpeg's test pattern, 160x120 MPEG-4 at 10 frames a second, in a home of its own.
struct TestClip {
    explicit TestClip(const std::string& seconds)
        : made(support::runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                    "testsrc=duration=" + seconds + ":size=160x120:rate=10", "-c:v", "mpeg4", "-y",
                                    path})) {}

    TestHome home;
    std::string path = (home.path() / "clip.mp4").string();
    support::ProcessResult made;
};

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
        // Pictures of a megabyte and more take blocks of huge pages.
        {"large.mp4", {"-f", "lavfi", "-i", "testsrc=duration=1:size=1024x768:rate=10", "-c:v", "mpeg4"}},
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

// A stream whose pictures change size on the way (small, over a megabyte, small again) decodes each
// part as ffmpeg decodes that part alone; the pictures of one size outlive the memory they came from.
TEST(MovieDecoder, PicturesChangingSizeDecodeAsEachPartAlone) {
    struct Part {
        int width;
        int height;
        std::string stream;  // MPEG-4 video alone, which may follow another
        std::string bgra;    // ffmpeg's frames
    };
    TestHome home;
    std::vector<Part> parts = {{160, 120, {}, {}}, {1024, 768, {}, {}}};
    for (Part& part : parts) {
        const std::string size = std::to_string(part.width) + "x" + std::to_string(part.height);
        const std::string path = (home.path() / (size + ".m4v")).string();
        auto made =
            support::runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc=duration=0.5:rate=10:size=" + size, "-c:v", "mpeg4", "-f", "m4v", path});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        auto reference = support::runProcess(
            {"ffmpeg", "-v", "error", "-i", path, "-sws_flags", "bilinear", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        std::ifstream file(path, std::ios::binary);
        part.stream.assign(std::istreambuf_iterator<char>(file), {});
        part.bgra = reference.out;
    }
    const std::vector<const Part*> order = {&parts[0], &parts[1], &parts[0]};
    const std::string joined = (home.path() / "joined.m4v").string();
    {
        std::ofstream file(joined, std::ios::binary);
        for (const Part* part : order) {
            file << part->stream;
        }
    }

    const std::vector<plat::Image> frames = decodeAll(joined);
    size_t next = 0;
    for (const Part* part : order) {
        const size_t frameBytes = size_t(part->width) * size_t(part->height) * 4;
        for (size_t offset = 0; offset < part->bgra.size(); offset += frameBytes, ++next) {
            ASSERT_LT(next, frames.size());
            const plat::Image& frame = frames[next];
            ASSERT_EQ(frame.width(), part->width) << "frame " << next;
            ASSERT_EQ(frame.height(), part->height) << "frame " << next;
            // Opaque: premultiplying changes nothing.
            ASSERT_EQ(0, std::memcmp(frame.pixels(), part->bgra.data() + offset, frameBytes)) << "frame " << next;
        }
    }
    EXPECT_EQ(next, frames.size());
}

// Two threads ask copies of the same frame for its image while the decoder converts ahead: one
// image for all of them.
TEST(MovieDecoder, CopiesOfAFrameShareOneImage) {
    const TestClip clip("2");
    ASSERT_EQ(clip.made.exitCode, 0) << clip.made.err;
    MovieDecoder decoder(clip.path, MovieDecoder::Source::File);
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

// A reader that takes every queued frame each time it wakes is woken each time the queue fills and
// once the movie ended, and sees every frame once, in order: with a movie shorter than the queue
// only the end wakes it.
TEST(MovieDecoder, AReaderTakingEveryQueuedFrameIsWokenEachTimeTheQueueFills) {
    struct Case {
        const char* seconds;
        size_t frames;
    };
    for (const Case& c : {Case{"0.2", 2}, Case{"2", 20}}) {
        SCOPED_TRACE(c.seconds);
        const TestClip clip(c.seconds);
        ASSERT_EQ(clip.made.exitCode, 0) << clip.made.err;
        MovieDecoder decoder(clip.path, MovieDecoder::Source::File);
        std::vector<double> times;
        for (;;) {
            // Woken, not let go by the time-out (after which the end alone would pass).
            const auto asked = std::chrono::steady_clock::now();
            decoder.waitForFrames(10);
            ASSERT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5))
                << "after " << times.size() << " frames";
            while (auto frame = decoder.front()) {
                times.push_back(frame->time);
                decoder.popFront();
            }
            if (decoder.ended() && !decoder.front()) {
                break;
            }
        }
        EXPECT_FALSE(decoder.failed());
        ASSERT_EQ(times.size(), c.frames);
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i], double(i) / 10, 1e-6) << "frame " << i;
        }
    }
}

}  // namespace
