// The ES2 render engine on the recording GL: what its start-up asks of the driver and the order it
// gives everything back in.

#include "game3d/core/CTexture.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/RenderFlags.h"
#include "platform/foundation/Bundle.h"
#include "platform/gl/RenderTargetFunctions.h"
#include "tests/support/RecordingGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

class RenderEngineFake : public ::testing::Test {
protected:
    RenderEngineFake() {
        CDirectory::GetCurrent() = (plat::Bundle::main().bundlePath() / "res_tavro").string();
        gl.setString(GL_EXTENSIONS, "GL_OES_depth24 GL_OES_rgb8_rgba8");
    }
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

    const size_t buffersMade = gl.countCalls("glGenBuffers(1)");
    ASSERT_GT(buffersMade, 0u);
    gl.clearCalls();
    delete engine;
    // Programs go before the geometries' buffers, and every buffer made is given back.
    const std::vector<std::string>& calls = gl.calls();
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

}  // namespace
}  // namespace Hollo3D
