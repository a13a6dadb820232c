/*
 * Compares the conversion of camera frames to BGRA with the one ffmpeg makes from the same bytes.
 * makeFrame has ffmpeg write one frame and then convert it, and largestDifference reduces two
 * results to the worst single byte. Agreement within 2 steps of 255 is enough, since two
 * converters may round differently.
 */
#include "platform/foundation/Files.h"
#include "platform/media/PixelConversion.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A test-pattern frame in `format`, written by ffmpeg, and ffmpeg's own BGRA of the same file
// (made with `output`'s options).
struct Frame {
    plat::Data bytes;
    plat::Data reference;
};

// Raw video has no header, so the input options must repeat the pixel format and size used in
// encode. Both files have fixed names and are overwritten by the next call, which is harmless
// because their bytes are read before returning.
Frame makeFrame(const TestHome& home, const std::vector<std::string>& encode, const std::vector<std::string>& input,
                const std::vector<std::string>& output = {}) {
    auto file = (home.path() / "frame").string();
    auto ref = (home.path() / "frame.bgra").string();
    std::vector<std::string> make{"ffmpeg",    "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240",
                                  "-frames:v", "1"};
    make.insert(make.end(), encode.begin(), encode.end());
    make.push_back(file);
    auto made = support::runProcess(make);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::string> convert{"ffmpeg", "-v", "error", "-y"};
    convert.insert(convert.end(), input.begin(), input.end());
    convert.insert(convert.end(), {"-i", file});
    convert.insert(convert.end(), output.begin(), output.end());
    convert.insert(convert.end(), {"-pix_fmt", "bgra", "-f", "rawvideo", ref});
    auto converted = support::runProcess(convert);
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    // A file that cannot be read becomes empty data, which the later checks then report.
    return {plat::files::readFile(file).value_or(plat::Data{}), plat::files::readFile(ref).value_or(plat::Data{})};
}

// Unequal sizes are reported as a failure, and the loop stops at the shorter one so that it never
// reads past either.
int largestDifference(const std::vector<uint8_t>& ours, const plat::Data& reference) {
    EXPECT_EQ(ours.size(), reference.size());
    int largest = 0;
    for (size_t i = 0; i < std::min(ours.size(), reference.size()); ++i) {
        largest = std::max(largest, std::abs(int(ours[i]) - int(reference[i])));
    }
    return largest;
}

TEST(PixelConversion, CameraFormatsMatchFfmpegsConversion) {
    TestHome home;
    auto yuyv = makeFrame(home, {"-pix_fmt", "yuyv422", "-f", "rawvideo"},
                          {"-f", "rawvideo", "-pix_fmt", "yuyv422", "-s", "320x240"});
    // YUYV takes 2 bytes a pixel, so 153600 for this frame, and BGRA takes 4, so 307200.
    auto ours = plat::media::yuyvToBGRA(yuyv.bytes.data(), yuyv.bytes.size(), 320, 240);
    ASSERT_TRUE(ours);
    EXPECT_LE(largestDifference(*ours, yuyv.reference), 2);

    auto mjpeg = makeFrame(home, {"-f", "mjpeg"}, {"-f", "mjpeg"});
    auto decoded = plat::media::mjpegToBGRA(mjpeg.bytes, 320, 240);
    ASSERT_TRUE(decoded);
    EXPECT_LE(largestDifference(*decoded, mjpeg.reference), 2);

    // A camera that gives another size than asked is scaled to the asked one on the way.
    auto scaled = makeFrame(home, {"-pix_fmt", "yuyv422", "-f", "rawvideo"},
                            {"-f", "rawvideo", "-pix_fmt", "yuyv422", "-s", "320x240"},
                            {"-sws_flags", "bicubic", "-s", "192x144"});
    auto small = plat::media::yuyvToBGRA(scaled.bytes.data(), scaled.bytes.size(), 320, 240, 192, 144);
    ASSERT_TRUE(small);
    EXPECT_LE(largestDifference(*small, scaled.reference), 2);

    // Sizes that do not match are refused.
    EXPECT_FALSE(plat::media::yuyvToBGRA(yuyv.bytes.data(), yuyv.bytes.size() - 2, 320, 240));
    // A width of 321 would need 154080 bytes, and YUYV stores pixels in pairs.
    EXPECT_FALSE(plat::media::yuyvToBGRA(yuyv.bytes.data(), yuyv.bytes.size(), 321, 240));
    // A JPEG carries its own size, here 320x240, which contradicts the one asked for.
    EXPECT_FALSE(plat::media::mjpegToBGRA(mjpeg.bytes, 640, 480));
    EXPECT_FALSE(plat::media::mjpegToBGRA(plat::Data{1, 2, 3}, 320, 240));
}

}  // namespace
