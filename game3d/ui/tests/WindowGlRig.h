#pragma once
// Windows drawn by Mesa: a fixture with the engine on a headless square view (64 x 64 unless a
// test asks for another side), the display the same size, a frame buffer standing in for the screen, and reads of its
// pixels from the top left.

#include "game3d/core/CTexture.h"
#include "game3d/core/SFrameBuffer.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/EngineRig.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <array>

namespace Hollo3D::testing {

inline constexpr int kWindowGlSize = 64;

class WindowGlTest : public ::testing::Test {
protected:
    explicit WindowGlTest(int side = kWindowGlSize) : m_nSide(side), rig(side, side) {
        CTexture::CreateWhite();
        engine().GenerateFBO(screen, side, side, 0x010);
        engine().m_pFBO = &screen;
        CAppEngine::m_nCurrWidth = CAppEngine::m_nCurrHeight = side;
    }
    ~WindowGlTest() override {
        CAppEngine::m_nCurrWidth = CAppEngine::m_nCurrHeight = 0;
        engine().m_pFBO = &engine().m_fboOS;
        engine().DeleteFBO(screen);
    }

    CRenderEngineES2& engine() { return rig.engine(); }

    // A window over the whole display.
    static void CoverDisplay(RecordingWindow& window) {
        window.m_nDesignWidth = window.m_nDesignHeight = kWindowGlSize;
        window.m_nWidth = window.m_nHeight = kWindowGlSize;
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
        EXPECT_TRUE(engine().ReadPixels(image, x, m_nSide - 1 - y, 1, 1));
        return {image.m_pPixels[0], image.m_pPixels[1], image.m_pPixels[2]};
    }

    int m_nSide;
    EngineRig rig;
    SFrameBuffer screen;
};

}  // namespace Hollo3D::testing
