// The busy indicator on the manual clock and the recording engine: where it sits on the display,
// a hide counting down then fading out, showing again while it closes, touches stopping at it
// while the screens below keep running, and the disc and dots it draws.

#include "game3d/core/CTextureDC.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/CWinHUD.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace Hollo3D {
namespace {

using testing::AddChild;
using testing::RecordingEngine;
using testing::RecordingWindow;
using testing::WindowRig;

std::vector<int> g_hudCloses;

void NoteHudClose(int result) {
    g_hudCloses.push_back(result);
}

// A screen that counts its frames.
class Screen : public RecordingWindow {
public:
    void Update(double dt) override {
        ++updates;
        RecordingWindow::Update(dt);
    }
    void Draw() override {
        ++draws;
        RecordingWindow::Draw();
    }
    int updates = 0;
    int draws = 0;
};

class Hud : public ::testing::Test {
protected:
    Hud() { g_hudCloses.clear(); }

    static CWinHUD* hud() { return CAppEngine::m_pWinBusy; }
    // Frames of 1/8 s, exact in binary.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            CWinUI::UpdateWindows(0.125);
        }
    }
    // The display pixel of a point in the indicator's units.
    static Vector4 onDisplay(float x, float y) {
        const Vector4 ndc = hud()->m_matrix * Vector4(x, y, 0.0f, 1.0f);
        return {(ndc.x + 1.0f) * 512.0f, (1.0f - ndc.y) * 384.0f, 0.0f, 0.0f};
    }

    WindowRig rig{1024, 768};
};

TEST_F(Hud, ItSitsAtTheCentreOfTheDisplayWithTheTitleBelowTheSpinner) {
    CWinHUD::ShowHUD("Start Host...", 0.0f, 0.0f);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->GetDesignWidth(), 1024);
    EXPECT_EQ(hud()->GetDesignHeight(), 768);
    const Vector4 spinner = onDisplay(0.0f, 0.0f);
    EXPECT_NEAR(spinner.x, 512.0f, 1e-3f);
    EXPECT_NEAR(spinner.y, 384.0f, 1e-3f);
    CWidgetText* title = hud()->GetWidgetText(CWinHUD::kTitleUID);
    ASSERT_EQ(title, hud()->m_pTitle);
    const Vector4 corner = onDisplay(title->m_fX, title->m_fY);
    EXPECT_NEAR(corner.x, 362.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 444.0f, 1e-3f);
    EXPECT_EQ(title->m_nWidth, 300);
    const STextRequest& request = title->m_pTextDC->m_textRequest;
    EXPECT_EQ(request.m_nFlags, uint32_t(STextRequest::TEXT_CENTER | STextRequest::TEXT_OUTLINE));
    EXPECT_FLOAT_EQ(request.m_fFontSize, 24.0f);
    EXPECT_DOUBLE_EQ(rig.app().m_fTimeStart, CAppEngine::m_pResource->GetTime());
}

TEST_F(Hud, AHideCountsDownThenFadesOutAndLeavesWithResultOne) {
    CWinHUD::HideHUD("ignored", 0.0f);  // before any show: nothing
    EXPECT_EQ(hud(), nullptr);

    CWinHUD::ShowHUD("Start Host...", 0.0f, 0.0f);
    hud()->m_pCloseCallback = NoteHudClose;
    frames(2);
    EXPECT_FLOAT_EQ(hud()->m_fAlpha, 0.5f);  // fading in over 0.5 s
    frames(2);
    EXPECT_FLOAT_EQ(hud()->m_fAlpha, 1.0f);
    CWinHUD::HideHUD(nullptr, 0.5f);
    frames(4);  // 0.5 s: the countdown is at zero, not below it
    EXPECT_TRUE(hud()->IsOpen(false));
    frames(1);
    EXPECT_FALSE(hud()->IsOpen(false));
    EXPECT_TRUE(hud()->IsOpen(true));
    frames(2);
    EXPECT_FLOAT_EQ(hud()->m_fAlpha, 0.5f);  // half way out
    EXPECT_TRUE(g_hudCloses.empty());
    frames(3);
    EXPECT_FALSE(hud()->IsOpen(true));
    EXPECT_EQ(g_hudCloses, std::vector<int>{1});
    EXPECT_EQ(CWinUI::s_pWinStack, nullptr);
}

TEST_F(Hud, ShowingItWhileItClosesOpensItAgainAndCancelsTheCountdown) {
    CWinHUD::ShowHUD("Join...", 0.0f, 0.0f);
    hud()->m_pCloseCallback = NoteHudClose;
    CWinHUD::HideHUD("Joined", 0.0f);
    frames(2);
    ASSERT_FALSE(hud()->IsOpen(false));
    CWinHUD::ShowHUD("Waiting...", 0.0f, 0.0f);
    EXPECT_TRUE(hud()->IsOpen(false));
    frames(80);  // ten seconds
    EXPECT_TRUE(hud()->IsOpen(false));
    EXPECT_FLOAT_EQ(hud()->m_fAlpha, 1.0f);
    EXPECT_TRUE(g_hudCloses.empty());
    // Any close, whatever it asks for, fades out to result 1.
    hud()->Close(7, false);
    EXPECT_TRUE(hud()->IsOpen(true));
    frames(6);
    EXPECT_EQ(g_hudCloses, std::vector<int>{1});
}

TEST_F(Hud, TouchesStopAtItWhileTheScreensBelowKeepRunning) {
    Screen screen;
    screen.m_nDesignWidth = 1024;
    screen.m_nDesignHeight = 768;
    screen.m_nWidth = 1024;
    screen.m_nHeight = 768;
    AddChild(screen, "ok", 500.0f, 370.0f, 40, 40);
    AddChild(screen, "far", 0.0f, 0.0f, 40, 40);
    screen.Open(false, false, false);
    CWinHUD::ShowHUD("Start Host...", 0.0f, 0.0f);
    for (const auto& [x, y] : {std::pair{520.0f, 390.0f}, std::pair{10.0f, 10.0f}}) {
        rig.tap(x, y);
    }
    EXPECT_TRUE(screen.commands.empty());
    EXPECT_EQ(screen.tapsEmpty, 0);
    const int updates = screen.updates;
    frames(3);
    EXPECT_EQ(screen.updates, updates + 3);
    EXPECT_EQ(CWinUI::DrawWindows(false), 2);
    EXPECT_EQ(screen.draws, 1);

    CWinHUD::HideHUD(nullptr, 0.0f);
    frames(6);
    rig.tap(520.0f, 390.0f);
    EXPECT_EQ(screen.commands, std::vector<uint32_t>{MakeUID("ok")});
}

TEST_F(Hud, TheDotsFadeAroundTheRingOnADarkDisc) {
    CTexture::CreateWhite();
    CWinHUD::ShowHUD("Start Host...", 0.0f, 0.0f);
    frames(4);  // faded in; spinner time 0.5 s
    const size_t before = rig.recording().draws().size();
    CWinUI::DrawWindows(false);
    const auto& all = rig.recording().draws();
    const std::vector<RecordingEngine::Draw> draws(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(draws.size(), 14u);  // the title, the disc, twelve dots
    const RecordingEngine::Draw& disc = draws[1];
    EXPECT_EQ(disc.texture, CAppEngine::m_pTexWhite);
    EXPECT_EQ(disc.color, Vector4(0.15f, 0.15f, 0.15f, 0.6f));
    EXPECT_EQ(disc.primitive, uint32_t(GL_TRIANGLE_FAN));
    ASSERT_EQ(disc.vertices.size(), 24u);
    EXPECT_FLOAT_EQ(disc.vertices[6].y, 6.0f);  // a quarter round
    EXPECT_FLOAT_EQ(disc.modelview[0][0], 10.0f);
    // At 0.5 s dot i has brightness ceil(p) - p for p = 0.25 + i / 12.
    const struct {
        int dot;
        float x;
        float y;
        float brightness;
    } dots[] = {
        {0, 40.0f, 0.0f, 0.75f}, {3, 0.0f, -40.0f, 0.5f}, {9, 0.0f, 40.0f, 0.0f}, {10, 20.0f, 34.641f, 11.0f / 12}};
    for (const auto& d : dots) {
        const RecordingEngine::Draw& dot = draws[static_cast<size_t>(2 + d.dot)];
        EXPECT_NEAR(dot.modelview[3][0], d.x, 1e-3f) << d.dot;
        EXPECT_NEAR(dot.modelview[3][1], d.y, 1e-3f) << d.dot;
        EXPECT_NEAR(dot.color.x, d.brightness, 1e-5f) << d.dot;
        EXPECT_FLOAT_EQ(dot.color.w, 1.0f);
    }
}

}  // namespace
}  // namespace Hollo3D
