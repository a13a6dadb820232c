// Textures against the recording driver: pixel conversions, and what an upload asks of GL.

#include "engine/2d/FontDefinition.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace lumo2d {
namespace {

using PF = Texture2D::PixelFormat;

// Gives the one sample pixel that the conversion rows for this origin start from. Its channels
// differ from each other, so a swapped channel shows up in the result. The default case serves the
// single-byte I8 rows.
std::vector<uint8_t> originPixel(PF origin) {
    switch (origin) {
        case PF::RGBA8888:
            return {0x80, 0x40, 0xFF, 0xC0};
        case PF::RGB888:
            return {0x80, 0x40, 0xFF};
        case PF::AI88:
            return {0x9A, 0x40};
        default:
            return {0x9A};
    }
}

TEST(Texture2DConversion, ConvertsOnePixelByEachRule) {
    struct Row {
        PF origin;
        PF target;
        std::vector<uint8_t> expected;  // 16-bit words little-endian
    };
    // The 16-bit words pack the top bits of each channel. RGBA 80 40 FF C0 to RGB5A1 takes red 16,
    // green 8, blue 31 and alpha 1, giving 0x823F, stored as 3F 82. Alpha 0x40 becomes 0 in that
    // format and 0xC0 becomes 1. Origins without alpha come out opaque. Grey is a weighted sum:
    // 0.299 * 128 + 0.587 * 64 + 0.114 * 255 is about 104.9, rounded to 0x69.
    const std::vector<Row> rows = {
        {PF::RGBA8888, PF::RGB888, {0x80, 0x40, 0xFF}},
        {PF::RGBA8888, PF::RGB565, {0x1F, 0x82}},
        {PF::RGBA8888, PF::A8, {0xC0}},
        {PF::RGBA8888, PF::I8, {0x69}},
        {PF::RGBA8888, PF::AI88, {0x69, 0xC0}},
        {PF::RGBA8888, PF::RGBA4444, {0xFC, 0x84}},
        {PF::RGBA8888, PF::RGB5A1, {0x3F, 0x82}},
        {PF::RGB888, PF::RGBA8888, {0x80, 0x40, 0xFF, 0xFF}},
        {PF::RGB888, PF::RGB565, {0x1F, 0x82}},  // the word 0x821F
        {PF::RGB888, PF::I8, {0x69}},
        {PF::RGB888, PF::AI88, {0x69, 0xFF}},
        {PF::RGB888, PF::RGBA4444, {0xFF, 0x84}},
        {PF::RGB888, PF::RGB5A1, {0x3F, 0x82}},
        {PF::I8, PF::RGBA8888, {0x9A, 0x9A, 0x9A, 0xFF}},
        {PF::I8, PF::RGB888, {0x9A, 0x9A, 0x9A}},
        {PF::I8, PF::RGB565, {0xD3, 0x9C}},
        {PF::I8, PF::AI88, {0x9A, 0xFF}},
        {PF::I8, PF::RGBA4444, {0x9F, 0x99}},
        {PF::I8, PF::RGB5A1, {0xE7, 0x9C}},
        {PF::AI88, PF::RGBA8888, {0x9A, 0x9A, 0x9A, 0x40}},
        {PF::AI88, PF::RGB888, {0x9A, 0x9A, 0x9A}},
        {PF::AI88, PF::RGB565, {0xD3, 0x9C}},
        {PF::AI88, PF::A8, {0x40}},
        {PF::AI88, PF::I8, {0x9A}},
        {PF::AI88, PF::RGBA4444, {0x94, 0x99}},
        {PF::AI88, PF::RGB5A1, {0xE6, 0x9C}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> in = originPixel(row.origin);
        unsigned char* out = nullptr;
        size_t outLen = 0;
        PF format = Texture2D::convertDataToFormat(in.data(), in.size(), row.origin, row.target, &out, &outLen);
        EXPECT_EQ(format, row.target);
        // A real conversion must return a buffer other than the input. This is an ASSERT because
        // the free below would otherwise be handed the vector's own storage.
        ASSERT_NE(out, in.data());
        EXPECT_EQ(std::vector<uint8_t>(out, out + outLen), row.expected)
            << static_cast<int>(row.origin) << " -> " << static_cast<int>(row.target);
        // The converted buffer belongs to the caller and is released with free, not delete[].
        std::free(out);
    }

    // Pure red tells the weighted grey from a plain average: 0.299 * 255 is about 76, where the
    // average would be 85.
    const uint8_t red[4] = {255, 0, 0, 255};
    unsigned char* grey = nullptr;
    size_t greyLen = 0;
    Texture2D::convertDataToFormat(red, 4, PF::RGBA8888, PF::I8, &grey, &greyLen);
    EXPECT_EQ(grey[0], 76);
    std::free(grey);
}

// For a pair it has no rule for, the converter returns the origin format and hands back the input
// pointer and length. A caller must therefore compare the pointers before freeing the output,
// since it may be the input itself.
TEST(Texture2DConversion, LeavesWhatItCannotConvertAsItIs) {
    // The pairs cover missing rules between plain formats, a target equal to the origin, the AUTO
    // target, RGB565 as an origin and a compressed target.
    const std::vector<std::pair<PF, PF>> pairs = {
        {PF::I8, PF::A8},       {PF::RGB888, PF::A8},       {PF::RGBA8888, PF::BGRA8888}, {PF::RGBA8888, PF::RGBA8888},
        {PF::RGB888, PF::AUTO}, {PF::RGB565, PF::RGBA8888}, {PF::RGBA8888, PF::PVRTC4},
    };
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& [origin, target] : pairs) {
        unsigned char* out = nullptr;
        size_t outLen = 0;
        EXPECT_EQ(Texture2D::convertDataToFormat(pixels, 8, origin, target, &out, &outLen), origin);
        EXPECT_EQ(out, pixels);
        EXPECT_EQ(outLen, 8u);
    }
}

// Fixture for the upload tests. It fixes the largest texture side at 64 and the default pixel
// format at AUTO, so that the results depend on neither the driver's defaults nor the test that
// ran before.
class Texture2DTest : public testing::RecordingGLFixture {
public:
    void SetUp() override {
        RecordingGLFixture::SetUp();
        // The limit has to be set before gatherGPUInfo, which is the step that reads the driver's
        // values into the Configuration.
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 64);
        Configuration::getInstance()->gatherGPUInfo();
        // The default format is static and shared by all textures, so it is set here and again in
        // TearDown to keep one test's choice from reaching the next.
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
    }
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
        RecordingGLFixture::TearDown();
    }

    // A texture released at the end of the test.
    Texture2D* texture() {
        auto* made = new Texture2D();
        made->autorelease();
        return made;
    }

    // Makes a zero-filled image whose buffer size follows from the format's bits per pixel: 8 x 8
    // in PVRTC4 is 64 * 4 / 8 = 32 bytes. A format with 0 bits per pixel would give an empty
    // image, so a test that needs one changes the format afterwards.
    static Image* image(int width, int height, PF format) {
        auto* made = new Image();
        made->autorelease();
        const size_t length = static_cast<size_t>(width * height * Texture2D::getBitsPerPixelForFormat(format) / 8);
        // The extra byte keeps the request above zero, since calloc(0) may return null. The buffer
        // passes to the image and is not freed here.
        made->setData(static_cast<unsigned char*>(std::calloc(length + 1, 1)), static_cast<int64_t>(length));
        made->setSize(width, height);
        made->setRenderFormat(format);
        return made;
    }

    std::vector<std::string> alignments() const { return gl.callsStartingWith("glPixelStorei("); }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(256 * 4);
};

// The alignment is the largest of 8, 4, 2 and 1 that divides the bytes in a row. Three RGB888
// pixels take 9 bytes and get 1, two take 6 and get 2, four RGBA4444 pixels take 8 and get 8, and
// one RGBA8888 pixel takes 4 and gets 4.
TEST_F(Texture2DTest, ChoosesTheUnpackAlignmentFromTheRowSize) {
    struct Row {
        PF format;
        int width;
        const char* alignment;
    };
    for (const Row& row :
         {Row{PF::RGB888, 3, "glPixelStorei(0xCF5, 1)"}, Row{PF::RGB888, 2, "glPixelStorei(0xCF5, 2)"},
          Row{PF::RGBA4444, 4, "glPixelStorei(0xCF5, 8)"}, Row{PF::RGBA8888, 1, "glPixelStorei(0xCF5, 4)"}}) {
        gl.clearCalls();
        EXPECT_TRUE(texture()->initWithData(pixels.data(), pixels.size(), row.format, row.width, 1, Size()));
        EXPECT_EQ(alignments(), std::vector<std::string>{row.alignment});
    }
}

TEST_F(Texture2DTest, UploadsEachMipmapLevelAtHalfTheSize) {
    // The levels can share one buffer because the recording driver logs a pointer argument merely
    // as "ptr".
    MipmapInfo levels[4];
    for (MipmapInfo& level : levels) {
        level.address = pixels.data();
    }
    Texture2D* mipmapped = texture();
    // Each side is halved per level but never drops below 1, so 8 x 2 goes to 4 x 1, 2 x 1 and 1 x
    // 1. Four levels make the chain complete.
    ASSERT_TRUE(mipmapped->initWithMipmaps(levels, 4, PF::RGBA8888, 8, 2));

    EXPECT_EQ(gl.callsStartingWith("glTexImage2D("),
              (std::vector<std::string>{"glTexImage2D(0xDE1, 0, 6408, 8, 2, 0, 0x1908, 0x1401, ptr)",
                                        "glTexImage2D(0xDE1, 1, 6408, 4, 1, 0, 0x1908, 0x1401, ptr)",
                                        "glTexImage2D(0xDE1, 2, 6408, 2, 1, 0, 0x1908, 0x1401, ptr)",
                                        "glTexImage2D(0xDE1, 3, 6408, 1, 1, 0, 0x1908, 0x1401, ptr)"}));
    // The alignment is set once, to 1, for the whole chain, as the row size changes from level to
    // level.
    EXPECT_EQ(alignments(), std::vector<std::string>{"glPixelStorei(0xCF5, 1)"});
    EXPECT_TRUE(mipmapped->hasMipmaps());
    EXPECT_THAT(gl.calls(), ::testing::Contains("glTexParameteri(0xDE1, 0x2801, 9985)"));  // linear mipmap nearest
    EXPECT_EQ(mipmapped->getDescription(), "<Texture2D | Name = " + std::to_string(mipmapped->getName()) +
                                               " | Dimensions = 8 x 2 | Coordinates = (1.00, 1.00)>");
}

TEST_F(Texture2DTest, RefusesImagesWiderThanTheMaximum) {
    // The limit is inclusive: 64 passes and 65 fails, and it holds for the height as well as the
    // width. A null image is refused rather than dereferenced.
    EXPECT_TRUE(texture()->initWithImage(image(64, 1, PF::RGBA8888)));
    EXPECT_FALSE(texture()->initWithImage(image(65, 1, PF::RGBA8888)));
    EXPECT_FALSE(texture()->initWithImage(image(1, 65, PF::RGBA8888)));
    EXPECT_FALSE(texture()->initWithImage(nullptr));
}

TEST_F(Texture2DTest, ConvertsToTheDefaultFormatOrKeepsTheImagesUnderAuto) {
    Texture2D* kept = texture();
    ASSERT_TRUE(kept->initWithImage(image(2, 2, PF::RGB888)));
    EXPECT_EQ(kept->getPixelFormat(), PF::RGB888);

    // With a concrete default format, initWithImage converts the pixels before the upload, and the
    // texture reports the converted format instead of the image's.
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA8888);
    gl.clearCalls();
    Texture2D* converted = texture();
    ASSERT_TRUE(converted->initWithImage(image(2, 2, PF::RGB888)));
    EXPECT_EQ(converted->getPixelFormat(), PF::RGBA8888);
    EXPECT_EQ(gl.callsStartingWith("glTexImage2D("),
              std::vector<std::string>{"glTexImage2D(0xDE1, 0, 6408, 2, 2, 0, 0x1908, 0x1401, ptr)"});
}

TEST_F(Texture2DTest, SwitchesFilteringOnceAndRemembersItWithoutAName) {
    Texture2D* uploaded = texture();
    uploaded->initWithData(pixels.data(), 16, PF::RGBA8888, 2, 2, Size());
    gl.clearCalls();
    uploaded->setAliasTexParameters();
    // The second call finds the filter already set and sends nothing, so just one pair of
    // parameter calls is expected.
    uploaded->setAliasTexParameters();
    EXPECT_EQ(
        gl.callsStartingWith("glTexParameteri("),
        (std::vector<std::string>{"glTexParameteri(0xDE1, 0x2801, 9728)", "glTexParameteri(0xDE1, 0x2800, 9728)"}));

    // A texture that has no GL name yet can't be given parameters. The choice is only remembered,
    // without a single GL call, and the later upload applies it.
    Texture2D* empty = texture();
    gl.clearCalls();
    empty->setAliasTexParameters();
    EXPECT_TRUE(gl.calls().empty());
    empty->initWithData(pixels.data(), 16, PF::RGBA8888, 2, 2, Size());
    EXPECT_THAT(gl.calls(), ::testing::IsSupersetOf(
                                {"glTexParameteri(0xDE1, 0x2801, 9728)", "glTexParameteri(0xDE1, 0x2800, 9728)"}));
}

TEST_F(Texture2DTest, FailsOnAGLErrorButNotOnOneLeftFromBefore) {
    // GL keeps an error until somebody reads it. The upload has to clear old errors before its own
    // calls, or it would take this one for its own failure.
    gl.raiseError(GL_INVALID_ENUM);  // left by an earlier call
    EXPECT_TRUE(texture()->initWithData(pixels.data(), 16, PF::RGBA8888, 2, 2, Size()));

    MipmapInfo levels[2] = {{pixels.data(), 0}, {pixels.data(), 0}};
    // The error comes after level 1, the second of two levels, so the init has to fail although
    // level 0 went through.
    gl.raiseErrorAfter("glTexImage2D(0xDE1, 1,", GL_OUT_OF_MEMORY);
    Texture2D* failed = texture();
    EXPECT_FALSE(failed->initWithMipmaps(levels, 2, PF::RGBA8888, 2, 2));
    // A failed init leaves the format at AUTO and the width at 0, as in a texture that was never
    // loaded.
    EXPECT_EQ(failed->getPixelFormat(), PF::AUTO);
    EXPECT_EQ(failed->getPixelsWide(), 0);
}

TEST_F(Texture2DTest, AnImageInAFormatWithoutARowIsNotUploaded) {
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PF::S3TC_DXT1), 0);
    // The image is built as RGBA8888 and relabelled afterwards, because the helper would compute a
    // length of 0 from a format with 0 bits per pixel.
    Image* compressed = image(4, 4, PF::RGBA8888);
    compressed->setRenderFormat(PF::S3TC_DXT1);
    // Such an image does not count as compressed, so the check for compressed formats doesn't
    // catch it and initWithImage must refuse it by another test.
    EXPECT_FALSE(compressed->isCompressed());
    EXPECT_FALSE(texture()->initWithImage(compressed));
}

TEST_F(Texture2DTest, UploadsPVRTCOnlyWhereTheGPUHasIt) {
    Image* pvr = image(8, 8, PF::PVRTC4);
    EXPECT_FALSE(texture()->initWithImage(pvr));

    gl.setString(GL_EXTENSIONS, "GL_IMG_texture_compression_pvrtc");
    // The extension string alone changes nothing for the texture code; the capabilities have to be
    // gathered again before PVRTC is accepted.
    Configuration::getInstance()->gatherGPUInfo();
    gl.clearCalls();
    EXPECT_TRUE(texture()->initWithImage(pvr));
    EXPECT_EQ(gl.callsStartingWith("glCompressedTexImage2D("),
              std::vector<std::string>{"glCompressedTexImage2D(0xDE1, 0, 0x8C00, 8, 8, 0, 32, ptr)"});
}

// Refusals before the device is asked to draw anything.
TEST_F(Texture2DTest, TextNeedsTextAndAKnownVerticalAlignment) {
    FontDefinition definition;
    EXPECT_FALSE(texture()->initWithString(nullptr, definition));
    EXPECT_FALSE(texture()->initWithString("", definition));
    // The value 3 stands for an alignment the text code does not know. The text is non-empty here,
    // so the alignment is the only reason left to refuse.
    definition._vertAlignment = static_cast<TextVAlignment>(3);
    EXPECT_FALSE(texture()->initWithString("Lumora", definition));
    // No texture name was generated, so a refused text leaves nothing behind in GL.
    EXPECT_EQ(gl.countCalls("glGenTextures("), 0u);
}

TEST_F(Texture2DTest, ImagePremultipliesItsPixels) {
    const uint8_t rgba[4] = {200, 100, 50, 128};
    Image* made = new Image();
    made->autorelease();
    ASSERT_TRUE(made->initWithRawData(rgba, 4, 1, 1, 8));
    // A zero width is refused without touching the pixels loaded before, which the expectations
    // below still read.
    EXPECT_FALSE(made->initWithRawData(rgba, 4, 0, 1, 8));
    made->premultipliedAlpha();
    // Each colour is scaled by alpha 128 / 255 and the fraction dropped: 200 gives 100, 100 gives
    // 50 and 50 gives 25. Alpha itself stays at 128.
    EXPECT_EQ(std::vector<uint8_t>(made->getData(), made->getData() + 4), (std::vector<uint8_t>{100, 50, 25, 128}));
    EXPECT_TRUE(made->hasPremultipliedAlpha());
    EXPECT_EQ(made->getBitPerPixel(), 32);
    EXPECT_TRUE(made->hasAlpha());
}

}  // namespace
}  // namespace lumo2d
