// Program states against the recording driver, which reports the same uniforms for every program.

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

using GLProgramStateTest = testing::RecordingGLFixture;

TEST_F(GLProgramStateTest, UsersOfOneProgramShareOneState) {
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The state refers to the program held by the program cache, not to a copy of its own.
    EXPECT_EQ(first->getGLProgram(), GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor_noMVP"));
    EXPECT_NE(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor"), first);
    // An unknown program name gives null rather than an empty state, so callers have to check.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderNoSuchProgram"), nullptr);
}

TEST_F(GLProgramStateTest, AppliesAnUnchangedUniformValueOnce) {
    // The driver has to report u_color before the state is created, since the state's uniform
    // count, asserted below, comes from what was reported.
    gl.addUniform("u_color", GL_FLOAT_VEC4, 5);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_EQ(state->getUniformCount(), 1u);
    gl.clearCalls();

    state->setUniformVec4("u_color", Vec4(1, 0.5f, 0, 1));
    // No program has this uniform. Had the value reached GL, a second glUniform4f would show up in
    // the check below.
    state->setUniformVec4("u_missing", Vec4(1, 1, 1, 1));
    state->apply(Mat4::IDENTITY);
    state->apply(Mat4::IDENTITY);

    EXPECT_EQ(gl.callsStartingWith("glUniform4f("), std::vector<std::string>{"glUniform4f(5, 1, 0.5, 0, 1)"});
}

TEST_F(GLProgramStateTest, ASamplerValueBindsItsTextureOnItsUnit) {
    gl.addUniform("u_mask", GL_SAMPLER_2D, 6);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture");
    state->getUniformValue("u_mask")->setTexture(42, 3);
    gl.clearCalls();

    state->applyUniforms();

    // The sampler uniform gets the unit number 3, while glActiveTexture gets GL_TEXTURE0 + 3,
    // which is 0x84C3. The texture 42 appears as 0x2A, bound to GL_TEXTURE_2D (0xDE1).
    EXPECT_EQ(gl.calls(),
              (std::vector<std::string>{"glUniform1i(6, 3)", "glActiveTexture(0x84C3)", "glBindTexture(0xDE1, 0x2A)"}));
}

TEST_F(GLProgramStateTest, ACallbackValueSetsTheUniformItself) {
    gl.addUniform("u_color", GL_FLOAT_VEC4, 5);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    GLProgram* seenProgram = nullptr;
    Uniform* seenUniform = nullptr;
    state->setUniformCallback("u_color", [&](GLProgram* program, Uniform* uniform) {
        seenProgram = program;
        seenUniform = uniform;
    });
    gl.clearCalls();

    state->applyUniforms();

    EXPECT_EQ(seenProgram, state->getGLProgram());
    ASSERT_NE(seenUniform, nullptr);
    EXPECT_EQ(seenUniform->name, "u_color");
    // The callback makes no GL call, so an empty list shows that applying the state adds no upload
    // of its own for such a value.
    EXPECT_TRUE(gl.callsStartingWith("glUniform").empty());
}

TEST_F(GLProgramStateTest, ADestroyedCacheMakesNewStates) {
    GLProgramState* before = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");
    before->retain();  // kept alive so that the new state cannot reuse its address

    // This drops the state cache but not the program cache, so the new state is a different object
    // around the same program.
    GLProgramStateCache::destroyInstance();
    GLProgramState* after = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");

    EXPECT_NE(after, before);
    EXPECT_EQ(after->getGLProgram(), before->getGLProgram());
    // Balances the retain() above; the destroyed cache no longer holds this state.
    before->release();
}

}  // namespace
}  // namespace lumo2d
