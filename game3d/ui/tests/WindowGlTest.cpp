// The open-window stack drawn by Mesa: two overlapping windows, each a filled widget, show the
// lower one only while the upper one keeps the windows below it visible, and under the upper one.

#include "game3d/ui/CShape.h"
#include "game3d/ui/tests/WindowGlRig.h"

#include <gtest/gtest.h>

#include <array>

namespace Hollo3D {
namespace {

using testing::AddChild;
using testing::kWindowGlSize;
using testing::RecordingWindow;

class WindowGl : public testing::WindowGlTest {
protected:
    // A window over the whole display holding one widget filled in the colour (R lowest).
    static void Fill(RecordingWindow& window, float x, int width, uint32_t color) {
        CoverDisplay(window);
        CWidget* widget = AddChild(window, "fill", x, 0.0f, width, kWindowGlSize);
        widget->SetShape(CWidget::WIDGET_FILL, 1.0f, 0.0f, 0.0f);
        widget->CreateShape(4, 0.0f)->m_nColor = color;
    }
};

TEST_F(WindowGl, TheWindowsBelowShowOnlyWhileTheTopOneKeepsThemVisibleAndDrawFirst) {
    RecordingWindow lower("low");
    RecordingWindow upper("up");
    Fill(lower, 0.0f, kWindowGlSize, 0xFF0000FF);  // red, all of it
    Fill(upper, 32.0f, 32, 0xFF00FF00);            // green, the right half
    lower.Open(false, false, false);
    const std::array<int, 3> black{0, 0, 0};
    const std::array<int, 3> red{255, 0, 0};
    const std::array<int, 3> green{0, 255, 0};
    for (const bool keepBelowVisible : {false, true}) {
        upper.Open(false, false, keepBelowVisible);
        clear();
        EXPECT_EQ(CWinUI::DrawWindows(false), keepBelowVisible ? 2 : 1);
        EXPECT_EQ(pixel(16, 32), keepBelowVisible ? red : black) << keepBelowVisible;
        EXPECT_EQ(pixel(48, 32), green) << keepBelowVisible;
    }
    upper.Close(0, false);
    clear();
    CWinUI::DrawWindows(false);
    EXPECT_EQ(pixel(48, 32), red);
}

}  // namespace
}  // namespace Hollo3D
