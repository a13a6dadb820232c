// GL state around the render passes, on the recording GL: the stencil shadow steps in order, the
// write masks a frame-buffer record asks for, and the record's textures going with it.

#include "game3d/core/CTexture.h"
#include "game3d/core/GLState.h"
#include "game3d/core/SFrameBuffer.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using Calls = std::vector<std::string>;

// Each expectation compares the whole recorded call list, so an added, dropped or reordered GL
// call fails it. Clearing the recorder between steps keeps one step's calls out of the next list.
TEST(GLState, StencilShadowStepsSetTheirStateInOrder) {
    support::RecordingGL gl;
    BeginStencilMark();
    EXPECT_EQ(gl.calls(), (Calls{"glColorMask(0, 0, 0, 0)", "glDepthMask(0)", "glDepthFunc(0x203)", "glDisable(0xBE2)",
                                 "glEnable(0xB90)", "glClearStencil(0)", "glClear(0x400)",
                                 "glStencilFunc(0x207, 255, 0xFFFFFFFF)", "glStencilOp(0x1E00, 0x1E00, 0x1E01)"}));
    gl.clearCalls();
    // Shading passes where 0 < the stored stencil value, which is where the mark step wrote its
    // reference 255 over the cleared 0. Depth writes stay off from the mark step until EndStencil,
    // whose list turns them on again.
    BeginStencilShade();
    EXPECT_EQ(gl.calls(), (Calls{"glStencilFunc(0x201, 0, 0xFFFFFFFF)", "glStencilOp(0x1E00, 0x1E00, 0x1E00)",
                                 "glEnable(0xBE2)", "glBlendFunc(0x0, 0x301)", "glColorMask(1, 1, 1, 1)"}));
    gl.clearCalls();
    EndStencil();
    EXPECT_EQ(gl.calls(), (Calls{"glDisable(0xB90)", "glDepthMask(1)", "glDepthFunc(0x201)"}));
    gl.clearCalls();
    SetViewportScissor(10, 20, 300, 200);
    EXPECT_EQ(gl.calls(), (Calls{"glEnable(0xC11)", "glScissor(10, 20, 300, 200)", "glViewport(10, 20, 300, 200)"}));
}

TEST(GLState, WriteMasksFollowTheRecordsTargets) {
    struct Row {
        uint32_t flags;
        const char* colour;
        const char* depth;
    };
    // 0x010 opens the colour mask alone and 0x020 the depth mask alone. 0x004 opens neither, and
    // adding it to 0x003, which gives 0x007, changes nothing.
    const Row rows[] = {
        {0x020, "glColorMask(0, 0, 0, 0)", "glDepthMask(1)"},  // depth texture only
        {0x010, "glColorMask(1, 1, 1, 1)", "glDepthMask(0)"}, {0x003, "glColorMask(1, 1, 1, 1)", "glDepthMask(1)"},
        {0x007, "glColorMask(1, 1, 1, 1)", "glDepthMask(1)"}, {0x300, "glColorMask(1, 1, 1, 1)", "glDepthMask(1)"},
        {0x004, "glColorMask(0, 0, 0, 0)", "glDepthMask(0)"}, {0x000, "glColorMask(0, 0, 0, 0)", "glDepthMask(0)"},
    };
    support::RecordingGL gl;
    for (const Row& row : rows) {
        SFrameBuffer record;
        record.m_nFlags = row.flags;
        gl.clearCalls();
        ApplyWriteMasks(record);
        EXPECT_EQ(gl.calls(), (Calls{row.colour, row.depth})) << std::hex << row.flags;
    }
}

// A texture that notes its going.
class NotedTexture : public CTexture {
public:
    NotedTexture(const char* name, std::vector<std::string>& gone) : m_gone(gone) { m_strName = name; }
    // A derived destructor runs before its base's, so m_strName can still be read here.
    ~NotedTexture() override { m_gone.push_back(m_strName); }

private:
    // Held by reference, so the log has to outlive the texture.
    std::vector<std::string>& m_gone;
};

TEST(GLState, AFrameBufferRecordDeletesItsTextures) {
    std::vector<std::string> gone;
    {
        // The inner block ends the record's life before the log is read. The test deletes neither
        // texture itself, so both entries come from the record going, colour first.
        SFrameBuffer record;
        record.m_pTexColor = new NotedTexture("colour", gone);
        record.m_pTexDepth = new NotedTexture("depth", gone);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"colour", "depth"}));
}

}  // namespace
}  // namespace Hollo3D
