// Material ids of quad commands: what merges, what never does, and the hash itself.

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/tests/RendererFixture.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace lumo2d {
namespace {

using QuadCommandTest = testing::RecordingGLFixture;

// a and b differ in global order and quad count, which leave the id alone; c differs from a in the
// blend function only, and that is enough for another id. The id must not be 0, the value for
// commands that do not merge.
TEST_F(QuadCommandTest, EqualMaterialsGetEqualIds) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    V3F_C4B_T2F_Quad quads[2];
    QuadCommand a, b, c;
    a.init(0, 3, state, BlendFunc::ALPHA_PREMULTIPLIED, quads, 1, Mat4::IDENTITY);
    b.init(5, 3, state, BlendFunc::ALPHA_PREMULTIPLIED, quads, 2, Mat4::IDENTITY);
    c.init(0, 3, state, {GL_ONE, GL_ONE}, quads, 1, Mat4::IDENTITY);

    EXPECT_NE(a.getMaterialID(), 0u);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());
    EXPECT_NE(a.getMaterialID(), c.getMaterialID());
}

TEST_F(QuadCommandTest, ReinitWithTheSameMaterialKeepsTheIdAndTakesTheData) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    V3F_C4B_T2F_Quad first[1], second[3];
    QuadCommand command;
    command.init(0, 3, state, BlendFunc::DISABLE, first, 1, Mat4::IDENTITY);
    const uint32_t id = command.getMaterialID();
    Mat4 moved = Mat4::IDENTITY;
    // Element 12 is the x translation of the column-major matrix.
    moved.m[12] = 7;

    command.init(2, 3, state, BlendFunc::DISABLE, second, 3, moved);

    EXPECT_EQ(command.getMaterialID(), id);
    EXPECT_EQ(command.getQuads(), second);
    EXPECT_EQ(command.getQuadCount(), 3);
    EXPECT_EQ(command.getModelView().m[12], 7);
    EXPECT_EQ(command.getGlobalOrder(), 2);
}

TEST_F(QuadCommandTest, AStateWithItsOwnUniformNeverMerges) {
    // Declared to the driver before the state is asked for, so that the program is found to have a
    // uniform the renderer does not fill in itself.
    gl.addUniform("u_color", GL_FLOAT_VEC4, 5);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    V3F_C4B_T2F_Quad quad;
    QuadCommand command;
    command.init(0, 3, state, BlendFunc::DISABLE, &quad, 1, Mat4::IDENTITY);
    EXPECT_EQ(command.getMaterialID(), 0u);
}

// xxhsum (the xxHash command-line tool) hashes the same 16 bytes to the same value.
TEST_F(QuadCommandTest, TheIdIsXXH32OfProgramTextureAndBlend) {
    const int32_t values[4] = {0x1234, 42, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};  // little-endian host
    // The process id in the name keeps test processes running at the same time off each other's
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lumo2d-material-" + std::to_string(getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xxhsum opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(values), sizeof(values));

    support::ProcessResult result = support::runProcess({"xxhsum", "-H0", file.string()});
    // Removed before the assertions, so a failing run leaves no file behind.
    std::filesystem::remove(file);

    ASSERT_EQ(result.exitCode, 0) << result.err;
    char expected[16];
    // Padding to eight digits keeps leading zeros, which xxhsum prints too; it puts the file name
    // after the hash, so only the first eight characters are compared.
    std::snprintf(expected, sizeof expected, "%08x",
                  hashMaterialID(0x1234, 42, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(result.out.substr(0, 8), expected) << result.out;
}

}  // namespace
}  // namespace lumo2d
