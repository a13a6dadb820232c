// Textures on Mesa: image files of every kind come up with the filters, wrap and mipmaps their
// size and request give, pixels as ImageMagick reads the file; the texture cache loads a name once;
// text textures show their text.

#include "game3d/core/CTextureDC.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/core/tests/EngineRig.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using Bytes = std::vector<uint8_t>;

// GoogleTest builds a new fixture for each test, so the rig and the home directory that holds the
// image files start afresh every time. Paths come from file(), which keeps a test's images
// together under that home.
class TextureFilesGl : public ::testing::Test {
protected:
    // The flag is static and outlives the fixture. Putting it back here also covers a test that a
    // failed ASSERT leaves before its own last line.
    ~TextureFilesGl() override { CTexture::s_bPremultiplyPNG = true; }

    // An image made by convert; the last argument names the file (with an optional "FORMAT:").
    std::string make(const std::string& name, std::vector<std::string> arguments) const {
        const std::string path = file(name);
        std::string& target = arguments.back();
        // Only the name is swapped for the full path, so a format prefix survives: with the name
        // "half.png", "PNG32:half.png" becomes "PNG32:" and the path. The last argument has to
        // contain the name, because replace throws when find returns npos.
        target.replace(target.find(name), name.size(), path);
        // Inserting at the front may move the strings and leaves the reference to the last
        // argument dangling, so the path has to be in place before this.
        arguments.insert(arguments.begin(), "convert");
        const support::ProcessResult made = support::runProcess(arguments);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }
    std::string file(const std::string& name) const { return (rig.home().path() / name).string(); }

    // The file's pixels as convert reads them: 8-bit RGBA, straight alpha.
    static Bytes convertReads(const std::string& path) {
        // The "rgba:-" output is raw pixels on standard output with no header, so the byte count
        // is width x height x 4 and can be compared directly with what the rig reads back.
        const support::ProcessResult read = support::runProcess({"convert", path, "-depth", "8", "rgba:-"});
        EXPECT_EQ(read.exitCode, 0) << read.err;
        return Bytes(read.out.begin(), read.out.end());
    }

    testing::EngineRig rig;
};

::testing::AssertionResult withinOne(const Bytes& actual, const Bytes& expected) {
    // Unequal sizes end the comparison here, so the loop can index both buffers with one counter.
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        // The bytes are promoted to int before the subtraction, so 3 - 5 gives -2 and not a
        // wrapped value. A difference of one is let through as rounding; two is a failure.
        if (std::abs(actual[i] - expected[i]) > 1) {
            return ::testing::AssertionFailure()
                   << "byte " << i << " is " << int(actual[i]) << ", expected " << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TextureFilesGl, SizeAndRequestDecideFiltersWrapAndMipmaps) {
    struct Row {
        const char* size;
        bool clamp;
        GLint wrap;
        GLint minFilter;
        bool mipmaps;
        float anisotropy;
    };
    // All rows ask for mipmaps. The 100x60 image gets neither them nor repeat, since its sides are
    // not powers of two; the 64x64 one gets mipmaps either way and repeats unless clamping is
    // asked for. Anisotropy above 1 is expected only together with mipmaps.
    const Row rows[] = {
        {"100x60", false, GL_CLAMP_TO_EDGE, GL_LINEAR, false, 1.0f},
        {"64x64", false, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, true, 2.0f},
        {"64x64", true, GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, true, 2.0f},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.size) + (row.clamp ? " clamped" : ""));
        const std::string name = "size" + std::to_string(n++) + ".png";
        // LoadFile hands over a texture the caller has to delete, hence the unique_ptr here and in
        // the tests below.
        std::unique_ptr<CTexture> texture(
            CTexture::LoadFile(make(name, {"-size", row.size, "xc:#204060", name}).c_str(), row.clamp, true));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::to_string(texture->m_nWidth) + "x" + std::to_string(texture->m_nHeight), row.size);
        EXPECT_EQ(rig.parameter(*texture, GL_TEXTURE_WRAP_S), row.wrap);
        EXPECT_EQ(rig.parameter(*texture, GL_TEXTURE_WRAP_T), row.wrap);
        EXPECT_EQ(rig.parameter(*texture, GL_TEXTURE_MIN_FILTER), row.minFilter);
        EXPECT_EQ(rig.parameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(rig.hasMipmaps(*texture), row.mipmaps);
        EXPECT_FLOAT_EQ(rig.anisotropy(*texture), row.anisotropy);
        EXPECT_FALSE(texture->m_bFlip);
    }
}

TEST_F(TextureFilesGl, PngPixelsOfEveryKindArriveAsConvertReadsThem) {
    struct Row {
        const char* kind;  // as pngcheck names it
        std::vector<std::string> arguments;
    };
    // The bit counts are per pixel, not per channel: 48 is three channels of 16, 64 is four of 16,
    // and 16 for grey with alpha is two of 8. The prefixes and png: defines hold convert to that
    // layout, which it might otherwise reduce to a smaller one.
    const Row rows[] = {
        {"48-bit RGB", {"-size", "8x4", "gradient:rgb(10,200,30)-rgb(250,40,120)", "-depth", "16", "PNG48:f.png"}},
        {"64-bit RGB+alpha",
         {"-size", "8x4", "gradient:rgba(10,200,30,0.2)-rgba(250,40,120,0.9)", "-depth", "16", "PNG64:f.png"}},
        {"8-bit palette", {"-size", "8x4", "gradient:red-blue", "-colors", "5", "PNG8:f.png"}},
        {"8-bit grayscale",
         {"-size", "8x4", "gradient:white-black", "-define", "png:color-type=0", "-define", "png:bit-depth=8",
          "f.png"}},
        {"16-bit grayscale+alpha",
         {"-size", "8x4", "gradient:white-black", "(", "-size", "8x4", "gradient:gray(20%)-gray(90%)", ")", "-alpha",
          "off", "-compose", "copy_opacity", "-composite", "-define", "png:color-type=4", "-define", "png:bit-depth=8",
          "f.png"}},
    };
    CTexture::s_bPremultiplyPNG = false;  // straight alpha, as convert reports it
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // The rows are const, so the file name is put into a copy.
        std::vector<std::string> arguments = row.arguments;
        const std::string name = "kind" + std::to_string(n++) + ".png";
        std::string& target = arguments.back();
        // The 5 is the length of "f.png"; "PNG48:f.png" becomes "PNG48:kind0.png", which make then
        // extends to the full path.
        target.replace(target.find("f.png"), 5, name);
        const std::string path = make(name, arguments);
        // This proves that convert really wrote the layout the row names. Without it a row could
        // pass while testing some other kind of PNG.
        const support::ProcessResult checked = support::runProcess({"pngcheck", path});
        ASSERT_NE(checked.out.find(row.kind), std::string::npos) << checked.out;

        std::unique_ptr<CTexture> texture(CTexture::LoadFile(path.c_str(), true, false));
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(withinOne(rig.pixels(*texture), convertReads(path)));
    }
    CTexture::s_bPremultiplyPNG = true;
}

TEST_F(TextureFilesGl, TranslucentPngPixelsArePremultiplied) {
    // An alpha of 0.50196 is 128 out of 255. The test relies on the premultiply flag being on,
    // which the fixture's destructor restores after tests that turn it off.
    const std::string path = make("half.png", {"-size", "2x2", "xc:rgba(200,100,50,0.50196)", "PNG32:half.png"});
    std::unique_ptr<CTexture> texture(CTexture::LoadFile(path.c_str(), false, false));
    ASSERT_NE(texture, nullptr);
    const Bytes pixels = rig.pixels(*texture);
    // Each colour is scaled by 128/255: 200 gives 100.4, 100 gives 50.2 and 50 gives 25.1, stored
    // as 100, 50 and 25. Alpha itself stays 128. The image is one flat colour, so its first pixel
    // is enough.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{100, 50, 25, 128}));
}

// Writes a PVR (version 2) file of 8 x 8 RGB565 pixels.
std::string rgb565Pvr() {
    // The header is 52 bytes, all zero to begin with, so fields that are not written below stay
    // zero.
    std::string header(52, '\0');
    // Stores a value with its lowest byte first: 128 becomes 80 00 00 00 in hex.
    auto put = [&header](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            header[at + size_t(i)] = static_cast<char>(value >> (8 * i));
        }
    };
    // In order: the header's own size, height, width, the format flags and the size of the pixel
    // data, 8 x 8 x 2 = 128 bytes.
    put(0, 52);
    put(4, 8);
    put(8, 8);
    put(16, 0x13);  // RGB565
    put(20, 8 * 8 * 2);
    // Four zeros give way to four letters, so the header keeps its length and the whole file is 52
    // + 128 = 180 bytes.
    header.replace(44, 4, "PVR!");
    return header + std::string(8 * 8 * 2, '\x11');
}

TEST_F(TextureFilesGl, OtherFilesGoThroughTheResourceManagersDecoder) {
    const std::string upper = make("photo.JPG", {"-size", "16x8", "xc:rgb(200,60,20)", "JPG:photo.JPG"});
    std::unique_ptr<CTexture> photo(CTexture::LoadFile(upper.c_str(), true, false));
    ASSERT_NE(photo, nullptr) << "the extension is read in any case";
    EXPECT_TRUE(withinOne(rig.pixels(*photo), convertReads(upper)));

    const std::string grey = make("grey.jpg", {"-size", "16x8", "xc:gray(40%)", "-colorspace", "Gray", "grey.jpg"});
    // Makes sure the file is stored with a grey channel; an RGB file of the same shade would pass
    // the pixel check without testing grey input.
    ASSERT_NE(support::runProcess({"identify", "-format", "%[channels]", grey}).out.find("gray"), std::string::npos);
    std::unique_ptr<CTexture> greyTexture(CTexture::LoadFile(grey.c_str(), true, false));
    ASSERT_NE(greyTexture, nullptr);
    const Bytes greyPixels = rig.pixels(*greyTexture);
    // 40% of 255 is 102. The single grey value has to reach red, green and blue, with alpha filled
    // in as opaque.
    EXPECT_TRUE(withinOne(Bytes(greyPixels.begin(), greyPixels.begin() + 4), {102, 102, 102, 255}));

    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. The same bytes are refused here as .jpg and accepted below as .pvr, so the
    // extension decides the outcome.
    std::ofstream(file("packed.jpg"), std::ios::binary) << rgb565Pvr();
    EXPECT_EQ(CTexture::LoadFile(file("packed.jpg").c_str(), true, false), nullptr) << "16-bit pixels";
    const std::string bitmap = make("bitmap.bmp", {"-size", "4x4", "xc:red", "BMP3:bitmap.bmp"});
    EXPECT_EQ(CTexture::LoadFile(bitmap.c_str(), true, false), nullptr) << "no decoder reads BMP";
    std::ofstream(file("flat.pvr"), std::ios::binary) << rgb565Pvr();
    EXPECT_NE(std::unique_ptr<CTexture>(CTexture::LoadFile(file("flat.pvr").c_str(), true, false)), nullptr);
    // The content is a proper PNG, which leaves the extension as the reason for the refusal.
    const std::string named = make("named.dds", {"-size", "4x4", "xc:red", "PNG:named.dds"});
    EXPECT_EQ(CTexture::LoadFile(named.c_str(), true, false), nullptr) << "unknown extension";
    EXPECT_EQ(CTexture::LoadFile(file("missing.png").c_str(), true, false), nullptr);
}

TEST_F(TextureFilesGl, TheCacheLoadsANameOnceAndRemembersNoFailure) {
    const std::string path = make("card.png", {"-size", "8x8", "xc:green", "card.png"});
    // Kept as a plain pointer: the cache still lists the texture, and a unique_ptr here would
    // delete it under the cache.
    CTexture* first = LoadTextureCached(path.c_str(), true, false);
    ASSERT_NE(first, nullptr);
    std::filesystem::remove(path);
    EXPECT_EQ(LoadTextureCached(path.c_str(), true, false), first) << "found by name, no file read";
    EXPECT_EQ(first->m_strName, path);
    EXPECT_EQ(first->m_nRefCount, 0) << "holders attach it themselves";

    // The file does not exist yet. The failed load must leave the cache at one entry, or the load
    // after the file is made would find the failure again.
    const std::string later = file("later.png");
    EXPECT_EQ(LoadTextureCached(later.c_str(), true, false), nullptr);
    EXPECT_EQ(TextureCache().size(), 1u);
    make("later.png", {"-size", "8x8", "xc:blue", "later.png"});
    CTexture* loaded = LoadTextureCached(later.c_str(), true, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, first);
    EXPECT_EQ(TextureCache().size(), 2u);
}

TEST_F(TextureFilesGl, TheWhiteTextureAndRenderTargets) {
    CTexture::CreateWhite();
    CTexture* white = CAppEngine::m_pTexWhite;
    ASSERT_NE(white, nullptr);
    CTexture::CreateWhite();
    EXPECT_EQ(CAppEngine::m_pTexWhite, white) << "made once";
    // Four bytes in all, so the texture is a single opaque white pixel.
    EXPECT_EQ(rig.pixels(*white), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(rig.parameter(*white, GL_TEXTURE_WRAP_S), GL_REPEAT);

    std::unique_ptr<CTexture> colour(CTexture::CreateColorTarget(100, 50));
    EXPECT_EQ(colour->m_nWidth, 100u);
    EXPECT_EQ(colour->m_nHeight, 50u);
    EXPECT_EQ(rig.parameter(*colour, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(rig.parameter(*colour, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(rig.pixels(*colour).size(), 100u * 50 * 4) << "the target can be drawn into and read";
    std::unique_ptr<CTexture> depth(CTexture::CreateDepthTarget(64, 64));
    EXPECT_EQ(rig.parameter(*depth, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(rig.parameter(*depth, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    // GL holds an error until it is asked for, so one query at the end also answers for earlier
    // calls.
    EXPECT_EQ(plat::gl::api().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureFilesGl, TextTexturesShowTheirText) {
    CTextureDC text(64, 32);
    EXPECT_TRUE(text.m_bFlip) << "flagged until the first text";
    // The alignment and size are set first because SetText takes only the string.
    text.m_textRequest.m_nFlags = STextRequest::TEXT_CENTER;
    text.m_textRequest.m_fFontSize = 24.0f;
    text.SetText("Hi");
    EXPECT_FALSE(text.m_bFlip);
    Bytes pixels = rig.pixels(text);
    int opaque = 0;
    // Starts at the first alpha byte and steps a whole pixel at a time. The bound below is low, 10
    // of 2048 pixels, so it does not depend on the exact glyph shapes.
    for (size_t i = 3; i < pixels.size(); i += 4) {
        opaque += pixels[i] == 255 ? 1 : 0;
    }
    EXPECT_GT(opaque, 10);

    // An empty text has to wipe the old one: every byte, alpha included, must be zero, or "Hi"
    // would still show.
    text.SetText("");
    pixels = rig.pixels(text);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace Hollo3D
