// The ES2 render engine on the recording GL: what its start-up asks of the driver and the order it
// gives everything back in.

#include "game3d/core/CTexture.h"
#include "game3d/core/SFrameBuffer.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/RenderFlags.h"
#include "platform/foundation/Bundle.h"
#include "platform/gl/RenderTargetFunctions.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

// Checks the GL calls the render engine makes as it starts, builds frame-buffer records and is
// torn down, by reading them back as text from a recording GL. The fixture points the resource
// directory at the bundle and sets the extension string before an engine is created, since
// start-up depends on both. The first test passes an empty render-target table and deletes the
// engine by hand, while the derived fixture passes a recording table and owns its engine. Clearing
// the call log between steps makes each count cover one step alone.
class RenderEngineFake : public ::testing::Test {
protected:
    RenderEngineFake() {
        CDirectory::GetCurrent() = (plat::Bundle::main().bundlePath() / "res_tavro").string();
        gl.setString(GL_EXTENSIONS, "GL_OES_depth24 GL_OES_rgb8_rgba8");
    }
    // Both values are process-wide statics that outlive the fixture, so they are put back for
    // whichever test runs next.
    ~RenderEngineFake() override {
        CTexture::s_fMaxAnisotropy = 2.0f;
        CDirectory::ResetCurrentForTesting();
    }

    support::RecordingGL gl;
    plat::gl::RenderTargetFunctions renderTarget{};  // no frame-buffer call on these paths
};

TEST_F(RenderEngineFake, WithoutTheAnisotropyExtensionInitEndsAtZeroAndBuildsItsBuiltIns) {
    CRenderEngineES2* engine = CreateRenderEngineES2(renderTarget);
    EXPECT_EQ(CTexture::s_fMaxAnisotropy, 0.0f);
    EXPECT_EQ(gl.countCalls("glGetFloatv(0x84FF"), 0u);
    for (const char* call :
         {"glClearColor(0.2, 0.2, 0.2, 1)", "glEnable(0xB71)", "glEnable(0xB44)", "glFrontFace(0x901)",
          "glCullFace(0x405)", "glPixelStorei(0xCF5, 1)", "glHint(0x8192, 0x1102)"}) {
        EXPECT_EQ(gl.countCalls(call), 1u) << call;
    }
    // Four geometries in buffer objects; Simple, Rect, the two sky boxes and lighting linked.
    EXPECT_EQ(gl.countCalls("glLinkProgram("), 5u);
    EXPECT_NE(engine->m_pGeomFarGrid, nullptr);
    EXPECT_EQ(engine->m_pProgCurr, &engine->m_progSimple);

    // The count is taken before clearCalls() empties the log, and must be above zero or the
    // give-back check at the end would prove nothing.
    const size_t buffersMade = gl.countCalls("glGenBuffers(1)");
    ASSERT_GT(buffersMade, 0u);
    gl.clearCalls();
    delete engine;
    // Programs go before the geometries' buffers, and every buffer made is given back.
    const std::vector<std::string>& calls = gl.calls();
    // Both sides of the later comparison are positions counted from 1. A last program deletion at
    // index 4 gives 5, and a first buffer deletion at index 5 gives 6, so 5 < 6 passes. Without
    // the asserts, a log with no program deletion would give 0 and pass too.
    const auto lastProgram = std::find_if(calls.rbegin(), calls.rend(),
                                          [](const std::string& call) { return call.starts_with("glDeleteProgram("); });
    const auto firstBuffer = std::find_if(calls.begin(), calls.end(),
                                          [](const std::string& call) { return call.starts_with("glDeleteBuffers("); });
    ASSERT_NE(lastProgram, calls.rend());
    ASSERT_NE(firstBuffer, calls.end());
    EXPECT_LT(calls.rend() - lastProgram, firstBuffer - calls.begin() + 1);
    EXPECT_EQ(gl.countCalls("glDeleteProgram("), 5u);
    EXPECT_EQ(gl.deletedBuffers().size(), buffersMade);
}

// Frame-buffer records on the recording render target.
class FrameBufferFake : public RenderEngineFake {
protected:
    // The log is cleared after start-up so that living() counts only what a test makes. The
    // recording table is declared before the engine, so it is ready when the engine is created and
    // outlives it.
    FrameBufferFake() : engine(CreateRenderEngineES2(recording)) { gl.clearCalls(); }

    // Names made minus names given back, of frame buffers, render buffers and textures.
    std::array<long, 3> living() const {
        // This counts calls, not names, so it balances only while each call carries one name. The
        // casts let a surplus of deletions show as a negative number instead of wrapping.
        auto net = [this](const char* made, const char* gone) {
            return static_cast<long>(gl.countCalls(made)) - static_cast<long>(gl.countCalls(gone));
        };
        return {net("glGenFramebuffers(", "glDeleteFramebuffers("),
                net("glGenRenderbuffers(", "glDeleteRenderbuffers("), net("glGenTextures(", "glDeleteTextures(")};
    }

    const plat::gl::RenderTargetFunctions recording = support::RecordingGL::renderTarget();
    std::unique_ptr<CRenderEngineES2> engine;
};

TEST_F(FrameBufferFake, AMultisampledRecordTakesMultisampleStorageAndStaysBound) {
    SFrameBuffer record;
    engine->GenerateFBO_MSAA(record, 640, 480, 4);
    EXPECT_EQ(record.m_nFlags, 0x300u);
    EXPECT_EQ(record.m_nWidth, 640u);
    EXPECT_EQ(record.m_nHeight, 480u);
    char colour[80];
    char depth[80];
    std::snprintf(colour, sizeof colour, "glFramebufferRenderbuffer(0x8D40, 0x8CE0, 0x8D41, 0x%X)",
                  record.m_nColorBuffer);
    std::snprintf(depth, sizeof depth, "glFramebufferRenderbuffer(0x8D40, 0x8D00, 0x8D41, 0x%X)",
                  record.m_nDepthBuffer);
    // The prefix also matches the plain storage call, so the exact list proves that no
    // single-sample storage was asked for as well.
    EXPECT_EQ(gl.callsStartingWith("glRenderbufferStorage"),
              (std::vector<std::string>{"glRenderbufferStorageMultisample(0x8D41, 4, 0x8058, 640, 480)",
                                        "glRenderbufferStorageMultisample(0x8D41, 4, 0x81A6, 640, 480)"}));
    EXPECT_EQ(gl.callsStartingWith("glFramebufferRenderbuffer("), (std::vector<std::string>{colour, depth}));
    EXPECT_EQ(gl.countCalls("glCheckFramebufferStatus(0x8D40)"), 1u);
    const std::vector<std::string> binds = gl.callsStartingWith("glBindFramebuffer(");
    ASSERT_FALSE(binds.empty());
    char bound[64];
    std::snprintf(bound, sizeof bound, "glBindFramebuffer(0x8D40, 0x%X)", record.m_nFrameBuffer);
    EXPECT_EQ(binds.back(), bound);

    engine->DeleteFBO(record);
    EXPECT_EQ(living(), (std::array<long, 3>{0, 0, 0}));
}

TEST_F(FrameBufferFake, ARecordMadeTwiceLeavesNoObjectBehind) {
    // The pairs cover equal flags, a set that grows (0x03 to 0x07) and sets that only partly
    // overlap, such as 0x21 and 0x30.
    const std::pair<uint32_t, uint32_t> cases[] = {{0x12, 0x12}, {0x03, 0x07}, {0x21, 0x30}, {0x07, 0x12}};
    for (const auto& [first, second] : cases) {
        SFrameBuffer record;
        engine->GenerateFBO(record, 128, 64, first);
        // Two builds are followed by one DeleteFBO, so the second build has to give back what the
        // first one made.
        engine->GenerateFBO(record, 128, 64, second);
        engine->DeleteFBO(record);
        EXPECT_EQ(living(), (std::array<long, 3>{0, 0, 0})) << std::hex << first << " then " << second;
        gl.clearCalls();
    }
}

}  // namespace
}  // namespace Hollo3D
