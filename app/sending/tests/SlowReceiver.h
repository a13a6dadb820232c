#pragma once
// A slow receiver's run, for the picture paths' tests: the phone hands over numbered 1280x720
// JPEG frames 20 ms apart on the manual clock, and the receiver reads one frame every 200 ms
// through a 256 KB receive buffer; once the phone stops, it reads on until it gets the last frame
// handed over.
//
// What waits ahead of the frame the phone sends next is what the receiver's buffer holds plus the
// few bytes the phone leaves unsent: less than two frames. So the receiver reads each frame at the
// latest on its third read after the phone chose it, and the phone chooses the newest it has.

#include "platform/core/ManualClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/NumberedJpeg.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace sendingtest {

struct ReadPicture {
    uint32_t number = 0;
    double age = 0;  // seconds from its hand-over to its read, on the clock
};

constexpr double kHandOverInterval = 0.020;
constexpr int kReadEvery = 10;  // hand-overs: 200 ms
constexpr double kReadInterval = kHandOverInterval * kReadEvery;
constexpr int kReceiveBuffer = 128 * 1024;  // asked for: the system holds twice as much
constexpr int kMostReadsBehind = 3;

// A camera-like picture of about 160 KB.
inline plat::Data cameraPicture() {
    plat::Image image(1280, 720);
    uint32_t* pixels = image.mutablePixels();
    std::mt19937 noise(7);
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const int n = int(noise() % 24);
            pixels[y * 1280 + x] =
                plat::premultipliedPixel(uint8_t(x / 5 + n), uint8_t(y / 3 + n), uint8_t((x + y) / 8 + n), 255);
        }
    }
    return *plat::encodeJPEG(image, 0.7);
}

// `readOne` reads the next frame (waiting in real time for its bytes) and gives its bytes, or
// none when none came.
inline std::vector<ReadPicture> runSlowReceiver(plat::testing::ManualClock& clock, uint32_t count,
                                                const std::function<void(plat::Data)>& handOver,
                                                const std::function<std::optional<plat::Data>()>& readOne) {
    const plat::Data picture = cameraPicture();
    EXPECT_GT(picture.size(), size_t(kReceiveBuffer + 8 * 1024));  // two fill more than the buffer
    std::vector<double> handedOverAt(count);
    std::vector<ReadPicture> read;
    auto readNext = [&] {
        auto jpeg = readOne();
        if (!jpeg) {
            return false;
        }
        const auto number = support::jpegNumber(*jpeg);
        EXPECT_TRUE(number && *number < count);
        if (number && *number < count) {
            read.push_back({*number, clock.now() - handedOverAt[*number]});
        }
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        handedOverAt[i] = clock.now();
        handOver(support::numberedJpeg(picture, i));
        if (i % kReadEvery == kReadEvery - 1 && !readNext()) {
            ADD_FAILURE() << "no frame to read after frame " << i;
            return read;
        }
        clock.advance(kHandOverInterval);
    }
    while (read.empty() || read.back().number != count - 1) {
        if (!readNext()) {
            ADD_FAILURE() << "the last frame never came";
            return read;
        }
        clock.advance(kReadInterval);
    }
    return read;
}

// The numbers only rise, with gaps; none waited longer than the receiver's buffer lets it; the last
// is the last.
inline void expectNewestPictures(const std::vector<ReadPicture>& read, uint32_t count) {
    ASSERT_FALSE(read.empty());
    for (size_t i = 0; i < read.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(read[i].number, read[i - 1].number) << "read " << i;
        }
        EXPECT_LE(read[i].age, kMostReadsBehind * kReadInterval + 1e-9) << "frame " << read[i].number;
    }
    EXPECT_LT(read.size(), size_t(count) / 4);  // most were replaced by newer ones
    EXPECT_EQ(read.back().number, count - 1);
}

}  // namespace sendingtest
