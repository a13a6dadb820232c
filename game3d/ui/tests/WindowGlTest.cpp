// The open-window stack drawn by Mesa: two overlapping windows, each a filled widget, show the
// lower one only while the upper one keeps the windows below it visible, and under the upper one.

#include "game3d/core/CTexture.h"
#include "game3d/core/SFrameBuffer.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <array>

namespace Hollo3D {
namespace {

using testing::AddChild;
using testing::RecordingWindow;

constexpr int kWindowGlSize = 64;

class WindowGl : public ::testing::Test {
protected:
    WindowGl() {
        CTexture::CreateWhite();
        engine().GenerateFBO(screen, kWindowGlSize, kWindowGlSize, 0x010);
        engine().m_pFBO = &screen;
        CAppEngine::m_nCurrWidth = CAppEngine::m_nCurrHeight = kWindowGlSize;
    }
    ~WindowGl() override {
        CAppEngine::m_nCurrWidth = CAppEngine::m_nCurrHeight = 0;
        engine().m_pFBO = &engine().m_fboOS;
        engine().DeleteFBO(screen);
    }

    CRenderEngineES2& engine() { return rig.engine(); }

    // A window over the whole display holding one widget filled in the colour (R lowest).
    static void Fill(RecordingWindow& window, float x, int width, uint32_t color) {
        window.m_nDesignWidth = window.m_nDesignHeight = kWindowGlSize;
        window.m_nWidth = window.m_nHeight = kWindowGlSize;
        CWidget* widget = AddChild(window, "fill", x, 0.0f, width, kWindowGlSize);
        widget->SetShape(CWidget::WIDGET_FILL, 1.0f, 0.0f, 0.0f);
        widget->CreateShape(4, 0.0f)->m_nColor = color;
    }

    void clear() {
        engine().BindFBO(screen);
        plat::gl::api().glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
    }

    // RGB at (x, y) from the top left.
    std::array<int, 3> pixel(int x, int y) {
        engine().BindFBO(screen);
        TextureDescription image;
        EXPECT_TRUE(engine().ReadPixels(image, x, kWindowGlSize - 1 - y, 1, 1));
        return {image.m_pPixels[0], image.m_pPixels[1], image.m_pPixels[2]};
    }

    testing::EngineRig rig{kWindowGlSize, kWindowGlSize};
    SFrameBuffer screen;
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
