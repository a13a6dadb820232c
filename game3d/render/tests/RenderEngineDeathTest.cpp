// A missing shader file ends the process with its assertion.

#include "game3d/core/tests/EngineRig.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/render/tests/EnginePrograms.h"

#include <gtest/gtest.h>

namespace Hollo3D {
namespace {

TEST(RenderEngineDeathTest, AMissingShaderFileFailsItsSizeCheck) {
    testing::EngineRig rig{8, 8};
    EXPECT_DEATH(CRenderEngineES2::LoadShaderCode("Nothing.es2.vert"), "nSize > 0");
    EXPECT_EQ(CRenderEngineES2::LoadShaderCode("Rect.es2.frag"), testing::ShaderFile("Rect.es2.frag"));
}

}  // namespace
}  // namespace Hollo3D
