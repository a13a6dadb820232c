// Damaged, truncated and oversized files give an error and nothing else.

#include "platform/graphics/ImageCodecError.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/graphics/tests/TestImages.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

using namespace testimages;
using plat::Data;
using Code = plat::ImageCodecErrorCode;

void expectError(const Data& bytes, Code code, const std::string& what) {
    plat::Error error;
    auto image = plat::decodeImage(bytes, &error);
    EXPECT_FALSE(image) << what;
    EXPECT_EQ(error.domain, plat::kImageCodecErrorDomain) << what;
    EXPECT_EQ(error.code, long(code)) << what;
    EXPECT_FALSE(error.localizedDescription.empty()) << what;
}

struct Sample {
    std::string name;
    Data bytes;
};

std::vector<Sample> samples() {
    plat::Image picture = gradient(64, 40);
    return {{"JPEG", *plat::encodeJPEG(picture, 0.7)}, {"PNG", *plat::encodePNG(picture)}};
}

TEST(DecodeRobustness, TruncatedFilesAreErrors) {
    for (const auto& sample : samples()) {
        const size_t size = sample.bytes.size();
        // A PNG whose image data is whole but whose end chunk (the last 12 bytes) is missing still
        // decodes: nothing of the picture is lost. Every cut into the data is an error.
        const size_t last = sample.name == "PNG" ? size - 20 : size - 1;
        for (size_t keep : {size_t(8), size_t(20), size_t(60), size / 2, last}) {
            Data cut(sample.bytes.begin(), sample.bytes.begin() + long(keep));
            expectError(cut, Code::Corrupt, sample.name + " cut to " + std::to_string(keep));
        }
    }
    expectError({}, Code::UnknownFormat, "no bytes");
    expectError(bytesOf("GIF89a"), Code::UnknownFormat, "another format");
}

TEST(DecodeRobustness, DamagedBytesNeverCrash) {
    std::mt19937 random(2024);
    for (const auto& sample : samples()) {
        for (int round = 0; round < 300; ++round) {
            Data damaged = sample.bytes;
            int flips = 1 + int(random() % 8);
            for (int i = 0; i < flips; ++i) {
                // Keep the signature, so the decoder itself meets the damage.
                size_t at = 8 + random() % (damaged.size() - 8);
                damaged[at] = uint8_t(random());
            }
            plat::Error error;
            auto image = plat::decodeImage(damaged, &error);
            if (image) {
                EXPECT_EQ(image->width(), 64);
            } else {
                EXPECT_EQ(error.domain, plat::kImageCodecErrorDomain);
            }
            plat::jpegPixelSize(damaged);
        }
    }
}

// Each thread reuses one JPEG decoder: damaged bytes it failed on must not spoil the next picture.
TEST(DecodeRobustness, AFailedJpegLeavesTheNextOneWhole) {
    const Data good = samples()[0].bytes;
    std::mt19937 random(7);
    int failures = 0;
    for (int round = 0; round < 100; ++round) {
        Data damaged = good;
        for (int i = 0; i < 4; ++i) {
            damaged[8 + random() % (damaged.size() - 8)] = uint8_t(random());
        }
        plat::Error error;
        if (!plat::decodeImage(damaged, &error)) {
            ++failures;
        }
        ASSERT_TRUE(plat::decodeImage(good, &error)) << "round " << round << ": " << error.localizedDescription;
    }
    EXPECT_GT(failures, 0);
}

TEST(DecodeRobustness, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    auto all = samples();

    Data jpeg = all[0].bytes;
    const uint8_t sof[] = {0xFF, 0xC0};
    auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(sof), std::end(sof));
    ASSERT_NE(frame, jpeg.end());
    // Height and width follow the marker, the length and the precision: 65000 x 65000.
    frame[5] = frame[7] = 0xFD;
    frame[6] = frame[8] = 0xE8;
    expectError(jpeg, Code::TooLarge, "JPEG of 65000 x 65000");

    Data png = all[1].bytes;
    // IHDR: length (8..11), type (12..15), width (16..19), height (20..23), ..., CRC (29..32).
    const uint8_t large[] = {0x00, 0x01, 0x86, 0xA0};  // 100000
    std::copy(std::begin(large), std::end(large), png.begin() + 16);
    std::copy(std::begin(large), std::end(large), png.begin() + 20);
    uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        png[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    }
    expectError(png, Code::TooLarge, "PNG of 100000 x 100000");
}

}  // namespace
