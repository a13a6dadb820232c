// The dormant features of a window with their bits set: one finger drags the content, a fast
// release glides on within the scroll limits, a release past them springs back; two fingers zoom.

#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Hollo3D {
namespace {

using testing::AddChild;
using testing::RecordingWindow;
using testing::WindowRig;

// The rig is declared before the window, so the window is destroyed first, while the application
// it was opened on still exists.
class WindowScroll : public ::testing::Test {
protected:
    WindowScroll() {
        window.m_nFlags |= CWinUI::WIN_CLIP_SCROLL;
        window.Open(false, false, false);
    }

    // Down at (x, 300), through the points 0.02 s apart, up at the last.
    void drag(float x, std::initializer_list<float> path) {
        // Every move hands over the previous point as well as the new one, and the clock steps
        // before each event, so a release has a measurable speed.
        rig.app().TouchBegan(0, x, 300.0f);
        float previous = x;
        for (const float next : path) {
            rig.clock().advance(0.02);
            rig.app().TouchMoved(next, 300.0f, previous, 300.0f);
            previous = next;
        }
        rig.clock().advance(0.02);
        rig.app().TouchEnded(previous, 300.0f, previous, 300.0f);
    }

    WindowRig rig;
    RecordingWindow window;
};

// The first move is 5 from the down point and leaves the press alone. The second is 25 from it,
// over twelve, so the button goes back to normal and the window takes the touch. The content
// follows only that second step, to -20 and not -25, and the lift gives no command.
TEST_F(WindowScroll, AFingerPressingAWidgetDragsTheContentOnceItMovesOverTwelve) {
    CWidget* button = AddChild(window, "btn", 350.0f, 250.0f, 100, 100);
    rig.app().TouchBegan(0, 400.0f, 300.0f);
    rig.clock().advance(0.02);
    rig.app().TouchMoved(395.0f, 300.0f, 400.0f, 300.0f);
    EXPECT_EQ(rig.app().GetTouch(0).m_pWidget, button);
    EXPECT_EQ(button->GetState(), CWidget::STATE_PRESSED);
    EXPECT_FLOAT_EQ(window.m_fX, 0.0f);

    rig.clock().advance(0.02);
    rig.app().TouchMoved(375.0f, 300.0f, 395.0f, 300.0f);
    EXPECT_EQ(button->GetState(), CWidget::STATE_NORMAL);
    ASSERT_NE(rig.app().GetTouch(0).m_pWidget, nullptr);
    EXPECT_EQ(rig.app().GetTouch(0).m_pWidget->m_nUID, window.m_nUID);
    EXPECT_FLOAT_EQ(window.m_fX, -20.0f);
    rig.clock().advance(0.02);
    rig.app().TouchMoved(350.0f, 300.0f, 375.0f, 300.0f);
    EXPECT_FLOAT_EQ(window.m_fX, -45.0f);
    rig.clock().advance(0.02);
    rig.app().TouchEnded(350.0f, 300.0f, 350.0f, 300.0f);
    EXPECT_TRUE(window.commands.empty());
}

TEST_F(WindowScroll, AFastReleaseGlidesOnWithinTheScrollLimits) {
    // No widget lies under the finger here, so all 50 of the drag count. The last 25 were covered
    // in 0.04 s, the final step plus the pause before the lift: -50 - 218.75 = -268.75, which ends
    // at -268. From -1000 the same glide would reach -1268 and stops at the limit.
    const struct {
        float start;
        float end;  // the content is 1200 wider than the window: x in [-1200, 0]
    } cases[] = {
        {0.0f, -268.0f},  // -50 + 0.7 s x (-25 / 0.04 s) / 2
        {-1000.0f, -1200.0f},
    };
    for (const auto& c : cases) {
        window.SetPosition(c.start, 0.0f, 0.0f);
        drag(400.0f, {395.0f, 375.0f, 350.0f});
        EXPECT_TRUE(window.m_bFlinging);
        float lowest = window.m_fX;
        // One second of frames, longer than the 0.7 s glide.
        for (int frame = 0; frame < 64; ++frame) {
            CWinUI::UpdateWindows(1.0 / 64);
            lowest = std::min(lowest, window.m_fX);
        }
        EXPECT_FLOAT_EQ(window.m_fX, c.end) << c.start;
        EXPECT_GE(lowest, c.end - 1.0f) << c.start;
    }
}

// Scaling the whole overhang by 0.3 after each step of 25 gives 7.5, then 32.5 x 0.3 = 9.75, then
// 34.75 x 0.3 = 10.425.
TEST_F(WindowScroll, AReleasePastTheLimitsSpringsBackInAFifthOfASecond) {
    drag(400.0f, {425.0f, 450.0f, 475.0f});
    // Followed at 0.3 of the way past the edge.
    EXPECT_GT(window.m_fX, 10.0f);
    EXPECT_LT(window.m_fX, 11.0f);
    EXPECT_FALSE(window.m_bFlinging);
    // Three frames make 0.1875 s, just short of the 0.2 s spring; the fourth passes it.
    for (int frame = 0; frame < 3; ++frame) {
        CWinUI::UpdateWindows(0.0625);
    }
    EXPECT_GT(window.m_fX, 0.0f);
    CWinUI::UpdateWindows(0.0625);
    EXPECT_FLOAT_EQ(window.m_fX, 0.0f);
}

TEST_F(WindowScroll, TwoFingersZoomBetweenAQuarterAndFour) {
    window.m_nFlags = (window.m_nFlags & ~CWinUI::WIN_CLIP_SCROLL) | CWinUI::WIN_PINCH_ZOOM;
    window.SetClipSize(800, 600);
    rig.app().TouchBegan(0, 100.0f, 300.0f);
    rig.app().TouchBegan(0, 200.0f, 300.0f);
    const struct {
        float x;  // of the second finger; the first stays at 100
        float zoom;
    } steps[] = {{250.0f, 1.5f}, {400.0f, 3.0f}, {1000.0f, 4.0f}, {137.5f, 0.25f}, {110.0f, 0.25f}};
    float previous = 200.0f;
    // Each step scales the zoom by the new finger distance over the last one, then clamps it. From
    // 300 to 900 apart gives 3 x 3 = 9, held at 4; then 4 x 37.5 / 900 = 0.17, held at 0.25.
    // Measured from the starting distance of 100 it would have been 0.375.
    for (const auto& step : steps) {
        rig.app().TouchMoved(step.x, 300.0f, previous, 300.0f);
        previous = step.x;
        EXPECT_FLOAT_EQ(window.m_fZoom, step.zoom) << step.x;
    }
    // The size is the clip size divided by the final zoom: 800 / 0.25 and 600 / 0.25.
    EXPECT_EQ(window.m_nWidth, 3200);
    EXPECT_EQ(window.m_nHeight, 2400);
    float width = 0.0f;
    float height = 0.0f;
    window.GetDesignSize(width, height);
    EXPECT_FLOAT_EQ(width, 3200.0f);
    EXPECT_FLOAT_EQ(height, 2400.0f);
}

}  // namespace
}  // namespace Hollo3D
