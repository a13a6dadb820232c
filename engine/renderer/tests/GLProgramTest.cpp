// Programs against the recording driver: what linking records, and which uniform values reach GL.

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumo2d {
namespace {

// Gives the tests a program whose uniforms and attributes are those the recording driver reports.
// Tests add these to the driver before calling linked(), because what is added later is not seen
// by a program already linked.
class GLProgramTest : public testing::RecordingGLFixture {
protected:
    // A program linked against what the driver reports; released by the test.
    GLProgram* linked() {
        auto* program = new GLProgram();
        program->initWithByteArrays("void main() {}", "void main() {}");
        program->link();
        // Runs after link(), as uniform locations exist once a program is linked. Clearing the
        // calls afterwards leaves just the test's own calls to count.
        program->updateUniforms();
        gl.clearCalls();
        return program;
    }
};

TEST_F(GLProgramTest, SendsAUniformValueOnlyWhenItChanges) {
    gl.addUniform("u_color", GL_FLOAT_VEC4, 4);
    GLProgram* program = linked();

    program->setUniformLocationWith4f(4, 1, 2, 3, 4);
    program->setUniformLocationWith4f(4, 1, 2, 3, 4);
    EXPECT_EQ(gl.countCalls("glUniform4f("), 1u);

    program->setUniformLocationWith4f(4, 5, 6, 7, 8);
    // One value is remembered per location, not a history: 5,6,7,8 has replaced 1,2,3,4, so going
    // back is a change and makes the third call.
    program->setUniformLocationWith4f(4, 1, 2, 3, 4);
    EXPECT_EQ(gl.countCalls("glUniform4f("), 3u);

    // GL uses location -1 for a uniform the program does not have. The call is dropped before it
    // reaches the driver.
    program->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    EXPECT_EQ(gl.countCalls("glUniform4f("), 3u);
    program->release();
}

TEST_F(GLProgramTest, AValueOfAnotherLengthCountsAsChanged) {
    GLProgram* program = linked();
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // Counts are in vec4s, so the four calls pass 4, 8, 8 and 4 floats. The third is the repeat
    // that is skipped. The last is sent although its floats equal the start of the stored block,
    // because the length differs.
    program->setUniformLocationWith4fv(2, two, 1);
    program->setUniformLocationWith4fv(2, two, 2);  // longer than the stored block
    program->setUniformLocationWith4fv(2, two, 2);
    program->setUniformLocationWith4fv(2, two, 1);  // shorter

    EXPECT_EQ(
        gl.callsStartingWith("glUniform4fv("),
        (std::vector<std::string>{"glUniform4fv(2, 1, ptr)", "glUniform4fv(2, 2, ptr)", "glUniform4fv(2, 1, ptr)"}));
    program->release();
}

TEST_F(GLProgramTest, BuiltInsGoOnlyToTheUniformsAProgramUses) {
    // Linked while the driver reports no uniforms, so setting the built-ins must make no GL call
    // whatever.
    GLProgram* plain = linked();
    plain->setUniformsForBuiltins(Mat4::IDENTITY);
    EXPECT_TRUE(gl.calls().empty()) << gl.calls().front();
    plain->release();

    // Added after the first program was linked, so this uniform belongs to the second one. The
    // elapsed time is zero in this test, which gives the four zeros.
    gl.addUniform("LM_SinTime", GL_FLOAT_VEC4, 3);
    GLProgram* timed = linked();
    timed->setUniformsForBuiltins(Mat4::IDENTITY);
    timed->setUniformsForBuiltins(Mat4::IDENTITY);  // same frame: nothing changed
    EXPECT_EQ(gl.callsStartingWith("glUniform"), std::vector<std::string>{"glUniform4f(3, 0, 0, 0, 0)"});
    timed->release();
}

TEST_F(GLProgramTest, RecordsUserUniformsAndAttributesByName) {
    gl.addAttribute("a_position", GL_FLOAT_VEC4, 0);
    gl.addUniform("LM_Texture0", GL_SAMPLER_2D, 1);
    gl.addUniform("LM_alpha_value", GL_FLOAT, 2);
    gl.addUniform("u_matrixPalette[0]", GL_FLOAT_VEC4, 3, 180);
    gl.addUniform("u_weights", GL_FLOAT, 4, 4);  // an array reported without brackets
    gl.addUniform("u_single[0]", GL_FLOAT, 5);   // one element: the name stays
    GLProgram* program = linked();

    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(program->getVertexAttrib("a_color"), nullptr);
    // Names that start with LM_ count as built-ins and are left out of the user uniforms, whether
    // or not the engine knows the rest of the name.
    EXPECT_EQ(program->getUniform("LM_Texture0"), nullptr);
    EXPECT_EQ(program->getUniform("LM_alpha_value"), nullptr);
    ASSERT_NE(program->getUniform("u_matrixPalette"), nullptr);
    EXPECT_EQ(program->getUniform("u_matrixPalette")->size, 180);
    EXPECT_EQ(program->getUniform("u_matrixPalette")->location, 3);
    EXPECT_NE(program->getUniform("u_weights"), nullptr);
    EXPECT_NE(program->getUniform("u_single[0]"), nullptr);
    // The three are u_matrixPalette, stored without its brackets because it has 180 elements,
    // u_weights, and u_single[0], which keeps its brackets.
    EXPECT_EQ(program->userUniforms().size(), 3u);
    program->release();
}

TEST_F(GLProgramTest, LinkingBindsTheStandardAttributesAndDeletesTheShaders) {
    auto* program = new GLProgram();
    program->initWithByteArrays("void main() {}", "void main() {}");
    program->link();

    // glBindAttribLocation takes effect at the next link, so these bindings have to be made before
    // glLinkProgram. The fixed indices let vertex data be laid out the same way for different
    // programs.
    EXPECT_EQ(gl.callsStartingWith("glBindAttribLocation("),
              (std::vector<std::string>{
                  "glBindAttribLocation(0x1, 0x0, \"a_position\")", "glBindAttribLocation(0x1, 0x1, \"a_color\")",
                  "glBindAttribLocation(0x1, 0x2, \"a_texCoord\")", "glBindAttribLocation(0x1, 0x3, \"a_normal\")"}));
    EXPECT_EQ(gl.countCalls("glDeleteShader("), 2u);
    // The shader ids read 0 once the shaders are deleted. The address is matched as eight or more
    // hex digits so that its length may vary by platform.
    EXPECT_THAT(program->getDescription(),
                ::testing::MatchesRegex("<GLProgram = [0-9A-F]{8,} \\| Program = 1, VertexShader = 0, "
                                        "FragmentShader = 0>"));
    program->release();
    // The test holds the last reference, so releasing it deletes the GL program.
    EXPECT_EQ(gl.callsStartingWith("glDeleteProgram("), std::vector<std::string>{"glDeleteProgram(0x1)"});
}

TEST_F(GLProgramTest, AShaderThatDoesNotCompileIsLoggedAndStillLinks) {
    gl.failCompiles("0:3: error: syntax error");
    auto* program = new GLProgram();

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(program->initWithByteArrays("void main() {", nullptr));
    // A failed compile is reported through the return value of initWithByteArrays(), not through
    // link(). The null fragment source does not stop the link either.
    EXPECT_TRUE(program->link());
    std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_THAT(out, ::testing::HasSubstr("0:3: error: syntax error"));
    EXPECT_EQ(gl.countCalls("glLinkProgram("), 1u);
    program->release();
}

}  // namespace
}  // namespace lumo2d
