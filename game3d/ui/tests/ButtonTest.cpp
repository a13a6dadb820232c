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
using testing::RecordingEngine;
using testing::RecordingWindow;
using testing::StateKeys;
using testing::WindowRig;

Vector4 Colour(const CAnimKey2D& key) {
    return {key.r, key.g, key.b, key.a};
}

// An open window on the recording engine with the display keys set (pressed: scale 0.8, half
// dark), and two textures for the widgets: their standard one and another for a state or a mark.
class ButtonWindow : public ::testing::Test {
protected:
    ButtonWindow() { window.Open(false, false, false); }

    // A widget of the tag at (x, 100), 40 x 40, on the texture.
    template <typename T>
    T* add(const char* tag, const char* uid, CTexture* texture, float x = 100.0f) {
        auto* widget = static_cast<T*>(window.AddWidget(MakeUID(tag), MakeUID(uid), 40, 40, texture));
        widget->SetPos(x, 100.0f);
        return widget;
    }

    // The draws of one pass over the open windows.
    std::vector<RecordingEngine::Draw> drawn() {
        const size_t before = rig.recording().draws().size();
        CWinUI::DrawWindows(false);
        const auto& draws = rig.recording().draws();
        return {draws.begin() + static_cast<std::ptrdiff_t>(before), draws.end()};
    }

    WindowRig rig;
    StateKeys keys{true, 0.8f};
    FakeTexture standard{40, 40, 11};
    FakeTexture other{40, 40, 12};
    RecordingWindow window;
};

class Button : public ButtonWindow {};
class Checkbox : public ButtonWindow {};

TEST_F(Button, APressEasesTheImageDownAndAReleaseSpringsItBackFromTheReleaseKey) {
    auto* button = add<CWidgetButton>("btn", "ok", &standard);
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

TEST_F(Button, AStateImageShowsAtOnceAndTheStandardOneAfterwards) {
    auto* button = add<CWidgetButton>("btn", "ok", &standard);
    button->m_pImagePressed = new CBodyImage(&other);

    rig.app().TouchBegan(0, 120.0f, 120.0f);
    std::vector<RecordingEngine::Draw> draws = drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, &other);
    EXPECT_EQ(draws[0].color, Vector4(1.0f));
    EXPECT_EQ(button->m_pImage->m_pTransit, nullptr);  // the hidden standard image stays put

    rig.clock().advance(0.1);
    rig.app().TouchEnded(120.0f, 120.0f, 120.0f, 120.0f);
    window.Update(0.2);
    draws = drawn();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, &standard);
    EXPECT_EQ(draws[0].color, Colour(g_keyNormal));
}

TEST_F(Button, ADisabledButtonLooksDisabledAndItsTapsNeverReachTheWindow) {
    auto* withImage = add<CWidgetButton>("btn", "one", &standard, 100.0f);
    withImage->m_pImageDisabled = new CBodyImage(&other);
    auto* tinted = add<CWidgetButton>("btn", "two", &standard, 200.0f);
    window.EnableWidget(MakeUID("one"), false);
    window.EnableWidget(MakeUID("two"), false);
    window.Update(0.2);
    const std::vector<RecordingEngine::Draw> draws = drawn();  // the first added is further back
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, &other);
    EXPECT_EQ(draws[0].color, Vector4(1.0f));
    EXPECT_EQ(draws[1].texture, &standard);
    EXPECT_EQ(draws[1].color, Colour(g_keyDisabled));

    rig.tap(120.0f, 120.0f);
    rig.tap(220.0f, 120.0f);
    EXPECT_EQ(window.commands, (std::vector<uint32_t>{MakeUID("wnd"), MakeUID("wnd")}));
    EXPECT_EQ(withImage->GetState(), CWidget::STATE_DISABLED);
    EXPECT_EQ(tinted->GetState(), CWidget::STATE_DISABLED);
}

TEST_F(Button, MovingAWidgetMovesEveryOneOfItsImagesAlike) {
    auto* box = add<CWidgetCheckbox>("chk", "box", &standard);
    CBodyImage** slots[] = {&box->m_pImageOver, &box->m_pImagePressed, &box->m_pImageDisabled, &box->m_pImageCheck};
    float x = 0.0f;
    for (CBodyImage** slot : slots) {
        *slot = new CBodyImage(&other);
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
        EXPECT_EQ((*slot)->m_fX, x + 30.0f - 100.0f);
        EXPECT_EQ((*slot)->m_fY, -x + 25.0f - 100.0f);
    }
}

TEST_F(Checkbox, TappedTwiceItEndsUncheckedWithItsMarkFadingInAndOut) {
    auto* check = add<CWidgetCheckbox>("chk", "opt", &standard);
    check->m_pImageCheck = new CBodyImage(&other);
    CAnimKey2D& mark = check->m_pImageCheck->m_key;
    mark.r = mark.g = mark.b = mark.a = 0.0f;  // as a layout reads it
    auto markAlphaDrawn = [&] {
        for (const auto& draw : drawn()) {
            if (draw.texture == &other) {
                return draw.color.w;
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

TEST_F(Checkbox, WithoutAMarkACheckedBoxDrawsItsPictureAgainInTheCheckTint) {
    auto* bare = add<CWidgetCheckbox>("chk", "bare", nullptr);
    bare->SetShape(CWidget::WIDGET_OUTLINE, 1.0f, 0.0f, 0.0f);
    add<CWidgetCheckbox>("chk", "pic", &standard);  // in front: drawn after the bare one
    const Vector4 tint(g_colorCheck[0], g_colorCheck[1], g_colorCheck[2], g_colorCheck[3]);
    support::RecordingGL& gl = rig.recording().gl;

    window.CheckWidget(MakeUID("pic"), true);
    window.CheckWidget(MakeUID("bare"), true);
    EXPECT_TRUE(window.commands.empty());  // checking in code is no tap
    gl.clearCalls();
    std::vector<RecordingEngine::Draw> draws = drawn();
    ASSERT_EQ(draws.size(), 4u);  // the bare box's outline twice, then the picture twice
    EXPECT_EQ(gl.callsStartingWith("glLineWidth("), (std::vector<std::string>{"glLineWidth(1)", "glLineWidth(3)"}));
    EXPECT_EQ(bare->m_fLineWidth, 1.0f);
    EXPECT_EQ(draws[2].color, Vector4(1.0f));
    EXPECT_EQ(draws[3].color, tint);

    // Disabled, the tint takes the disabled key's alpha.
    window.EnableWidget(MakeUID("pic"), false);
    draws = drawn();
    EXPECT_EQ(draws.back().color, tint * g_keyDisabled.a);
    EXPECT_EQ(window.GetWidgetBodyImage(MakeUID("pic"))->m_key.r, 1.0f);  // put back after drawing
}

TEST_F(Checkbox, FadingOutACheckedBoxKeepsDrawingPictureAndMarkUntilTheFadeEnds) {
    auto* check = add<CWidgetCheckbox>("chk", "opt", &standard);
    check->m_pImageCheck = new CBodyImage(&other);
    window.CheckWidget(MakeUID("opt"), true);
    window.Update(0.2);

    window.ShowWidget(MakeUID("opt"), false, 0.5f);
    window.Update(0.25);
    std::vector<RecordingEngine::Draw> draws = drawn();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, &standard);
    EXPECT_EQ(draws[1].texture, &other);
    EXPECT_EQ(draws[0].color, Vector4(0.5f));
    EXPECT_EQ(draws[1].color, Vector4(0.5f));
    window.Update(0.25);
    EXPECT_TRUE(drawn().empty());  // faded out

    // Shown again with a fade, both come back to the normal key.
    window.ShowWidget(MakeUID("opt"), true, 0.5f);
    window.Update(0.5);
    EXPECT_EQ(Colour(check->m_pImage->m_key), Colour(g_keyNormal));
    EXPECT_EQ(Colour(check->m_pImageCheck->m_key), Colour(g_keyNormal));
}

}  // namespace
}  // namespace Hollo3D
