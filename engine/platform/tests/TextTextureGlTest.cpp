// A text texture on Mesa: premultiplied, the bitmap's size, and drawn on a quad it inks only the
// quad's pixels.

#include "engine/2d/FontDefinition.h"
#include "engine/platform/Device.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

class TextTextureGl : public testing::RealGLFixture {};

// The expected size comes from asking Device for the same text and font directly, so the texture
// is checked against the bitmap it is built from.
TEST_F(TextTextureGl, HelloDrawsInsideItsQuadOnly) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->initGLView();
    FontDefinition def;
    def._fontName = "DejaVu Sans";
    def._fontSize = 20;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    ASSERT_FALSE(
        Device::getTextureDataForText("Hello", def, Device::TextAlign::TOP, width, height, premultiplied).isNull());

    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("Hello", def));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getContentSize().width, width);
    EXPECT_EQ(texture->getContentSize().height, height);
    // The margins keep the quad, offset by 4 and 8 pixels, inside the framebuffer with at least
    // one column and row beyond it to test for stray ink.
    ASSERT_LT(width + 4, kWidth);
    ASSERT_LT(height + 8, kHeight);

    // The quad covers pixels [4, 4 + width) x [8, 8 + height) of the framebuffer.
    auto clipX = [](int px) { return px * 2.0f / kWidth - 1; };
    // Maps a pixel edge to clip space: 0 gives -1, kHeight / 2 gives 0 and kHeight gives 1.
    auto clipY = [](int px) { return px * 2.0f / kHeight - 1; };
    const float l = clipX(4), r = clipX(4 + width), b = clipY(8), t = clipY(8 + height);
    const Color4B white(255, 255, 255, 255);
    V3F_C4B_T2F_Quad quad;
    // The top corners take t = 0, so the bitmap's first row lands at the top although framebuffer
    // y grows upwards.
    quad.tl = {Vec3(l, t, 0), white, {0, 0}};
    quad.bl = {Vec3(l, b, 0), white, {0, texture->getMaxT()}};
    quad.tr = {Vec3(r, t, 0), white, {texture->getMaxS(), 0}};
    quad.br = {Vec3(r, b, 0), white, {texture->getMaxS(), texture->getMaxT()}};
    QuadCommand command;
    command.init(0, texture->getName(),
                 GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"),
                 BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, Mat4::IDENTITY);
    // The command is queued by address, so it and the quad must stay alive until render() has run.
    renderer->addCommand(&command);
    renderer->render();

    int inked = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 4 && x < 4 + width && y >= 8 && y < 8 + height;
            const uint8_t alpha = pixel(x, y)[3];
            if (inside) {
                inked += alpha != 0;
            } else {
                // Asserting ends the test at the first stray pixel instead of reporting each one.
                ASSERT_EQ(alpha, 0) << x << "," << y;
            }
        }
    }
    // Without a lower bound a quad that drew nothing would pass the loop above.
    EXPECT_GT(inked, 50);
    texture->release();
}

}  // namespace
}  // namespace lumo2d
