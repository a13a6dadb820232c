// Windows and their stack through the application's touch phases on the recording GL: routing
// down the stack, taps on and off a widget, which windows update, opening and closing with and
// without a slide, fitting the design size, moves and fades, and what the destructor lets go.

#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using testing::AddChild;
using testing::RecordingWindow;
using testing::WindowRig;

// Hashes the names as the windows and AddChild do, so the result compares directly with the
// recorded commands, order included.
std::vector<uint32_t> uids(std::initializer_list<const char*> names) {
    std::vector<uint32_t> out;
    for (const char* name : names) {
        out.push_back(MakeUID(name));
    }
    return out;
}

// Counts its updates.
class CountingWindow : public RecordingWindow {
public:
    // The base update still runs, so a counted window moves, fades and closes like any other.
    void Update(double dt) override {
        ++updates;
        CWinUI::Update(dt);
    }
    int updates = 0;
};

// The window opened last is on top, so the upper one sees each touch first. It covers 300 x 300
// from the corner, and the lower button at (600, 400) lies clear of it.
TEST(Window, ATouchGoesDownTheStackUntilAModalWindowOrTheOwnerOfItsWidget) {
    WindowRig rig;
    RecordingWindow lower("low");
    RecordingWindow upper("up");
    upper.m_nWidth = 300;
    upper.m_nHeight = 300;
    AddChild(lower, "lbtn", 600.0f, 400.0f, 100, 100);
    AddChild(upper, "ubtn", 50.0f, 50.0f, 50, 50);
    lower.Open(false, false, false);
    upper.Open(false, false, false);

    // Outside the upper window: it holds nothing, the lower one's button takes the tap.
    rig.tap(650.0f, 450.0f);
    EXPECT_EQ(lower.commands, uids({"lbtn"}));
    EXPECT_TRUE(upper.commands.empty());
    EXPECT_EQ(upper.tapsEmpty, 0);

    // Opened again as modal, the same window now stops the touch: the tap outside counts as an
    // empty one and the lower button gets nothing.
    upper.Open(true, false, false);
    lower.commands.clear();
    rig.tap(650.0f, 450.0f);
    EXPECT_TRUE(lower.commands.empty());
    EXPECT_EQ(upper.tapsEmpty, 1);

    // Its own area, away from its button: the window is the widget of the command.
    rig.tap(150.0f, 150.0f);
    rig.tap(60.0f, 60.0f);
    EXPECT_EQ(upper.commands, uids({"up", "ubtn"}));
    // Down on the window, up outside it: no command, and no empty tap either.
    rig.tap(150.0f, 150.0f, {{500.0f, 500.0f}});
    EXPECT_EQ(upper.commands.size(), 2u);
    EXPECT_EQ(upper.tapsEmpty, 1);
    EXPECT_TRUE(lower.commands.empty());
}

// The design is 800 x 600 on a display twice that size, so pixels are halved before the window's
// position and rotation are undone.
TEST(Window, TouchesReachWidgetsThroughTheDesignSizePositionAndRotation) {
    WindowRig rig(1600, 1200);  // twice the design size
    RecordingWindow window;
    AddChild(window, "btn", 690.0f, 490.0f, 20, 20);
    window.m_fPivotX = 400.0f;
    window.m_fPivotY = 300.0f;
    window.Open(false, false, false);
    // (400, 300) pixels is (200, 150) of the design, (100, 100) from the window's corner, which
    // the half turn about the pivot brings from (700, 500).
    window.SetPosition(100.0f, 50.0f, 3.14159265f);
    rig.tap(400.0f, 300.0f);
    EXPECT_EQ(window.commands, uids({"btn"}));
    // Without the turn the same pixel is (100, 100) in the window, far from the button, so the
    // command names the window itself.
    window.SetRotation(0.0f);
    rig.tap(400.0f, 300.0f);
    EXPECT_EQ(window.commands, uids({"btn", "wnd"}));
}

// The widget spans x 100 to 200 and y 100 to 150. Only the point of the lift decides: a finger
// that strayed 25 off still counts when it comes back to 18 off.
TEST(Window, ATapCountsWhenItLiftsWithinTwentyOfItsWidget) {
    const struct {
        std::vector<std::pair<float, float>> path;  // from (150, 125) on a widget at (100, 100, 100, 50)
        bool command;
    } cases[] = {
        {{}, true},
        {{{225.0f, 125.0f}}, false},                    // 25 off its right edge
        {{{225.0f, 125.0f}, {218.0f, 125.0f}}, true},   // back within 20
        {{{150.0f, 169.0f}}, true},                     // 19 below
        {{{150.0f, 300.0f}, {150.0f, 171.0f}}, false},  // 21 below
    };
    for (const auto& c : cases) {
        WindowRig rig;
        RecordingWindow window;
        CWidget* button = AddChild(window, "btn", 100.0f, 100.0f, 100, 50);
        window.Open(false, false, false);
        rig.tap(150.0f, 125.0f, c.path);
        EXPECT_EQ(window.commands.size(), c.command ? 1u : 0u) << c.path.size();
        // The pressed look must go whether or not the tap counted.
        EXPECT_EQ(button->GetState(), CWidget::STATE_NORMAL);
    }
}

TEST(Window, TheStackUpdatesBelowOnlyWhileTheTopKeepsItUpdating) {
    for (const bool keepBelowUpdating : {false, true}) {
        WindowRig rig;
        CountingWindow lower;
        CountingWindow upper;
        lower.Open(false, false, false);
        upper.Open(false, keepBelowUpdating, false);
        // Cleared after opening, so that only the one pass below is counted.
        lower.updates = upper.updates = 0;
        // The result is the number of windows updated. A size change, by contrast, reaches both
        // windows whatever the flag says.
        EXPECT_EQ(CWinUI::UpdateWindows(0.1), keepBelowUpdating ? 2 : 1);
        EXPECT_EQ(lower.updates, keepBelowUpdating ? 1 : 0);
        EXPECT_EQ(upper.updates, 1);
        EXPECT_EQ(CWinUI::OnSizeWindows(), 2);
    }
}

TEST(Window, OpeningAnOpenWindowMovesItToTheTopAndIsOpenFollowsTheThreeStates) {
    WindowRig rig;
    RecordingWindow a;
    RecordingWindow b;
    EXPECT_FALSE(a.IsOpen(true));
    a.Open(false, false, false);
    b.Open(true, false, false);
    EXPECT_EQ(b.m_nResult, CWinUI::RESULT_MODAL);
    a.Open(false, false, false);
    EXPECT_EQ(a.m_nResult, CWinUI::RESULT_OPEN);
    // m_pOwner links each window to the one below it. The bottom window b has none, which shows
    // that a was moved and not entered a second time.
    EXPECT_EQ(CWinUI::s_pWinStack, &a);
    EXPECT_EQ(a.m_pOwner, &b);
    EXPECT_EQ(b.m_pOwner, nullptr);
    EXPECT_TRUE(a.IsOpen(false));
    // Opening lets every finger go.
    rig.app().TouchBegan(0, 10.0f, 10.0f);
    ASSERT_EQ(rig.app().CountActiveTouches(nullptr), 1);
    b.Open(true, false, false);
    EXPECT_EQ(rig.app().CountActiveTouches(nullptr), 0);
    a.Open(false, false, false);

    // An animated close returns false because the window is still on the stack. While it fades,
    // IsOpen(true) still counts it and IsOpen(false) does not.
    EXPECT_FALSE(a.Close(3, true));
    EXPECT_FALSE(a.IsOpen(false));
    EXPECT_TRUE(a.IsOpen(true));
    CWinUI::UpdateWindows(0.25);  // the close's 0.2 s fade ends
    EXPECT_TRUE(a.IsOpen(true));
    // The update that ends the fade does not remove the window; the next one does, even with no
    // time passing.
    CWinUI::UpdateWindows(0.0);
    EXPECT_FALSE(a.IsOpen(true));
    EXPECT_EQ(a.closes, std::vector<int>{3});
    EXPECT_EQ(CWinUI::s_pWinStack, &b);
}

// The slide takes 0.6 s. Four steps of 0.125 s reach 0.5 s with the window still drawn, the fifth
// ends the slide, and the sixth closes the window and reports result 7.
TEST(Window, AnAnimatedCloseWaitsForTheSlideAndAPlainOneIsAtOnce) {
    WindowRig rig;
    RecordingWindow window;
    window.Open(false, false, false);
    window.SetPosition(840.0f, 0.0f, 0.0f);
    window.MoveTo(0, 0, 9, 0.6f, 1.0f, 0.0f);
    EXPECT_FALSE(window.Close(7, true));
    for (int step = 1; step <= 4; ++step) {
        CWinUI::UpdateWindows(0.125);
        EXPECT_EQ(CWinUI::DrawWindows(false), 1) << step;
        EXPECT_TRUE(window.closes.empty()) << step;
    }
    CWinUI::UpdateWindows(0.125);  // 0.625 s: the slide has ended
    EXPECT_NEAR(window.m_fX, 0.0f, 1e-3);
    EXPECT_TRUE(window.closes.empty());
    CWinUI::UpdateWindows(0.125);
    EXPECT_EQ(window.closes, std::vector<int>{7});
    EXPECT_EQ(CWinUI::s_pWinStack, nullptr);
    EXPECT_EQ(CWinUI::DrawWindows(false), 0);

    // One close, one OnClose, also after an animated close or during one.
    EXPECT_FALSE(window.Close(8, false));
    EXPECT_EQ(window.closes, (std::vector<int>{7, 8}));
    window.Open(false, false, false);
    EXPECT_TRUE(window.Close(9, false));
    EXPECT_FALSE(window.IsOpen(true));
    window.Open(false, false, false);
    // The fade is over but the window has not been removed yet. The plain close finishes the job
    // at once, and its result 11 replaces the pending 10, which is never reported.
    window.Close(10, true);
    CWinUI::UpdateWindows(0.25);
    EXPECT_TRUE(window.Close(11, false));
    EXPECT_EQ(window.closes, (std::vector<int>{7, 8, 9, 11}));
}

TEST(Window, FittingTheDesignSizeToTheDisplay) {
    WindowRig rig(2048, 1536);
    // One side of the design grows until it has the display's 4:3 shape, and half of the growth
    // becomes the offset. 960 x 1536 / 2048 = 720 gives y = (720 - 640) / 2 = 40; 800 x 2048 /
    // 1536 = 1066.7 is cut to 1066 and gives x = 133.
    const struct {
        int designWidth, designHeight;
        int fittedWidth, fittedHeight;
        float x, y;
    } screens[] = {
        {960, 640, 960, 720, 0.0f, 40.0f},    // taller display: centred vertically
        {800, 800, 1066, 800, 133.0f, 0.0f},  // wider display: centred horizontally
        {1024, 768, 1024, 768, 0.0f, 0.0f},   // same shape
    };
    for (const auto& c : screens) {
        RecordingWindow window;
        window.m_nDesignWidth = c.designWidth;
        window.m_nDesignHeight = c.designHeight;
        window.FitScreen();
        EXPECT_EQ(window.m_nDesignWidth, c.fittedWidth) << c.designWidth;
        EXPECT_EQ(window.m_nDesignHeight, c.fittedHeight) << c.designWidth;
        EXPECT_FLOAT_EQ(window.m_fX, c.x) << c.designWidth;
        EXPECT_FLOAT_EQ(window.m_fY, c.y) << c.designWidth;
        EXPECT_FLOAT_EQ(window.m_fDesignX, c.x) << c.designWidth;
        EXPECT_FLOAT_EQ(window.m_fDesignY, c.y) << c.designWidth;
    }

    RecordingWindow window;

    // Points are pixels divided by the scale, and the short side must not fall below 640. 1536
    // points can be halved to 768, but 768 cannot be halved again, as 384 is too small; 320 points
    // are doubled to 640.
    const struct {
        int width, height;  // pixels
        float scale;
        int designWidth, designHeight;
    } cases[] = {
        {1024, 768, 1.0f, 1024, 768},  // 1024 x 768 points
        {2048, 1536, 2.0f, 1024, 768},
        {2048, 1536, 1.0f, 1024, 768},  // 2048 x 1536 points: halved
        {1136, 640, 2.0f, 1136, 640},   // 568 x 320 points: scaled up
    };
    for (const auto& c : cases) {
        CAppEngine::m_nCurrWidth = c.width;
        CAppEngine::m_nCurrHeight = c.height;
        // These are globals shared by all tests; the rig's destructor puts them back.
        CAppEngine::m_fContentScale = c.scale;
        window.FitMinSize(640);
        EXPECT_EQ(window.m_nDesignWidth, c.designWidth) << c.width << " " << c.scale;
        EXPECT_EQ(window.m_nDesignHeight, c.designHeight) << c.width << " " << c.scale;
    }
}

TEST(Window, ASlideOfKindNinePassesItsTargetBySomeFivePercentAndSettles) {
    WindowRig rig;
    RecordingWindow window;
    window.Open(false, false, false);
    window.SetPosition(840.0f, 0.0f, 0.0f);
    window.MoveTo(0, 0, 9, 0.6f, 1.0f, 0.0f);
    float lowest = 840.0f;
    // 48 frames make 0.75 s, which leaves time to settle after the 0.6 s slide. The lowest point
    // should be about -47; it is sampled once a frame, so the true peak may fall between two
    // samples, hence the tolerance.
    for (int frame = 0; frame < 48; ++frame) {
        CWinUI::UpdateWindows(1.0 / 64);
        lowest = std::min(lowest, window.m_fX);
    }
    EXPECT_NEAR(lowest, -0.056f * 840.0f, 1.5f);
    EXPECT_NEAR(window.m_fX, 0.0f, 1e-3);
}

// These kinds treat the target as a turning point: the window goes from 100 out to 300 and is back
// at 100 when the 0.5 s are over. The 40 frames cover 0.625 s.
TEST(Window, OutAndBackKindsLeaveTheWindowWhereItWas) {
    for (const int kind : {10, 11, 12}) {
        WindowRig rig;
        RecordingWindow window;
        window.Open(false, false, false);
        window.SetPosition(100.0f, 50.0f, 0.0f);
        window.MoveTo(300, 50, kind, 0.5f, 1.0f, 0.0f);
        float furthest = 100.0f;
        for (int frame = 0; frame < 40; ++frame) {
            CWinUI::UpdateWindows(1.0 / 64);
            furthest = std::max(furthest, window.m_fX);
        }
        EXPECT_NEAR(furthest, 300.0f, 2.0f) << kind;
        EXPECT_NEAR(window.m_fX, 100.0f, 1e-3) << kind;
    }
}

TEST(Window, AFadeToHalfHalvesTheColoursOfItsWidgets) {
    WindowRig rig;
    RecordingWindow window;
    AddChild(window, "pic", 10.0f, 10.0f, 40, 40)->SetShape(CWidget::WIDGET_FILL, 1.0f, 0.0f, 0.0f);
    window.Open(false, false, false);
    CWinUI::DrawWindows(false);
    ASSERT_EQ(rig.recording().draws().size(), 1u);
    // The colour at full alpha is the reference. The recording keeps earlier draws, so the faded
    // one is found at index 1.
    const Vector4 full = rig.recording().draws()[0].color;

    window.FadeTo(0, 1.0f, 0.5f, 0.25f);
    CWinUI::UpdateWindows(0.25);
    EXPECT_FLOAT_EQ(window.m_fAlpha, 0.5f);
    CWinUI::DrawWindows(false);
    ASSERT_EQ(rig.recording().draws().size(), 2u);
    const Vector4 half = rig.recording().draws()[1].color;
    // All four components are halved, the alpha as well as the colours.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(half[i], full[i] * 0.5f) << i;
    }
}

TEST(Window, TheDestructorLeavesTheStackAndReleasesOnlyTexturesNobodyHolds) {
    WindowRig rig;
    auto* held = new CTexture();
    // Gives this texture a holder, while the loose one has none; both are listed in the cache.
    held->AttachCache();
    auto* loose = new CTexture();
    TextureCache().push_back(held);
    TextureCache().push_back(loose);
    RecordingWindow lower;
    lower.Open(false, false, false);
    {
        // The inner scope ends the upper window's life while it is still open, so its destructor
        // has to take it off the stack.
        RecordingWindow upper;
        upper.Open(false, false, false);
    }
    EXPECT_EQ(CWinUI::s_pWinStack, &lower);
    EXPECT_EQ(TextureCache(), CacheVector{held});
    // Let go before the lower window is destroyed, so its destructor no longer finds the texture
    // held.
    held->DetachCache();
}

// A finger still on a widget of a window being deleted lets go of it.
TEST(Window, DeletingAnOpenWindowCancelsTheTouchOnItsWidget) {
    WindowRig rig;
    // Held by pointer so that the window can be destroyed in mid-touch while the application lives
    // on.
    auto window = std::make_unique<RecordingWindow>();
    CWidget* button = AddChild(*window, "btn", 0.0f, 0.0f, 100, 100);
    window->Open(false, false, false);
    rig.app().TouchBegan(0, 50.0f, 50.0f);
    ASSERT_EQ(rig.app().GetTouch(0).m_pWidget, button);

    window.reset();
    EXPECT_EQ(rig.app().GetTouch(0).m_pWidget, nullptr);
    // The finger is still down after its widget is gone. Its later move and lift must pass without
    // a widget, and the lift must still free the touch.
    rig.app().TouchMoved(60.0f, 60.0f, 50.0f, 50.0f);
    rig.app().TouchEnded(60.0f, 60.0f, 60.0f, 60.0f);
    EXPECT_EQ(rig.app().CountActiveTouches(nullptr), 0);
}

}  // namespace
}  // namespace Hollo3D
