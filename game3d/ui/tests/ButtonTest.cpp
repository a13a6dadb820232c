// Buttons and check boxes in a window on the manual clock: the state images and keys a press, a
// release and disabling give, the check mark fading in and out, the check tint, and fading out.

#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CWidgetCheckbox.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using testing::FakeTexture;
using testing::RecordingWindow;
using testing::StateKeys;
using testing::WindowRig;

Vector4 Colour(const CAnimKey2D& key) {
    return {key.r, key.g, key.b, key.a};
}

// A widget of the tag at (100, 100), 40 x 40, on the texture.
template <typename T>
T* AddAt(CWinUI& window, const char* tag, const char* uid, CTexture* texture) {
    auto* widget = static_cast<T*>(window.AddWidget(MakeUID(tag), MakeUID(uid), 40, 40, texture));
    widget->SetPos(100.0f, 100.0f);
    return widget;
}

TEST(Button, APressEasesTheImageDownAndAReleaseSpringsItBackFromTheReleaseKey) {
    WindowRig rig;
    StateKeys keys(true, 0.8f);
    FakeTexture texture(40, 40, 11);
    RecordingWindow window;
    auto* button = AddAt<CWidgetButton>(window, "btn", "ok", &texture);
    window.Open(false, false, false);
    CBodyImage* image = button->m_pImage;

    rig.app().TouchBegan(0, 120.0f, 120.0f);
    EXPECT_EQ(button->GetState(), CWidget::STATE_PRESSED);
    window.Update(0.1);  // half way along the slow-start-and-end curve
    EXPECT_FLOAT_EQ(image->m_key.scaleX, 0.9f);
    EXPECT_EQ(Colour(image->m_key), Vector4(0.75f, 0.75f, 0.75f, 1.0f));
    window.Update(0.1);
    EXPECT_FLOAT_EQ(image->m_key.scaleX, g_keyDown.scaleX);
    EXPECT_EQ(Colour(image->m_key), Colour(g_keyDown));

    rig.clock().advance(0.2);
    rig.app().TouchEnded(120.0f, 120.0f, 120.0f, 120.0f);
    EXPECT_EQ(window.commands, std::vector<uint32_t>{MakeUID("ok")});
    EXPECT_EQ(button->GetState(), CWidget::STATE_NORMAL);
    EXPECT_EQ(Colour(image->m_key), Colour(g_keyRelease));
    EXPECT_FLOAT_EQ(image->m_key.scaleX, g_keyRelease.scaleX);
    window.Update(0.05);  // the springy curve is at its top after a quarter
    EXPECT_FLOAT_EQ(image->m_key.scaleX, 1.0f);
    window.Update(0.1);  // and back towards the release key three quarters in
    EXPECT_NEAR(image->m_key.scaleX, 0.8f, 1e-5f);
    window.Update(0.05);
    EXPECT_FLOAT_EQ(image->m_key.scaleX, 1.0f);
    EXPECT_EQ(Colour(image->m_key), Colour(g_keyNormal));
}

TEST(Button, AStateImageShowsAtOnceAndTheStandardOneAfterwards) {
    WindowRig rig;
    StateKeys keys(true, 0.8f);
    FakeTexture standard(40, 40, 11);
    FakeTexture pressed(40, 40, 12);
    RecordingWindow window;
    auto* button = AddAt<CWidgetButton>(window, "btn", "ok", &standard);
    button->m_pImagePressed = new CBodyImage(&pressed);
    window.Open(false, false, false);
    const auto& draws = rig.recording().draws();

    rig.app().TouchBegan(0, 120.0f, 120.0f);
    CWinUI::DrawWindows(false);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws.back().texture, &pressed);
    EXPECT_EQ(draws.back().color, Vector4(1.0f));
    EXPECT_EQ(button->m_pImage->m_pTransit, nullptr);  // the hidden standard image stays put

    rig.clock().advance(0.1);
    rig.app().TouchEnded(120.0f, 120.0f, 120.0f, 120.0f);
    window.Update(0.2);
    CWinUI::DrawWindows(false);
    EXPECT_EQ(draws.back().texture, &standard);
    EXPECT_EQ(draws.back().color, Colour(g_keyNormal));
}

TEST(Button, ADisabledButtonLooksDisabledAndItsTapsNeverReachTheWindow) {
    for (const bool hasImage : {true, false}) {
        WindowRig rig;
        StateKeys keys(true, 1.0f);
        FakeTexture standard(40, 40, 11);
        FakeTexture disabled(40, 40, 13);
        RecordingWindow window;
        auto* button = AddAt<CWidgetButton>(window, "btn", "ok", &standard);
        if (hasImage) {
            button->m_pImageDisabled = new CBodyImage(&disabled);
        }
        window.Open(false, false, false);
        window.EnableWidget(MakeUID("ok"), false);
        window.Update(0.2);
        CWinUI::DrawWindows(false);
        const auto& draw = rig.recording().draws().back();
        EXPECT_EQ(draw.texture, hasImage ? &disabled : &standard);
        EXPECT_EQ(draw.color, hasImage ? Vector4(1.0f) : Colour(g_keyDisabled));

        rig.tap(120.0f, 120.0f);
        EXPECT_EQ(window.commands, std::vector<uint32_t>{MakeUID("wnd")}) << hasImage;
        EXPECT_EQ(button->GetState(), CWidget::STATE_DISABLED);
    }
}

TEST(Button, MovingAWidgetMovesEveryOneOfItsImagesAlike) {
    FakeTexture texture(40, 40, 11);
    RecordingWindow window;
    auto* box = static_cast<CWidgetCheckbox*>(window.AddWidget(MakeUID("chk"), MakeUID("box"), 40, 40, &texture));
    CBodyImage** slots[] = {&box->m_pImageOver, &box->m_pImagePressed, &box->m_pImageDisabled, &box->m_pImageCheck};
    float x = 0.0f;
    for (CBodyImage** slot : slots) {
        *slot = new CBodyImage(&texture);
        (*slot)->m_fX = x += 5.0f;  // each somewhere else
        (*slot)->m_fY = -x;
    }
    box->SetPos(10.0f, 20.0f);
    box->SetPos(30.0f, 25.0f);
    EXPECT_EQ(box->m_pImage->m_fX, 30.0f);
    EXPECT_EQ(box->m_pImage->m_fY, 25.0f);
    x = 0.0f;
    for (CBodyImage** slot : slots) {
        x += 5.0f;
        EXPECT_EQ((*slot)->m_fX, x + 30.0f);
        EXPECT_EQ((*slot)->m_fY, -x + 25.0f);
    }
}

TEST(Checkbox, TappedTwiceItEndsUncheckedWithItsMarkFadingInAndOut) {
    WindowRig rig;
    StateKeys keys(true, 1.0f);
    FakeTexture box(40, 40, 11);
    FakeTexture mark(40, 40, 14);
    RecordingWindow window;
    auto* check = AddAt<CWidgetCheckbox>(window, "chk", "opt", &box);
    check->m_pImageCheck = new CBodyImage(&mark);
    check->m_pImageCheck->m_key.r = check->m_pImageCheck->m_key.g = check->m_pImageCheck->m_key.b =
        check->m_pImageCheck->m_key.a = 0.0f;  // as a layout reads it
    window.Open(false, false, false);
    const auto& draws = rig.recording().draws();
    auto markAlphaDrawn = [&] {
        const size_t before = draws.size();
        CWinUI::DrawWindows(false);
        for (size_t i = before; i < draws.size(); ++i) {
            if (draws[i].texture == &mark) {
                return draws[i].color.w;
            }
        }
        return -1.0f;  // not drawn
    };

    rig.tap(120.0f, 120.0f);
    EXPECT_NE(check->m_nFlags & CWidget::WIDGET_CHECKED, 0u);
    window.Update(0.1);
    EXPECT_FLOAT_EQ(markAlphaDrawn(), 0.5f);
    window.Update(0.1);
    EXPECT_FLOAT_EQ(markAlphaDrawn(), 1.0f);

    rig.tap(120.0f, 120.0f);
    EXPECT_EQ(check->m_nFlags & CWidget::WIDGET_CHECKED, 0u);
    window.Update(0.1);
    EXPECT_FLOAT_EQ(markAlphaDrawn(), 0.5f);  // still drawn while it fades
    window.Update(0.101);
    EXPECT_EQ(markAlphaDrawn(), -1.0f);
    EXPECT_EQ(window.commands, (std::vector<uint32_t>{MakeUID("opt"), MakeUID("opt")}));
}

TEST(Checkbox, WithoutAMarkACheckedBoxDrawsItsPictureAgainInTheCheckTint) {
    WindowRig rig;
    StateKeys keys(true, 1.0f);
    FakeTexture texture(40, 40, 11);
    RecordingWindow window;
    auto* bare = AddAt<CWidgetCheckbox>(window, "chk", "bare", nullptr);
    bare->SetShape(CWidget::WIDGET_OUTLINE, 1.0f, 0.0f, 0.0f);
    AddAt<CWidgetCheckbox>(window, "chk", "pic", &texture);  // in front: drawn after the bare one
    window.Open(false, false, false);
    const Vector4 tint(g_colorCheck[0], g_colorCheck[1], g_colorCheck[2], g_colorCheck[3]);
    const auto& draws = rig.recording().draws();
    support::RecordingGL& gl = rig.recording().gl;

    window.CheckWidget(MakeUID("pic"), true);
    window.CheckWidget(MakeUID("bare"), true);
    EXPECT_TRUE(window.commands.empty());  // checking in code is no tap
    gl.clearCalls();
    CWinUI::DrawWindows(false);
    ASSERT_EQ(draws.size(), 4u);  // the bare box's outline twice, then the picture twice
    EXPECT_EQ(gl.callsStartingWith("glLineWidth("), (std::vector<std::string>{"glLineWidth(1)", "glLineWidth(3)"}));
    EXPECT_EQ(bare->m_fLineWidth, 1.0f);
    EXPECT_EQ(draws[2].color, Vector4(1.0f));
    EXPECT_EQ(draws[3].color, tint);

    // Disabled, the tint takes the disabled key's alpha.
    window.EnableWidget(MakeUID("pic"), false);
    CWinUI::DrawWindows(false);
    EXPECT_EQ(draws.back().color, tint * g_keyDisabled.a);
    EXPECT_EQ(window.GetWidgetBodyImage(MakeUID("pic"))->m_key.r, 1.0f);  // put back after drawing
}

TEST(Checkbox, FadingOutACheckedBoxKeepsDrawingPictureAndMarkUntilTheFadeEnds) {
    WindowRig rig;
    StateKeys keys(true, 1.0f);
    FakeTexture box(40, 40, 11);
    FakeTexture mark(40, 40, 14);
    RecordingWindow window;
    auto* check = AddAt<CWidgetCheckbox>(window, "chk", "opt", &box);
    check->m_pImageCheck = new CBodyImage(&mark);
    window.Open(false, false, false);
    window.CheckWidget(MakeUID("opt"), true);
    window.Update(0.2);
    const auto& draws = rig.recording().draws();

    window.ShowWidget(MakeUID("opt"), false, 0.5f);
    window.Update(0.25);
    CWinUI::DrawWindows(false);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, &box);
    EXPECT_EQ(draws[1].texture, &mark);
    EXPECT_EQ(draws[0].color, Vector4(0.5f));
    EXPECT_EQ(draws[1].color, Vector4(0.5f));
    window.Update(0.25);
    CWinUI::DrawWindows(false);
    EXPECT_EQ(draws.size(), 2u);  // faded out: nothing more

    // Shown again with a fade, both come back to the normal key.
    window.ShowWidget(MakeUID("opt"), true, 0.5f);
    window.Update(0.5);
    EXPECT_EQ(Colour(check->m_pImage->m_key), Colour(g_keyNormal));
    EXPECT_EQ(Colour(check->m_pImageCheck->m_key), Colour(g_keyNormal));
}

}  // namespace
}  // namespace Hollo3D
