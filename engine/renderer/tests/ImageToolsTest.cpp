// Decoders checked against the image tools: fixtures made with convert, cjpeg and cwebp, and the
// pixels the tools' own decoders give for them.

#include "engine/renderer/Image.h"
#include "engine/renderer/tests/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lumo2d {
namespace {

using PF = Texture2D::PixelFormat;
using testing::Bytes;
using testing::convert;
using testing::run;

// Each test has a command-line tool encode a small source picture, decodes the bytes with Image
// and compares the pixels with the output of a tool's own decoder. SetUp makes the sources in a
// fresh temporary directory, one plain 16x12 PNG and one with a gradient as its alpha, and
// TearDown removes the directory. JPEG, WebP and TGA must match byte for byte; TIFF may differ by
// 1 per byte and DDS by 12. The helpers cut the tools' headers off and turn rows over, so that
// both sides are bare pixel bytes.
class ImageToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/lumora-images-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_png = file("source.png");
        // The fixed seed keeps the plasma from changing between runs. Width and height differ, so
        // a decoder that swaps them cannot pass.
        convert({"-seed", "7", "-size", "16x12", "plasma:", m_png});
        m_alphaPng = file("alpha.png");
        // CopyOpacity takes the grey level of the gradient as the alpha of the plasma, so alpha
        // changes from row to row and a lost or flipped alpha channel shows.
        convert({m_png, "(", "-size", "16x12", "gradient:", ")", "-alpha", "off", "-compose", "CopyOpacity",
                 "-composite", m_alphaPng});
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string file(const std::string& name) const { return (m_dir / name).string(); }

    static Bytes read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The caller owns the returned reference and has to release it. ASSERT macros need a void
    // function, hence EXPECT: after a failed decode the image is still returned and the caller's
    // comparisons run on it.
    static Image* decode(const Bytes& bytes) {
        auto* image = new Image();
        EXPECT_TRUE(image->initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size())));
        return image;
    }

    // The pixels after a binary PNM header of three lines (P5/P6), or a PAM header up to ENDHDR.
    static Bytes pnmPixels(const Bytes& pnm) {
        // One char per byte, so an offset found in the text is also an offset into pnm.
        const std::string text(pnm.begin(), pnm.end());
        size_t at = text.find("ENDHDR\n");
        if (at != std::string::npos) {
            // 7 is the length of "ENDHDR\n"; the samples start right behind it.
            return Bytes(pnm.begin() + static_cast<long>(at + 7), pnm.end());
        }
        at = 0;
        // For "P6\n16 12\n255\n" the three steps end at 3, 9 and 13, and the pixels start at byte
        // 13. A comment line in the header would make the cut come too early.
        for (int line = 0; line < 3; ++line) {
            at = text.find('\n', at) + 1;
        }
        return Bytes(pnm.begin() + static_cast<long>(at), pnm.end());
    }

    // The size must be a whole multiple of height. With 16x12 RGB, 576 bytes give rows of 48, and
    // the output starts with bytes 528 to 575.
    static Bytes flipRows(const Bytes& pixels, int height) {
        const size_t row = pixels.size() / static_cast<size_t>(height);
        Bytes out;
        for (int y = height - 1; y >= 0; --y) {
            out.insert(out.end(), pixels.begin() + static_cast<long>(row * y),
                       pixels.begin() + static_cast<long>(row * (y + 1)));
        }
        return out;
    }

    std::filesystem::path m_dir;
    std::string m_png;
    std::string m_alphaPng;
};

TEST_F(ImageToolsTest, JpegEqualsDjpeg) {
    const std::string ppm = file("source.ppm");
    convert({m_png, ppm});
    // With -pnm, djpeg writes one byte per pixel for a grey file and three for a colour one, which
    // is the layout of I8 and RGB888.
    for (bool grey : {false, true}) {
        std::vector<std::string> args = {"cjpeg", "-quality", "85"};
        if (grey) {
            args.push_back("-grayscale");
        }
        args.push_back(ppm);
        const Bytes jpeg = run(args);
        Image* image = decode(jpeg);
        EXPECT_EQ(image->getRenderFormat(), grey ? PF::I8 : PF::RGB888);
        EXPECT_EQ(testing::pixelsOf(*image), pnmPixels(run({"djpeg", "-pnm"}, jpeg)));
        image->release();
    }
}

TEST_F(ImageToolsTest, WebpEqualsDwebp) {
    // Lossy, lossless, and lossy with alpha. The loop picks the alpha source by index 2, so the
    // order of these entries matters.
    const std::vector<std::vector<std::string>> modes = {{"-q", "80"}, {"-lossless"}, {"-q", "80", "-alpha_q", "100"}};
    for (size_t i = 0; i < modes.size(); ++i) {
        const std::string webp = file("x" + std::to_string(i) + ".webp");
        std::vector<std::string> args = {"cwebp", "-quiet"};
        args.insert(args.end(), modes[i].begin(), modes[i].end());
        args.insert(args.end(), {i == 2 ? m_alphaPng : m_png, "-o", webp});
        run(args);
        Image* image = decode(read(webp));
        // The first two modes encode the picture without the gradient alpha and still have to give
        // four channels, as dwebp does with -pam.
        EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
        EXPECT_EQ(testing::pixelsOf(*image), pnmPixels(run({"dwebp", "-quiet", "-pam", webp, "-o", "-"})));
        image->release();
    }
}

TEST_F(ImageToolsTest, TiffEqualsConvert) {
    // Tiles of 8x8 cover 16x12 with two rows of two, and the lower ones hold only four rows of the
    // picture, so the cut at the edge is tested too.
    const std::vector<std::vector<std::string>> variants = {
        {"-compress", "None"}, {"-define", "tiff:tile-geometry=8x8"}, {"-compress", "LZW"}, {"-depth", "16"}};
    for (const auto& variant : variants) {
        std::vector<std::string> args = {m_png};
        args.insert(args.end(), variant.begin(), variant.end());
        args.push_back("tiff:-");
        const Bytes tiff = convert(args);
        Image* image = decode(tiff);
        const Bytes expected = convert({"tiff:-", "-depth", "8", "rgba:-"}, tiff);
        const Bytes actual = testing::pixelsOf(*image);
        // Fatal on purpose: the loop below indexes both arrays by the size of actual.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            // Going from 16 bits to 8 can round either way, so neighbouring values count as equal.
            ASSERT_NEAR(actual[i], expected[i], 1) << variant[0] << " byte " << i;
        }
        image->release();
    }
}

TEST_F(ImageToolsTest, TgaEqualsConvertInFileOrder) {
    struct Row {
        std::vector<std::string> args;
        const char* raw;
        PF format;
    };
    const std::vector<Row> rows = {
        {{m_png, "-alpha", "off"}, "rgb:-", PF::RGB888},
        {{m_alphaPng}, "rgba:-", PF::RGBA8888},
        {{m_png, "-alpha", "off", "-compress", "RLE"}, "rgb:-", PF::RGB888},
        {{m_alphaPng, "-compress", "RLE"}, "rgba:-", PF::RGBA8888},
        {{m_png, "-colorspace", "Gray", "-type", "Grayscale"}, "gray:-", PF::I8},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = row.args;
        args.push_back("tga:-");
        Bytes tga = convert(args);
        // Byte 17 is the descriptor of the TGA header. Its bit 5 has to start clear, or setting it
        // for topFirst would change nothing and the flipped expectation would be wrong.
        ASSERT_EQ(tga[17] & 0x20, 0);
        // ImageMagick reads rows in file order whatever bit 5 says; the loader reverses them when it is set.
        const Bytes fileOrder = convert({"tga:-", "-depth", "8", row.raw}, tga);
        Bytes withId = tga;
        // Byte 0 is the length of the ID field that follows the 18-byte header. It must equal the
        // five bytes inserted there, which the loader has to skip to find the pixels.
        withId[0] = 5;
        withId.insert(withId.begin() + 18, {'h', 'e', 'l', 'l', 'o'});
        Bytes topFirst = withId;
        topFirst[17] |= 0x20;
        const std::vector<std::pair<Bytes, Bytes>> cases = {
            {tga, fileOrder}, {withId, fileOrder}, {topFirst, flipRows(fileOrder, 12)}};
        for (const auto& [file, expected] : cases) {
            Image* image = decode(file);
            // args[1] exists even for the row with one argument, because "tga:-" was appended to
            // it.
            EXPECT_EQ(image->getRenderFormat(), row.format) << args[1];
            EXPECT_EQ(testing::pixelsOf(*image), expected) << args[1];
            image->release();
        }
    }
}

TEST_F(ImageToolsTest, DdsLevelsAgreeWithConvert) {
    // The dxt1 file is made from the source without the gradient alpha, the other two from the one
    // with it.
    for (const char* compression : {"dxt1", "dxt3", "dxt5"}) {
        const Bytes dds = convert({std::string(compression) == "dxt1" ? m_png : m_alphaPng, "-define",
                                   std::string("dds:compression=") + compression, "-define", "dds:mipmaps=0", "dds:-"});
        Image* image = decode(dds);
        const Bytes expected = convert({"dds:-", "-depth", "8", "rgba:-"}, dds);
        // 16 * 12 * 4 = 768 bytes, the RGBA pixels of the full-size level, which the decoded data
        // must at least hold.
        const Bytes actual(image->getData(), image->getData() + 16 * 12 * 4);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            // Both sides decode the same compressed blocks, so the tolerance covers only how the
            // two decoders work out the colours, not the loss from compression.
            ASSERT_NEAR(actual[i], expected[i], 12) << compression << " byte " << i;
        }
        image->release();
    }
}

}  // namespace
}  // namespace lumo2d
