// PVR textures on Mesa: the test scene's cube map and terrain, versions 2 and 3 with their own
// level orders, and files that are cut short or lie about their sizes.

#include "game3d/core/PVRTextureLoader.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/core/tests/PvrFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::PvrShape;

// Loads PVR textures from the bundle and from handmade files, and compares what the GL holds with
// the bytes stored in the file. Tests of accepted pictures mostly go through CTexture::LoadFile
// and read pixels back with the rig, while tests of formats, cut files and false headers hand
// bytes straight to PVRTTextureLoadFromPointer through the fixture's load. The expected positions
// in a file follow from its 52-byte header and the level or face order of its version.
std::string pvrBundleFile(const std::string& name) {
    std::ifstream in(plat::Bundle::main().bundlePath() / "res_tavro" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The RGB565 pixel at (x, y) of a block of pixels, widened to 8 bits a channel.
Bytes rgb565At(const std::string& pixels, size_t start, int width, int x, int y) {
    const size_t at = start + (size_t(y) * size_t(width) + size_t(x)) * 2;
    // The low byte comes first. The casts to uint8_t stop a char of 0x80 or more from being
    // sign-extended into the other bits.
    const unsigned value = uint8_t(pixels[at]) | (uint8_t(pixels[at + 1]) << 8);
    const unsigned r = value >> 11, g = (value >> 5) & 63, b = value & 31;
    // Repeating the top bits at the bottom stretches each channel over the full range: a red of 31
    // becomes 248 | 7 = 255, and 0 stays 0.
    return {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255};
}

// Width is that of the level that was read back, not of the base level.
Bytes pvrPixelAt(const Bytes& rgba, int width, int x, int y) {
    const auto at = rgba.begin() + (y * width + x) * 4;
    return Bytes(at, at + 4);
}

::testing::AssertionResult pvrWithinOne(const Bytes& actual, const Bytes& expected) {
    // A difference of one is allowed because the GL may round differently when it widens 5 and 6
    // bit channels.
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > 1) {
            return ::testing::AssertionFailure()
                   << "channel " << i << " is " << int(actual[i]) << ", expected " << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

class PvrTextureGl : public ::testing::Test {
protected:
    // Loads the bytes as they stand (an exact heap copy, so the sanitizers see any read past them).
    bool load(const std::string& bytes, PVRTextureHeader& header, uint32_t& name) const {
        // Empty input still gets a one-byte block, while the size passed to the loader stays 0.
        std::unique_ptr<char[]> copy(new char[std::max<size_t>(bytes.size(), 1)]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        // Cleared first, so a non-zero name afterwards can only come from this call.
        name = 0;
        const bool loaded = PVRTTextureLoadFromPointer(copy.get(), bytes.size(), &name, &header);
        // Success and a texture name must go together: a failed load may not leave a name behind.
        EXPECT_EQ(loaded, name != 0);
        if (name != 0) {
            // Deleted at once, since the prefix test calls this for every length of a file. The
            // caller's name keeps its old number but no longer refers to a texture.
            plat::gl::api().glDeleteTextures(1, &name);
        }
        return loaded;
    }

    testing::EngineRig rig;
};

TEST_F(PvrTextureGl, TheSceneCubeMapLoadsClampedWithEachFaceInItsOwnColour) {
    const std::string name = "data_test/cubemap/Sorsele_256_565.pvr";
    std::unique_ptr<CTexture> sky(CTexture::LoadFile(name.c_str(), false, false));
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sky->m_bCubeMap);
    EXPECT_TRUE(sky->m_bFlip);
    EXPECT_EQ(sky->m_nWidth, 256u);
    EXPECT_EQ(sky->m_nHeight, 256u);
    EXPECT_EQ(rig.parameter(*sky, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE) << "clamped though repeat was asked";
    EXPECT_EQ(rig.parameter(*sky, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(rig.parameter(*sky, GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    const std::string file = pvrBundleFile(name);
    std::vector<Bytes> bottoms;
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const Bytes rgba = rig.pixels(*sky, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face));
        // A face takes 256 x 256 x 2 = 131072 bytes, so face 1 starts at 131124.
        const size_t start = 52 + size_t(face) * 256 * 256 * 2;  // version 2: face after face
        for (int y : {0, 128, 255}) {
            EXPECT_TRUE(pvrWithinOne(pvrPixelAt(rgba, 256, 100, y), rgb565At(file, start, 256, 100, y))) << "row " << y;
        }
        bottoms.push_back(pvrPixelAt(rgba, 256, 100, 255));
    }
    // The bottom pixels must differ between every two faces; if they were alike, the comparison
    // with the file could not tell swapped faces apart.
    for (size_t a = 0; a < bottoms.size(); ++a) {
        for (size_t b = a + 1; b < bottoms.size(); ++b) {
            EXPECT_NE(bottoms[a], bottoms[b]) << "faces " << a << " and " << b;
        }
    }
}

TEST_F(PvrTextureGl, TheSceneTerrainLoadsWithAllItsLevels) {
    const std::string name = "data_test/land.pvr";
    std::unique_ptr<CTexture> land(CTexture::LoadFile(name.c_str(), true, false));
    ASSERT_NE(land, nullptr);
    EXPECT_FALSE(land->m_bCubeMap);
    EXPECT_EQ(land->m_nWidth, 128u);
    // 128 is 2 to the power 7, so a full chain has eight levels, from 128 down to 1.
    for (int level = 0; level < 8; ++level) {
        EXPECT_EQ(rig.levelWidth(*land, level), 128 >> level) << level;
    }
    EXPECT_EQ(rig.parameter(*land, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(rig.parameter(*land, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_FLOAT_EQ(rig.anisotropy(*land), 2.0f);

    const std::string file = pvrBundleFile(name);
    for (int level : {0, 3, 7}) {
        SCOPED_TRACE(level);
        size_t start = 52;  // version 3 without metadata, one face
        // Skips the larger levels stored before this one: level 3 starts at 52 + (16384 + 4096 +
        // 1024) x 2 = 43060.
        for (int before = 0; before < level; ++before) {
            start += size_t(128 >> before) * size_t(128 >> before) * 2;
        }
        const int side = 128 >> level;
        const Bytes rgba = rig.pixels(*land, GL_TEXTURE_2D, level);
        // At level 7 the side is 1, and all three rows and the column come out as 0.
        for (int y : {0, side / 2, side - 1}) {
            EXPECT_TRUE(pvrWithinOne(pvrPixelAt(rgba, side, side / 3, y), rgb565At(file, start, side, side / 3, y)));
        }
    }
}

// Each (face, level) block of the file arrives at its own face and level, in both versions'
// orders; odd widths, BGRA and metadata included.
TEST_F(PvrTextureGl, EveryStoredBlockReachesItsFaceAndLevel) {
    struct Row {
        const char* what;
        PvrShape shape;
        Bytes texel;  // of the value v: the channels that read back as v, 255 or 0
    };
    // In texel, 1 stands for the block's own value and other numbers are expected as they are,
    // such as the 255 alpha of an RGB file. Face 5, level 2 of the cubes holds 5 x 16 + 2 + 1 =
    // 83. The 8 x 2 picture shrinks through 4 x 1 and 2 x 1 to 1 x 1, so its height must stop at 1
    // while its width goes on halving.
    const Row rows[] = {
        {"v3 RGBA cube, 3 levels", {3, 0x0808080861626772ULL, 4, 4, 4, 6, 3, 0}, {1, 1, 1, 1}},
        {"v2 RGBA cube, 3 levels", {2, 0x12, 4, 4, 4, 6, 3, 0}, {1, 1, 1, 1}},
        {"v3 RGB 3 x 5 with metadata", {3, 0x0008080800626772ULL, 3, 3, 5, 1, 1, 12}, {1, 1, 1, 255}},
        {"v2 BGRA 2 x 2, 2 levels", {2, 0x1A, 4, 2, 2, 1, 2, 0}, {1, 1, 1, 1}},
        {"v3 RGBA 8 x 2, 4 levels", {3, 0x0808080861626772ULL, 4, 8, 2, 1, 4, 0}, {1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = (rig.home().path() / "t.pvr").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // LoadFile opens it. Truncating matters because every row reuses the same path.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << testing::pvrFile(row.shape);
        std::unique_ptr<CTexture> texture(CTexture::LoadFile(path.c_str(), false, false));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->m_bCubeMap, row.shape.faces == 6);
        EXPECT_EQ(texture->m_nWidth, row.shape.width);
        EXPECT_EQ(texture->m_nHeight, row.shape.height);
        for (uint32_t face = 0; face < row.shape.faces; ++face) {
            for (uint32_t level = 0; level < row.shape.levels; ++level) {
                // The six cube face targets are consecutive GL constants, starting with positive
                // X.
                const GLenum target = row.shape.faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
                const uint8_t v = testing::pvrFill(face, level);
                Bytes expected;
                for (uint8_t channel : row.texel) {
                    expected.push_back(channel == 1 ? v : channel);
                }
                // One texel is enough because a block is filled with a single value. At (0, 0) the
                // width has no effect, so 1 is passed for every level.
                EXPECT_EQ(pvrPixelAt(rig.pixels(*texture, target, int(level)), 1, 0, 0), expected)
                    << "face " << face << " level " << level;
            }
        }
    }
}

TEST_F(PvrTextureGl, EveryUncompressedFormatOfBothTablesLoads) {
    const struct {
        uint64_t v2, v3;
        uint32_t bytesPerPixel;
    } formats[] = {
        {0x10, 0x0404040461626772ULL, 2},  // RGBA4444
        {0x11, 0x0105050561626772ULL, 2},  // RGB5A1
        {0x12, 0x0808080861626772ULL, 4},  // RGBA8888
        {0x13, 0x0005060500626772ULL, 2},  // RGB565
        {0x15, 0x0008080800626772ULL, 3},  // RGB888
        {0x16, 0x000000080000006CULL, 1},  // I8
        {0x17, 0x000008080000616CULL, 2},  // AI88
        {0x1A, 0x0808080861726762ULL, 4},  // BGRA8888
        {0x1B, 0x0000000800000061ULL, 1},  // A8
    };
    for (const auto& format : formats) {
        for (int version : {2, 3}) {
            SCOPED_TRACE(::testing::Message() << "v" << version << " " << std::hex << format.v2);
            // 6 x 2 with every level: rows of odd byte counts in the 3-byte and 1-byte formats
            const PvrShape shape{version, version == 2 ? format.v2 : format.v3, format.bytesPerPixel, 6, 2, 1, 3};
            PVRTextureHeader header;
            uint32_t name = 0;
            EXPECT_TRUE(load(testing::pvrFile(shape), header, name));
            // Checked as well as the result, since an upload can raise a GL error even though the
            // loader returned a name.
            EXPECT_EQ(plat::gl::api().glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

TEST_F(PvrTextureGl, BgraPixelsArriveInTheirOwnOrder) {
    std::string file = testing::pvrFile({2, 0x1A, 4, 1, 1, 1, 1});
    // Four different values are needed here: the files filled with one value would look the same
    // with red and blue swapped. The pixel follows the 52-byte header, and none of its bytes is 0,
    // which would end the literal early.
    file.replace(52, 4, "\x0A\x14\x1E\x28");  // blue 10, green 20, red 30, alpha 40
    const std::string path = (rig.home().path() / "bgra.pvr").string();
    std::ofstream(path, std::ios::binary) << file;
    std::unique_ptr<CTexture> texture(CTexture::LoadFile(path.c_str(), false, false));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(rig.pixels(*texture), (Bytes{30, 20, 10, 40}));
}

TEST_F(PvrTextureGl, EveryPrefixOfAValidFileGivesNull) {
    for (const PvrShape& shape :
         {PvrShape{3, 0x0808080861626772ULL, 4, 4, 4, 6, 3, 8}, PvrShape{2, 0x13, 2, 4, 2, 1, 3}}) {
        const std::string file = testing::pvrFile(shape);
        PVRTextureHeader header;
        uint32_t name = 0;
        // The whole file must load first, so that the failures below come from the missing bytes
        // alone.
        ASSERT_TRUE(load(file, header, name));
        EXPECT_EQ(header.m_nFaces, shape.faces);
        EXPECT_EQ(header.m_nMipLevels, shape.levels);
        // Runs from the empty file to one byte short, through the header, the metadata and each
        // level. The first shape has 52 + 8 + 6 x (16 + 4 + 1) x 4 = 564 bytes, the second 74.
        for (size_t length = 0; length < file.size(); ++length) {
            ASSERT_FALSE(load(file.substr(0, length), header, name)) << length << " of " << file.size();
        }
    }
}

TEST_F(PvrTextureGl, HeadersThatLieAboutTheirSizesGiveNull) {
    struct Row {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Offsets into a v3 header of a 4 x 4 RGBA8888 file with one level and one face.
    const Row rows[] = {
        {"width 0", 28, 0},
        {"width past the GL's largest", 28, 1u << 20},
        {"height of 2^31", 24, 0x80000000u},
        {"two faces", 40, 2},
        {"no faces", 40, 0},
        {"4 billion faces", 40, 0xFFFFFFFFu},
        {"no level", 44, 0},
        {"more levels than the size has", 44, 4},
        {"4 billion levels", 44, 0xFFFFFFFFu},
        {"metadata past the end", 48, 0xFFFFFFF0u},
        {"metadata eating the pixels", 48, 8},
        {"a 3D texture", 32, 2},
        {"an array", 36, 3},
        {"an unknown format", 8, 0x12345678u},
        {"six faces of a 4 x 8 picture", 24, 8},
    };
    const std::string valid = testing::pvrFile({});
    PVRTextureHeader header;
    uint32_t name = 0;
    // Shows that the unchanged file loads, so each rejection below is due to the patched field.
    ASSERT_TRUE(load(valid, header, name));
    for (const Row& row : rows) {
        std::string file = valid;
        testing::pvrPut(file, row.at, row.value);
        // This row needs a second field and 768 more bytes, enough for six 4 x 8 faces, so that
        // the faces not being square is what is left to reject.
        if (std::string(row.what) == "six faces of a 4 x 8 picture") {
            testing::pvrPut(file, 40, 6);
            file += std::string(4 * 8 * 4 * 6, 'x');
        }
        EXPECT_FALSE(load(file, header, name)) << row.what;
    }
    // Version 2: a mipmap count that wraps, and a cube-map flag without six faces' pixels.
    std::string wraps = testing::pvrFile({2, 0x12, 4, 4, 4, 1, 1});
    // Version 2 stores the levels after the first, so adding one to 0xFFFFFFFF wraps to 0.
    testing::pvrPut(wraps, 12, 0xFFFFFFFFu);
    EXPECT_FALSE(load(wraps, header, name));
    std::string cube = testing::pvrFile({2, 0x12, 4, 4, 4, 1, 1});
    // Sets the cube-map bit over format 0x12, while the file holds 64 bytes, one face, instead of
    // the 384 that six need.
    testing::pvrPut(cube, 16, 0x1012);
    EXPECT_FALSE(load(cube, header, name));
}

TEST_F(PvrTextureGl, PvrtcGivesNullWhereTheGLCannotReadIt) {
    // The null expected below only holds where the GL lacks this extension, so the test stops here
    // if it is present.
    ASSERT_FALSE(TextureHasExtension("GL_IMG_texture_compression_pvrtc"));
    const std::string path = (rig.home().path() / "pvrtc.pvr").string();
    // Zero bytes a pixel makes the builder size PVRTC blocks: 128, 32 and 32 bytes for the three
    // levels. The data is complete, which leaves the format as the reason for null.
    std::ofstream(path, std::ios::binary) << testing::pvrFile({3, 3, 0, 16, 16, 1, 3});
    EXPECT_EQ(CTexture::LoadFile(path.c_str(), true, false), nullptr);
}

}  // namespace
}  // namespace Hollo3D
