// The renderer on Mesa: quads read back in global z order, and under a model-view applied on the
// CPU. The director's projection is identity, so world coordinates are clip coordinates.

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumo2d {
namespace {

using testing::rgba;

class RendererGl : public testing::RealGLFixture {
protected:
    void SetUp() override {
        RealGLFixture::SetUp();
        const uint8_t white[4] = {255, 255, 255, 255};
        plat::gl::api().glGenTextures(1, &m_white);
        GL::bindTexture2D(m_white);
        plat::gl::api().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        plat::gl::api().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        m_renderer = Director::getInstance()->getRenderer();
        m_renderer->initGLView();
    }
    void TearDown() override {
        GL::deleteTexture(m_white);
        RealGLFixture::TearDown();
    }

    // A square of half side `half` around (x, y), in one colour.
    static V3F_C4B_T2F_Quad square(float x, float y, float half, Color4B color) {
        V3F_C4B_T2F_Quad quad;
        quad.tl = {Vec3(x - half, y + half, 0), color, {0, 1}};
        quad.bl = {Vec3(x - half, y - half, 0), color, {0, 0}};
        quad.tr = {Vec3(x + half, y + half, 0), color, {1, 1}};
        quad.br = {Vec3(x + half, y - half, 0), color, {1, 0}};
        return quad;
    }

    // The pixel under clip coordinates (x, y).
    std::array<uint8_t, 4> at(float x, float y) const {
        return pixel(static_cast<int>((x + 1) * 0.5f * kWidth), static_cast<int>((y + 1) * 0.5f * kHeight));
    }

    GLProgramState* state() { return GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"); }

    GLuint m_white = 0;
    Renderer* m_renderer = nullptr;
};

TEST_F(RendererGl, OverlappingQuadsShowInGlobalZOrder) {
    V3F_C4B_T2F_Quad red = square(-0.2f, 0, 0.4f, Color4B(255, 0, 0, 255));
    V3F_C4B_T2F_Quad blue = square(0.2f, 0, 0.4f, Color4B(0, 0, 255, 255));
    QuadCommand front, back;
    front.init(1, m_white, state(), BlendFunc::DISABLE, &red, 1, Mat4::IDENTITY);  // added first, drawn last
    back.init(-1, m_white, state(), BlendFunc::DISABLE, &blue, 1, Mat4::IDENTITY);
    m_renderer->addCommand(&front);
    m_renderer->addCommand(&back);

    m_renderer->render();

    EXPECT_EQ(at(0, 0), rgba(255, 0, 0, 255));     // overlap: red on top
    EXPECT_EQ(at(0.5f, 0), rgba(0, 0, 255, 255));  // blue alone
    EXPECT_EQ(at(-0.5f, 0), rgba(255, 0, 0, 255));
    EXPECT_EQ(at(0, 0.6f), rgba(0, 0, 0, 0));
}

TEST_F(RendererGl, TheModelViewIsAppliedOnTheCpu) {
    V3F_C4B_T2F_Quad quad = square(0, 0, 0.5f, Color4B(0, 255, 0, 255));
    Mat4 rotated = Mat4::IDENTITY;  // 45 degrees about z: the square becomes a diamond
    const float c = std::cos(static_cast<float>(M_PI) / 4), s = std::sin(static_cast<float>(M_PI) / 4);
    rotated.m[0] = c, rotated.m[1] = s, rotated.m[4] = -s, rotated.m[5] = c;
    QuadCommand command;
    command.init(0, m_white, state(), BlendFunc::DISABLE, &quad, 1, rotated);
    m_renderer->addCommand(&command);

    m_renderer->render();

    Vec3 corner(0.5f, 0.5f, 0);  // where the CPU puts a corner: on the y axis, 0.707 up
    rotated.transformPoint(&corner);
    EXPECT_EQ(at(corner.x, corner.y - 0.05f), rgba(0, 255, 0, 255));
    EXPECT_EQ(at(0.6f, 0), rgba(0, 255, 0, 255));   // beyond the unrotated square's side
    EXPECT_EQ(at(0.45f, 0.45f), rgba(0, 0, 0, 0));  // the unrotated square's corner is now empty
    EXPECT_EQ(m_renderer->getDrawnBatches(), 1);
}

}  // namespace
}  // namespace lumo2d
