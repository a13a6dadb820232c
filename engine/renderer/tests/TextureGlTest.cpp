// Textures on Mesa: a 16-bit texture drawn through the renderer shows its 4-bit colours, and an
// atlas drawn by a batch command shows each quad's texels.

#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumo2d {
namespace {

using testing::rgba;

// Within one step of each channel.
::testing::AssertionResult near(const std::array<uint8_t, 4>& actual, const std::array<uint8_t, 4>& expected) {
    for (size_t i = 0; i < 4; ++i) {
        // Both bytes are promoted to int before the subtraction, so the difference can be negative
        // and abs sees its real size: 0x87 against 0x88 gives -1 and passes, 0x86 gives -2 and
        // fails.
        if (std::abs(actual[i] - expected[i]) > 1) {
            return ::testing::AssertionFailure()
                   << "channel " << i << " is " << int(actual[i]) << ", expected " << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Puts the director's renderer on a live GL context, so each test can queue a command, draw with
// it and read pixels back. The base SetUp runs before the renderer is fetched and its view
// initialised.
class TextureGl : public testing::RealGLFixture {
public:
    void SetUp() override {
        RealGLFixture::SetUp();
        m_renderer = Director::getInstance()->getRenderer();
        m_renderer->initGLView();
    }

    // The whole clip space, texture coordinates (0, 0) bottom-left to (1, 1) top-right.
    static V3F_C4B_T2F_Quad fullScreen(float left = -1, float right = 1) {
        // White is the neutral vertex colour: a shader that multiplies it with the texel leaves
        // the texel as it was.
        const Color4B white(255, 255, 255, 255);
        V3F_C4B_T2F_Quad quad;
        quad.tl = {Vec3(left, 1, 0), white, {0, 1}};
        quad.bl = {Vec3(left, -1, 0), white, {0, 0}};
        quad.tr = {Vec3(right, 1, 0), white, {1, 1}};
        quad.br = {Vec3(right, -1, 0), white, {1, 0}};
        return quad;
    }

    Renderer* m_renderer = nullptr;
};

TEST_F(TextureGl, ASixteenBitTextureShowsItsFourBitColours) {
    // A 4-bit value n widens to n * 17, which repeats its hex digit: 0x8C4F splits into 8, C, 4, F
    // and is expected as 0x88, 0xCC, 0x44, 0xFF.
    const uint16_t texels[2] = {0x8C4F, 0x2E6F};  // left (0x88, 0xCC, 0x44), right (0x22, 0xEE, 0x66), opaque
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texels, sizeof texels, Texture2D::PixelFormat::RGBA4444, 2, 1, Size(2, 1)));
    texture->setAliasTexParameters();
    V3F_C4B_T2F_Quad quad = fullScreen();
    QuadCommand command;
    // The quad and the command are both passed by address. They are locals of the test and stay in
    // scope until render() has returned.
    command.init(0, texture->getName(),
                 GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"), BlendFunc::DISABLE,
                 &quad, 1, Mat4::IDENTITY);
    m_renderer->addCommand(&command);
    m_renderer->render();

    // One probe lies in each half of the picture, well away from the seam where the two texels
    // meet.
    EXPECT_TRUE(near(pixel(10, 30), rgba(0x88, 0xCC, 0x44, 0xFF)));
    EXPECT_TRUE(near(pixel(50, 30), rgba(0x22, 0xEE, 0x66, 0xFF)));
    texture->release();
}

TEST_F(TextureGl, ABatchCommandDrawsTheAtlasQuads) {
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texels, sizeof texels, Texture2D::PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
    texture->setAliasTexParameters();
    auto* atlas = new TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, 2));
    V3F_C4B_T2F_Quad left = fullScreen(-1, 0), right = fullScreen(0, 1);
    // All four corners of a quad get the same u, the centre of one texel in a two-texel row: (0 +
    // 0.5) / 2 = 0.25 is red and (1 + 0.5) / 2 = 0.75 is blue.
    for (V3F_C4B_T2F_Quad* quad : {&left, &right}) {  // each quad shows one texel
        const float u = quad == &left ? 0.25f : 0.75f;
        quad->tl.texCoords.u = quad->bl.texCoords.u = quad->tr.texCoords.u = quad->br.texCoords.u = u;
    }
    // Indices 0 and 1 use up the capacity of 2 given to initWithTexture.
    atlas->updateQuad(&left, 0);
    atlas->updateQuad(&right, 1);
    BatchCommand command;
    command.init(0, GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"), BlendFunc::DISABLE,
                 atlas, Mat4::IDENTITY);
    m_renderer->addCommand(&command);
    m_renderer->render();

    EXPECT_TRUE(near(pixel(10, 30), rgba(255, 0, 0, 255)));
    EXPECT_TRUE(near(pixel(50, 30), rgba(0, 0, 255, 255)));
    // The checks above are EXPECT, which carry on after a failure, so the references from new are
    // given up even when a colour is off.
    atlas->release();
    texture->release();
}

}  // namespace
}  // namespace lumo2d
