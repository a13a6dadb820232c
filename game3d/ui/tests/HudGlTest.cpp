// The busy indicator drawn by Mesa on a 256-pixel display (0.4 pixels a unit, the spinner at the
// centre): the brightest dot runs round clockwise, a twelfth of a turn every 1/6 s.

#include "game3d/ui/CWinHUD.h"
#include "game3d/ui/tests/WindowGlRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Hollo3D {
namespace {

class HudGl : public testing::WindowGlTest {
protected:
    HudGl() : WindowGlTest(256) {}
    ~HudGl() override {
        delete CAppEngine::m_pWinBusy;
        CAppEngine::m_pWinBusy = nullptr;
    }

    // The grey level at the centre of dot i, 16 pixels from the display's centre.
    int dot(int i) {
        const double angle = 2.0 * std::numbers::pi * i / CWinHUD::kDots;
        const int x = 128 + static_cast<int>(std::lround(16.0 * std::cos(angle)));
        const int y = 128 - static_cast<int>(std::lround(16.0 * std::sin(angle)));
        return pixel(x, y)[0];
    }
};

TEST_F(HudGl, TheBrightestDotRunsRoundClockwise) {
    CWinHUD::ShowHUD("Wait", 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        CWinUI::UpdateWindows(0.125);  // faded in
    }
    CWinUI::UpdateWindows(0.05);
    // Six, seven, then eight o'clock: dots 9, 8 and 7 in turn.
    for (const int brightest : {9, 8, 7}) {
        clear();
        CWinUI::DrawWindows(false);
        const int level = dot(brightest);
        EXPECT_GT(level, 230) << brightest;
        for (int other = 0; other < CWinHUD::kDots; ++other) {
            if (other != brightest) {
                EXPECT_LT(dot(other), level) << brightest << " over " << other;
            }
        }
        CWinUI::UpdateWindows(1.0 / 6.0);
    }
}

}  // namespace
}  // namespace Hollo3D
