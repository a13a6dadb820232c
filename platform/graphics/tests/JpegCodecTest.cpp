// JPEG encoding and decoding checked with the libjpeg-turbo tools and ImageMagick.

#include "platform/graphics/ImageCodecError.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/tests/TestImages.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testimages;
using plat::Data;

// What ImageMagick reads from a JPEG on standard input: "width height quality orientation".
std::string identify(const Data& jpeg) {
    auto peer = support::runProcess({"identify", "-format", "%w %h %Q %[orientation]", "jpeg:-"}, textOf(jpeg));
    // An expectation and not an assertion, because gtest's fatal assertions work only in functions
    // that return void.
    EXPECT_EQ(peer.exitCode, 0) << peer.err;
    return peer.out;
}

TEST(JpegCodec, EncodedFrameReadsBackWithDjpegAndIdentify) {
    plat::Image frame = gradient(640, 480);
    auto jpeg = plat::encodeJPEG(frame, 0.7);
    ASSERT_TRUE(jpeg);

    auto djpeg = support::runProcess({"djpeg", "-ppm"}, textOf(*jpeg));
    ASSERT_EQ(djpeg.exitCode, 0) << djpeg.err;
    EXPECT_TRUE(djpeg.err.empty()) << djpeg.err;
    auto header = ppmHeader(djpeg.out);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 640);
    EXPECT_EQ(header->height, 480);

    // Quality 0.7 reads back as 70. The orientation is Undefined because the encoder writes no
    // orientation tag.
    EXPECT_EQ(identify(*jpeg), "640 480 70 Undefined");

    auto size = plat::jpegPixelSize(*jpeg);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 480);

    auto decoded = plat::decodeImage(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->orientation(), plat::ImageOrientation::Up);
    EXPECT_EQ(decoded->pixel(17, 300) >> 24, 0xFFu);
    // JPEG loses detail, so each channel may be off by up to 8 levels of 255.
    EXPECT_LE(maxChannelDifference(frame, *decoded), 8);
}

TEST(JpegCodec, QualityIsTheFractionOfLibjpegQuality) {
    plat::Image frame = gradient(64, 48);
    // The fraction is multiplied by 100 and brought to a whole number: 0.504 gives 50.4 and so 50.
    // Anything above 1.0 is held at 100.
    const std::pair<double, std::string> cases[] = {{0.7, "70"},  {0.95, "95"}, {0.3, "30"},
                                                    {1.0, "100"}, {2.0, "100"}, {0.504, "50"}};
    for (const auto& [quality, expected] : cases) {
        auto jpeg = plat::encodeJPEG(frame, quality);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(identify(*jpeg), "64 48 " + expected + " Undefined") << quality;
    }
    EXPECT_TRUE(plat::encodeJPEG(frame, -1.0)) << "out-of-range qualities are clamped";
    // An empty image has no pixels to encode and yields no data.
    EXPECT_FALSE(plat::encodeJPEG(plat::Image(), 0.7));
}

TEST(JpegCodec, DecodesWhatCjpegWrites) {
    plat::Image picture = gradient(101, 67);  // sizes that are not multiples of the 16-pixel blocks
    for (bool grey : {false, true}) {
        std::vector<std::string> argv = {"cjpeg", "-quality", "95"};
        if (grey) {
            argv.push_back("-grayscale");
        }
        auto cjpeg = support::runProcess(argv, toPPM(picture));
        ASSERT_EQ(cjpeg.exitCode, 0) << cjpeg.err;

        plat::Error error;
        auto decoded = plat::decodeImage(bytesOf(cjpeg.out), &error);
        ASSERT_TRUE(decoded) << error.localizedDescription;
        ASSERT_EQ(decoded->width(), 101);
        ASSERT_EQ(decoded->height(), 67);
        if (grey) {
            // A grey file has one channel, which the decoder must repeat in red, green and blue
            // with full alpha. Shifts bind tighter than &, so p >> 16 & 0xFF is the red byte.
            uint32_t p = decoded->pixel(50, 30);
            EXPECT_EQ(p >> 24, 0xFFu);
            EXPECT_EQ(p >> 16 & 0xFF, p & 0xFF);
            EXPECT_EQ(p >> 8 & 0xFF, p & 0xFF);
        } else {
            EXPECT_LE(maxChannelDifference(picture, *decoded), 8);
        }
    }
}

// A JPEG of ours with an EXIF block (orientation 1) in the given byte order, which ImageMagick
// then rewrites with the orientation it is asked for.
Data withExif(const Data& jpeg, bool bigEndian) {
    // The lengths are given explicitly because the text contains zero bytes, and a string built
    // from the bare literal would stop at the first.
    std::string tiff = bigEndian
                           ? std::string("MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x01\0\0\0\0\0\0", 26)
                           : std::string("II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 26);
    std::string body = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xFF\xE1";
    // The segment length is written high byte first and counts its own two bytes but not the
    // marker. Here the body is 6 + 26 = 32 bytes, so the length is 34, written as 0x00 0x22.
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    segment += body;
    // The first two bytes are the start-of-image marker, which has to stay in front. The EXIF
    // segment goes directly behind it.
    Data out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(JpegCodec, KeepsExifOrientationWrittenByImageMagick) {
    auto plain = *plat::encodeJPEG(gradient(48, 32), 0.9);
    const char* names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                           "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    for (bool bigEndian : {false, true}) {
        for (int exif = 1; exif <= 8; ++exif) {
            // Little-endian input runs through all eight values. For big-endian input one value is
            // enough to show that the byte order is honoured, which keeps the number of processes
            // down to nine.
            if (bigEndian && exif != 6) {
                continue;
            }
            auto convert = support::runProcess({"/usr/bin/convert", "jpeg:-", "-orient", names[exif - 1], "jpeg:-"},
                                               textOf(withExif(plain, bigEndian)));
            ASSERT_EQ(convert.exitCode, 0) << convert.err;
            Data tagged = bytesOf(convert.out);
            // Read back with identify first, so that a failure further down points to our decoder
            // and not to a tag that was missing from the file.
            std::string seen = identify(tagged);
            ASSERT_TRUE(seen.ends_with(std::string(" ") + names[exif - 1])) << seen << ": the peer wrote the tag";

            auto decoded = plat::decodeImage(tagged);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(plat::exifOrientation(decoded->orientation()), exif) << names[exif - 1];
            // Values 5 to 8 stand for quarter turns, yet the width remains 48: the decoder reports
            // the orientation and leaves the turning to whoever draws.
            EXPECT_EQ(decoded->width(), 48) << "pixels stay as stored";
        }
    }
}

TEST(JpegCodec, PixelSizeNeedsOnlyTheHeaders) {
    auto jpeg = *plat::encodeJPEG(gradient(320, 200), 0.7);
    // The marker that starts a scan. The compressed pixels follow its header.
    const uint8_t sos[] = {0xFF, 0xDA};
    auto scan = std::search(jpeg.begin(), jpeg.end(), std::begin(sos), std::end(sos));
    ASSERT_NE(scan, jpeg.end());
    // Everything up to the end of the scan header; none of the compressed pixels.
    size_t scanHeader = size_t(scan[2]) << 8 | scan[3];
    // The length read above includes its own two bytes but not the marker, hence the extra 2: a
    // length of 12 keeps 14 bytes from the marker on.
    Data header(jpeg.begin(), scan + 2 + long(scanHeader));

    auto size = plat::jpegPixelSize(header);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 320);
    EXPECT_EQ(size->height, 200);

    plat::Error error;
    // The same bytes that were enough for the size hold no pixels, so decoding them must fail as
    // corrupt instead of giving a blank picture.
    EXPECT_FALSE(plat::decodeImage(header, &error));
    EXPECT_EQ(error.domain, plat::kImageCodecErrorDomain);
    EXPECT_EQ(error.code, long(plat::ImageCodecErrorCode::Corrupt));
}

// Frames shown smaller decode at the smallest of 1/1, 1/2, 1/4 and 1/8 that still covers the size
// shown, never at the slower scalings in between, with the pixels djpeg gives at that scaling.
TEST(JpegCodec, HalvedDecodingPicksTheSmallestHalvingThatCovers) {
    auto jpeg = *plat::encodeJPEG(gradient(1280, 720), 0.9);
    struct Case {
        int minWidth, minHeight, width, height;
    };
    // The pairs sit on either side of each step. 640x360 is exactly a half, but 641 is one pixel
    // too wide for it and gets the full size. 320x181 is one row too tall for a quarter and gets
    // the half. A minimum above the picture's own size, or 0x0, gives full size, and 1x1 stops at
    // an eighth.
    const Case cases[] = {
        {1280, 720, 1280, 720}, {1281, 720, 1280, 720}, {0, 0, 1280, 720},    {961, 540, 1280, 720},
        {960, 540, 1280, 720},  {641, 300, 1280, 720},  {640, 360, 640, 360}, {320, 181, 640, 360},
        {320, 180, 320, 180},   {300, 170, 320, 180},   {160, 90, 160, 90},   {1, 1, 160, 90},
    };
    for (const auto& c : cases) {
        auto decoded = plat::decodeJPEGHalvedAtLeast(jpeg, c.minWidth, c.minHeight);
        ASSERT_TRUE(decoded) << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ(decoded->width(), c.width) << c.minWidth << "x" << c.minHeight;
        EXPECT_EQ(decoded->height(), c.height) << c.minWidth << "x" << c.minHeight;
    }
    // The general decoder may stop between halvings: 1280x720 at 3/4 is exactly 960x540. The
    // halving decoder returned 1280x720 for the same minimum.
    EXPECT_EQ(plat::decodeJPEGAtLeast(jpeg, 960, 540)->width(), 960) << "any scaling: 3/4";

    auto quarter = plat::decodeJPEGHalvedAtLeast(jpeg, 320, 180);
    auto djpeg = support::runProcess({"djpeg", "-scale", "1/4", "-ppm"}, textOf(jpeg));
    ASSERT_EQ(djpeg.exitCode, 0) << djpeg.err;
    const std::string ours = toPPM(*quarter);
    // Equal lengths keep the loop below within both strings, and the headers are compared along
    // with the pixels.
    ASSERT_EQ(ours.size(), djpeg.out.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // The bytes pass through uint8_t because char may be signed: 0x7F and 0x80 are one level
        // apart but would otherwise count as 255.
        worst = std::max(worst, std::abs(int(uint8_t(ours[i])) - int(uint8_t(djpeg.out[i]))));
    }
    EXPECT_LE(worst, 1);
}

}  // namespace
