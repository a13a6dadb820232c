// The software ETC1 decoder against Mesa's: random valid blocks uploaded as GL_ETC1_RGB8_OES, drawn one
// texel per pixel and read back, equal what the decoder makes of the same blocks.

#include "engine/base/Configuration.h"
#include "engine/renderer/ETC1Decoder.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#ifndef GL_ETC1_RGB8_OES
// Defined here when the GL header lacks the extension's token, so the upload below compiles either
// way.
#define GL_ETC1_RGB8_OES 0x8D64
#endif

namespace lumo2d {
namespace {

class ETC1DecoderGl : public testing::RealGLFixture {};

TEST_F(ETC1DecoderGl, RandomBlocksDecodeAsMesaDecodesThem) {
    if (!Configuration::getInstance()->getValue("gl.supports_ETC1").asBool()) {
        GTEST_SKIP() << "this GL has no ETC1 textures";
    }
    constexpr int kSide = kWidth;  // one texel per pixel of the target
    // An ETC1 block covers 4x4 texels in 8 bytes, so this count times 8 is the full compressed
    // size. kSide has to be a multiple of 4, or the edge texels would have no block.
    constexpr int kBlocks = (kSide / 4) * (kSide / 4);
    // The fixed seed gives the same blocks on each run with the same standard library, so a
    // mismatch can be reproduced.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> blocks(kBlocks * 8);
    for (uint8_t& b : blocks) {
        b = static_cast<uint8_t>(byte(random));
    }
    // A differential block whose second colour leaves 0..31 is not valid ETC1 (decoders differ there):
    // such a channel gets delta 0.
    for (size_t block = 0; block < blocks.size(); block += 8) {
        // Bit 1 of byte 3 selects the differential mode. Blocks without it hold two independent
        // 4-bit colours per channel, which cannot overflow.
        if ((blocks[block + 3] & 2) == 0) {
            continue;
        }
        for (size_t c = block; c < block + 3; ++c) {
            const int base = blocks[c] >> 3;
            // The low three bits are a two's complement delta from -4 to 3. For byte 0xFB the base
            // is 31 and the delta 3; the sum 34 is out of range, so the byte becomes 0xF8.
            const int delta = (blocks[c] & 4) != 0 ? (blocks[c] & 7) - 8 : blocks[c] & 7;
            if (base + delta < 0 || base + delta > 31) {
                blocks[c] = static_cast<uint8_t>(blocks[c] & 0xF8);
            }
        }
    }
    std::vector<uint8_t> expected(kSide * kSide * 3);
    ASSERT_EQ(decodeETC1Image(blocks.data(), expected.data(), kSide, kSide, 3, kSide * 3), 0);

    const plat::gl::GLFunctions& gl = plat::gl::api();
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    GL::bindTexture2D(texture);
    // One level is uploaded, so the default minifying filter, which wants mipmaps, would leave the
    // texture incomplete. Nearest sampling also keeps neighbouring texels from blending into the
    // compared values.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, kSide, kSide, 0, static_cast<GLsizei>(blocks.size()),
                              blocks.data());
    // Stops here if GL refused the format or the data size, rather than reporting every texel as
    // different.
    ASSERT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Texture row 0 (the first block row) at the bottom, where read-back rows start.
    const Color4B white(255, 255, 255, 255);
    V3F_C4B_T2F_Quad quad;
    quad.tl = {Vec3(-1, 1, 0), white, {0, 1}};
    quad.bl = {Vec3(-1, -1, 0), white, {0, 0}};
    quad.tr = {Vec3(1, 1, 0), white, {1, 1}};
    quad.br = {Vec3(1, -1, 0), white, {1, 0}};
    QuadCommand command;
    // Blending is off and the corners are white, so neither the old target contents nor a vertex
    // tint changes the texels. The quad and the command are locals that stay alive until render()
    // returns.
    command.init(0, texture, GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"),
                 BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    renderer->addCommand(&command);
    renderer->render();

    std::vector<uint8_t> drawn(kWidth * kHeight * 4);
    m_context->renderTarget().glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    int mismatches = 0;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            // The decoder's rows are packed RGB, the read-back rows RGBA, hence the two strides.
            // Alpha is not compared.
            const uint8_t* want = &expected[(row * kSide + column) * 3];
            const uint8_t* got = &drawn[(row * kWidth + column) * 4];
            if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2]) {
                // Reports the first five differing texels in detail; the count goes on for the
                // final check.
                if (++mismatches <= 5) {
                    ADD_FAILURE() << "texel (" << column << ", " << row << "): ours " << int(want[0]) << ","
                                  << int(want[1]) << "," << int(want[2]) << " Mesa's " << int(got[0]) << ","
                                  << int(got[1]) << "," << int(got[2]);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    GL::deleteTexture(texture);
}

}  // namespace
}  // namespace lumo2d
