// The eighteen built-in programs on Mesa: they link, bind their attributes where the engine feeds
// them, list their user uniforms, and draw.

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace lumo2d {
namespace {

using BuiltInProgramsGl = testing::RealGLFixture;
using testing::rgba;

// Compared as a whole set, so a missing program and an unexpected extra one both fail. The
// spelling counts, including the mix of _NoMV and _noMVP endings.
const std::set<std::string> kNames = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
};

TEST_F(BuiltInProgramsGl, AllEighteenLink) {
    std::set<std::string> names;
    for (const auto& [name, program] : GLProgramCache::getInstance()->programs()) {
        names.insert(name);
        GLint linked = GL_FALSE;
        // The status is read from GL itself, so the check does not rest on what the program object
        // reports.
        plat::gl::api().glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << name;
        EXPECT_EQ(program->getUniform("LM_alpha_value"), nullptr) << name;
    }
    EXPECT_EQ(names, kNames);
    // The cache is asked by exact name: the _NoMV spelling finds the program and the _noMVP
    // spelling must give null.
    EXPECT_NE(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV"), nullptr);
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_noMVP"), nullptr);
}

// Draw code passes fixed attribute indices to GL, so position, colour and texture coordinates must
// sit at 0, 1 and 2 in the linked programs. A shifted index would feed one attribute's data to
// another.
TEST_F(BuiltInProgramsGl, AttributesAndUniformsSitWhereTheEngineFeedsThem) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* color = cache->getGLProgram("ShaderPositionColor_noMVP");
    EXPECT_EQ(color->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(color->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(cache->getGLProgram("ShaderPositionLengthTextureColor")->getVertexAttrib("a_texcoord")->index, 2u);

    Uniform* palette = cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette");
    // An assertion rather than an expectation, because the next line reads through the pointer.
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->size, 180);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor")->getUniformCount(), 1u);
}

// Positions in clip space: the director's projection and the model-view are identity.
const float kQuad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};

TEST_F(BuiltInProgramsGl, DrawsAColouredQuad) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const uint8_t colors[] = {255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255};
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");
    state->apply(Mat4::IDENTITY);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    // GL_TRUE normalizes the bytes, so 255 reaches the shader as 1.0 and 128 as about 0.502, which
    // is written back as 128.
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // Two opposite corners prove the extent, and the pixels just left of and just above the quad
    // must keep the clear colour.
    EXPECT_EQ(pixel(16, 16), rgba(255, 128, 0, 255));  // the quad covers pixels 16 to 47
    EXPECT_EQ(pixel(47, 47), rgba(255, 128, 0, 255));
    EXPECT_EQ(pixel(15, 30), rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel(30, 48), rgba(0, 0, 0, 0));
}

TEST_F(BuiltInProgramsGl, DrawsATexturedQuadFromUnitZero) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};  // 2x2
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    GL::bindTexture2D(texture);
    // The default minifying filter needs mipmaps, and without them the texture would be incomplete
    // and not sample its texels. Nearest filtering also keeps the four colours from blending.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    const float texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    // White vertex colours let the test expect each texel's colour unchanged.
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

    GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor")->apply(Mat4::IDENTITY);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, white);
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The first texel row lies at the bottom, where t is 0. Pixel 20 samples at (20.5 - 16) / 32,
    // about 0.14, in the first texel, and pixel 43 at about 0.86, in the second. The four points
    // therefore read red, green, blue and white, and a flipped or swapped axis would fail.
    EXPECT_EQ(pixel(20, 20), rgba(255, 0, 0, 255));
    EXPECT_EQ(pixel(43, 20), rgba(0, 255, 0, 255));
    EXPECT_EQ(pixel(20, 43), rgba(0, 0, 255, 255));
    EXPECT_EQ(pixel(43, 43), rgba(255, 255, 255, 255));
    GL::deleteTexture(texture);
}

}  // namespace
}  // namespace lumo2d
