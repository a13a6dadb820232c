// Texture creation on the recording GL: compressed buffers go up level by level only where the GL
// reads PVRTC, and images larger than the GL's maximum are refused before their pixels exist.

#include "engine/renderer/tests/RendererFixture.h"
#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/PVRTextureLoader.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/PvrFiles.h"
#include "game3d/io/CDirectory.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using Calls = std::vector<std::string>;

// The recording GL; the resource manager's director goes with the test while that GL is in.
class TextureUpload : public lumo2d::testing::RecordingGLFixture {
protected:
    // Order matters: the base class goes last because it takes the recording GL away. The resource
    // pointer owns nothing; the test that sets it keeps the manager in a local unique_ptr, which
    // is gone by now, so the pointer is cleared before anything else runs.
    void TearDown() override {
        CAppEngine::m_pResource = nullptr;
        CDirectory::ResetCurrentForTesting();
        RecordingGLFixture::TearDown();
    }
};

TEST_F(TextureUpload, PvrtcLevelsGoUpOnlyWhereTheGLReadsThem) {
    // At 4 bits a pixel 16 x 16 takes 128 bytes and 8 x 8 takes 32. The 4 x 4 level would come to
    // 8, but PVRTC stores no level in less than 8 x 8 pixels' worth, so it takes 32 as well.
    std::vector<uint8_t> levels(128 + 32 + 32, 0x5A);  // 16 x 16, 8 x 8 and 4 x 4 at 4 bits a pixel
    TextureDescription description;
    description.m_nFormat = TextureDescription::FORMAT_PVRTC_RGBA_4BPP;
    description.m_nWidth = 16;
    description.m_nHeight = 16;
    description.m_nMipLevels = 3;
    // The description only points at the buffer, so the vector has to outlive both creations
    // below.
    description.m_pPixels = levels.data();

    CTexture without;
    without.CreateFromDescription(description, true, false);
    // Without the extension nothing goes up at all: the data is neither sent compressed nor
    // unpacked and sent as plain pixels.
    EXPECT_EQ(gl.countCalls("glCompressedTexImage2D("), 0u);
    EXPECT_EQ(gl.countCalls("glTexImage2D("), 0u);

    // The extension list changes between two creations in one process, so the answer must not be
    // remembered from the first one.
    gl.setString(GL_EXTENSIONS, "GL_OES_rgb8_rgba8 GL_IMG_texture_compression_pvrtc");
    gl.clearCalls();
    CTexture with;
    with.CreateFromDescription(description, true, false);
    // 0xDE1 is GL_TEXTURE_2D and 0x8C02 the 4-bit RGBA PVRTC format. The sizes 128, 32 and 32 add
    // up to the 192 bytes of the buffer, so the three levels use it up exactly.
    EXPECT_EQ(gl.callsStartingWith("glCompressedTexImage2D("),
              (Calls{"glCompressedTexImage2D(0xDE1, 0, 0x8C02, 16, 16, 0, 128, ptr)",
                     "glCompressedTexImage2D(0xDE1, 1, 0x8C02, 8, 8, 0, 32, ptr)",
                     "glCompressedTexImage2D(0xDE1, 2, 0x8C02, 4, 4, 0, 32, ptr)"}));
}

TEST_F(TextureUpload, PvrtcFilesGoUpCompressedOnlyWhereTheGLReadsThem) {
    const std::string file = testing::pvrFile({3, 3 /* PVRTC 4 bpp RGBA */, 0, 16, 16, 1, 3});
    uint32_t name = 0;
    PVRTextureHeader header;
    EXPECT_FALSE(PVRTTextureLoadFromPointer(file.data(), file.size(), &name, &header));
    // The refusal comes before a texture name is generated, so a failed load leaves nothing to
    // delete.
    EXPECT_EQ(gl.countCalls("glGenTextures("), 0u);

    // The pvrtc2 name begins with the whole pvrtc name, so a plain substring search would accept
    // it. The match has to be on a complete, space-separated word.
    gl.setString(GL_EXTENSIONS, "GL_IMG_texture_compression_pvrtc2 GL_OES_rgb8_rgba8");
    EXPECT_FALSE(PVRTTextureLoadFromPointer(file.data(), file.size(), &name, &header)) << "another extension";

    gl.setString(GL_EXTENSIONS, "GL_OES_rgb8_rgba8 GL_IMG_texture_compression_pvrtc");
    ASSERT_TRUE(PVRTTextureLoadFromPointer(file.data(), file.size(), &name, &header));
    EXPECT_NE(name, 0u);
    EXPECT_EQ(header.m_nMipLevels, 3u);
    // No clearCalls is needed before this, since the two refused loads sent no level.
    EXPECT_EQ(gl.callsStartingWith("glCompressedTexImage2D("),
              (Calls{"glCompressedTexImage2D(0xDE1, 0, 0x8C02, 16, 16, 0, 128, ptr)",
                     "glCompressedTexImage2D(0xDE1, 1, 0x8C02, 8, 8, 0, 32, ptr)",
                     "glCompressedTexImage2D(0xDE1, 2, 0x8C02, 4, 4, 0, 32, ptr)"}));
    EXPECT_EQ(gl.countCalls("glTexImage2D("), 0u);
}

// A PNG file of just a header, one scrap of image data and an end, claiming any size.
std::string pngClaiming(uint32_t width, uint32_t height) {
    std::string file("\x89PNG\r\n\x1A\n", 8);
    // A chunk is the data length, the four-letter type, the data and a checksum, with numbers
    // highest byte first. The length counts the data alone, while the checksum covers type and
    // data.
    auto chunk = [&file](const char* type, const std::string& data) {
        const uint32_t length = static_cast<uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            file += static_cast<char>(length >> shift);
        }
        const std::string body = std::string(type, 4) + data;
        file += body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        for (int shift = 24; shift >= 0; shift -= 8) {
            file += static_cast<char>(crc >> shift);
        }
    };
    std::string header;
    // 100000 is 0x186A0 and is written as 00 01 86 A0. With the five bytes below the header comes
    // to 13.
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header += static_cast<char>(value >> shift);
        }
    }
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after the second byte. The image data below is given its length for the same
    // reason.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    chunk("IHDR", header);
    chunk("IDAT", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", "");
    return file;
}

TEST_F(TextureUpload, ImagesLargerThanTheGLTakesAreRefusedUnread) {
    TestHome home;
    gl.setInteger(GL_MAX_TEXTURE_SIZE, 64);
    const std::string folder = home.path().string() + "/";
    auto write = [&folder](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + name, std::ios::binary) << bytes;
        return folder + name;
    };
    auto convert = [&folder](const std::string& size, const std::string& name) {
        EXPECT_EQ(support::runProcess({"convert", "-size", size, "xc:#336699", folder + name}).exitCode, 0);
        return folder + name;
    };
    // The manager must be installed before the loop, as the JPEG row is decoded through it and not
    // by the PNG path.
    std::unique_ptr<IResourceManager> resource(new ResourceLumo());
    CAppEngine::m_pResource = resource.get();
    struct Row {
        std::string file;
        bool loads;
    };
    // 64 itself is allowed and 65 on one side is enough for a refusal. The other side is 1 in
    // those rows, so width and height are each shown to be checked by themselves.
    const Row rows[] = {
        {convert("64x64", "fits.png"), true},
        {convert("65x1", "wide.png"), false},
        {convert("1x65", "tall.jpg"), false},
        {write("claims.png", pngClaiming(100000, 100000)), false},  // 30 GB if it were allocated
    };
    for (const Row& row : rows) {
        gl.clearCalls();
        std::unique_ptr<CTexture> texture(CTexture::LoadFile(row.file.c_str(), true, false));
        EXPECT_EQ(texture != nullptr, row.loads) << row.file;
        // One upload for the image that fits and none for a refused one.
        EXPECT_EQ(gl.countCalls("glTexImage2D("), row.loads ? 1u : 0u) << row.file;
    }
}

}  // namespace
}  // namespace Hollo3D
