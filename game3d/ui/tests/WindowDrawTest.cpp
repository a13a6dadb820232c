// A window's drawing on the recording GL: the scissor box of a clipping window and the debug
// outlines of a window and its children, with the label of the widget under the first finger.

#include "game3d/core/CTextureDC.h"
#include "game3d/scene/CScene.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using testing::AddChild;
using testing::RecordingWindow;
using testing::WindowRig;

TEST(WindowDraw, AClippingWindowScissorsTheRectangleAtItsDesignOrigin) {
    WindowRig rig(1600, 1200);  // twice the design size
    RecordingWindow window;
    window.m_nFlags |= CWinUI::WIN_CLIP_SCROLL;
    window.m_fDesignX = 100.0f;
    window.m_fDesignY = 50.0f;
    window.SetClipSize(400, 300);
    window.Open(false, false, false);
    window.SetPosition(-200.0f, -100.0f, 0.0f);  // scrolled

    support::RecordingGL& gl = rig.recording().gl;
    gl.clearCalls();
    CWinUI::DrawWindows(false);
    // Binding the frame scissors all of it; then (100, 50) of the design at twice the size, 400 x
    // 300 of it, from GL's bottom left.
    ASSERT_EQ(gl.countCalls("glScissor("), 2u);
    EXPECT_EQ(gl.callsStartingWith("glScissor(").back(), "glScissor(200, 500, 800, 600)");

    // Zoomed in twice about the origin: half the design and half the clip, the same box.
    gl.clearCalls();
    window.m_nFlags |= CWinUI::WIN_PINCH_ZOOM;
    window.SetZoom(2.0f);
    window.SetPosition(-200.0f, -100.0f, 0.0f);
    CWinUI::DrawWindows(false);
    ASSERT_EQ(gl.countCalls("glScissor("), 2u);
    EXPECT_EQ(gl.callsStartingWith("glScissor(").back(), "glScissor(200, 500, 800, 600)");

    // Without the bit only the frame's own box.
    gl.clearCalls();
    window.m_nFlags &= ~(CWinUI::WIN_CLIP_SCROLL | CWinUI::WIN_PINCH_ZOOM);
    CWinUI::DrawWindows(false);
    EXPECT_EQ(gl.countCalls("glScissor("), 1u);
}

TEST(WindowDraw, DebugOutlinesColourChildrenByWhetherTheyShowAndTakeTouches) {
    for (const bool clips : {false, true}) {
        WindowRig rig;
        RecordingWindow window;
        CWidget* touchable = AddChild(window, "tch", 10.0f, 10.0f, 50, 50);
        CWidget* shown = AddChild(window, "shw", 100.0f, 10.0f, 50, 50);
        shown->m_nFlags &= ~CWidget::WIDGET_TOUCHABLE;
        AddChild(window, "hid", 200.0f, 10.0f, 50, 50)->Show(false, 0.0f);
        if (clips) {
            window.m_nFlags |= CWinUI::WIN_CLIP_SCROLL;
            window.m_fDesignX = 30.0f;
            window.SetClipSize(800, 600);
        }
        window.Open(false, false, false);
        rig.app().GetTouch(0).m_pWidget = touchable;

        support::RecordingGL& gl = rig.recording().gl;
        gl.clearCalls();
        EXPECT_EQ(CWinUI::DrawWindows(true), 1);
        const auto& draws = rig.recording().draws();
        ASSERT_EQ(draws.size(), 5u);
        const struct {
            Vector4 color;
            float x;
        } outlines[] = {
            {clips ? Vector4(1.0f, 0.0f, 0.0f, 1.0f) : Vector4(0.0f, 1.0f, 0.0f, 1.0f), clips ? 30.0f : 0.0f},
            {Vector4(0.4f, 0.4f, 0.4f, 0.8f), 200.0f},
            {Vector4(0.8f, 0.0f, 0.8f, 0.8f), 100.0f},
            {Vector4(0.0f, 0.8f, 0.0f, 0.8f), 10.0f},
        };
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(draws[i].primitive, uint32_t(GL_LINE_LOOP)) << i;
            EXPECT_EQ(draws[i].texture, CAppEngine::m_pTexWhite) << i;
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(draws[i].color[k], outlines[i].color[k]) << i << " " << k;
            }
            EXPECT_FLOAT_EQ(draws[i].modelview[3][0], outlines[i].x) << i;
        }
        EXPECT_EQ(gl.callsStartingWith("glLineWidth("),
                  (std::vector<std::string>{"glLineWidth(4)", "glLineWidth(1)", "glLineWidth(1)", "glLineWidth(1)"}));
        // The label of the widget under the first finger, at its place.
        EXPECT_EQ(draws[4].texture, CAppEngine::m_pTexDebug);
        EXPECT_FLOAT_EQ(draws[4].modelview[3][0], 10.0f);
        EXPECT_FLOAT_EQ(draws[4].modelview[3][1], 10.0f);
        ASSERT_NE(CAppEngine::m_pTexDebug, nullptr);
        EXPECT_EQ(CAppEngine::m_pTexDebug->m_nWidth, 300u);
        EXPECT_EQ(CAppEngine::m_pTexDebug->m_nHeight, 20u);
    }
}

TEST(WindowDraw, AWindowsSceneFollowsTheDisplayUpdatesWithItAndDrawsOverItsWidgets) {
    WindowRig rig(640, 480);
    RecordingWindow window;
    AddChild(window, "pic", 0.0f, 0.0f, 10, 10)->SetShape(CWidget::WIDGET_FILL, 1.0f, 0.0f, 0.0f);
    CScene scene;
    window.m_pScene = &scene;
    window.Open(false, false, false);
    EXPECT_EQ(scene.m_camera.m_nViewWidth, 640);
    EXPECT_EQ(scene.m_camera.m_nViewHeight, 480);
    CWinUI::UpdateWindows(0.5);
    EXPECT_FLOAT_EQ(scene.m_water.m_vBumpTranslateScale[0][0], 0.5f * 0.016f);  // the water moved

    support::RecordingGL& gl = rig.recording().gl;
    gl.clearCalls();
    CWinUI::DrawWindows(false);
    const std::vector<std::string>& calls = gl.calls();
    const auto widget = std::find(calls.begin(), calls.end(), "DrawTexture2D");
    const auto depth = std::find(calls.begin(), calls.end(), "glClear(0x100)");
    ASSERT_NE(depth, calls.end());
    EXPECT_LT(widget, depth);
}

}  // namespace
}  // namespace Hollo3D
