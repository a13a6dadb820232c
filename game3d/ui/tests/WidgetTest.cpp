// The widget base: long press and repeat, state, hit test, clone, alignment, the display keys
// and the placeholder drawing.

#include "game3d/core/tests/MathExpect.h"
#include "game3d/core/tests/RecordingEngine.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/CWidget.h"
#include "game3d/ui/CWinUI.h"
#include "game3d/ui/WidgetStateKeys.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using testing::Near;

// A window that lists the update on which each command came.
class CommandWindow : public CWinUI {
public:
    // Logs the number of the update rather than a time, so the expected lists can be compared
    // exactly.
    void DoCommand(Hollo3D::CWidget* widget) override {
        commands.push_back(update);
        last = widget;
    }
    // Advanced by the test's loop, which starts at 1. A command fired by the touch itself would
    // therefore be logged as 0.
    int update = 0;
    std::vector<int> commands;
    Hollo3D::CWidget* last = nullptr;
};

TEST(Widget, HeldWidgetsFireByTheirLongPressAndRepeatBits) {
    const struct {
        // Repeat alone fires on every second update, from 2 to 30. Long press alone fires once, on
        // update 11. With both bits the first command waits for the long press, and the repeats
        // follow every second update from there: 11, 13 and so on to 29.
        uint32_t flags;
        uint32_t type;
        std::vector<int> fired;  // over 30 updates of 0.1 s
    } cases[] = {
        {0, CWidget::kTagPlain, {}},
        {CWidget::WIDGET_REPEAT, CWidget::kTagPlain, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
        {CWidget::WIDGET_LONG_PRESS, CWidget::kTagPlain, {11}},
        {CWidget::WIDGET_LONG_PRESS | CWidget::WIDGET_REPEAT,
         CWidget::kTagButton,
         {11, 13, 15, 17, 19, 21, 23, 25, 27, 29}},
    };
    for (const auto& c : cases) {
        CommandWindow window;
        CWidget widget(&window);
        widget.m_nType = c.type;
        // The bits are added to the default flags, so the case with 0 runs a widget just as the
        // constructor leaves it.
        widget.m_nFlags |= c.flags;
        widget.OnTouchDown(0, 0);
        for (window.update = 1; window.update <= 30; ++window.update) {
            widget.Update(0.1);
            // Firing does not end the press: the widget stays pressed through all thirty updates.
            EXPECT_EQ(widget.GetState(), CWidget::STATE_PRESSED);
        }
        EXPECT_EQ(window.commands, c.fired) << std::hex << c.flags;
        // The window's last stays null when no command came, so it is compared only if the list
        // has entries.
        EXPECT_TRUE(window.commands.empty() || window.last == &widget);
    }
}

TEST(Widget, StateAndHitTest) {
    // There is no owning window here, so state changes and hit tests must work with a null owner.
    CWidget widget(nullptr);
    EXPECT_FALSE(widget.SetState(1));
    EXPECT_TRUE(widget.OnTouchDown(0, 0));
    // The third argument is the widget now under the finger. While that is still this widget
    // nothing changes and the answer is false; null means the finger has left, which ends the
    // press and returns true.
    EXPECT_FALSE(widget.OnTouchMove(0, 0, &widget));
    EXPECT_TRUE(widget.OnTouchMove(0, 0, nullptr));
    EXPECT_EQ(widget.GetState(), CWidget::STATE_NORMAL);
    // The whole flag word is compared, so a press that was abandoned must leave no stray bits
    // behind.
    EXPECT_EQ(widget.m_nFlags, 0x81u);

    // With a margin of 20 the 50 x 30 widget at (100, 100) is hit for x below 100 + 50 + 20 = 170
    // and y below 100 + 30 + 20 = 150. The far edges are exclusive: 169 hits and 170 misses. On
    // the near side 81 hits and 79 misses.
    widget.SetPos(100.0f, 100.0f);
    widget.m_nWidth = 50;
    widget.m_nHeight = 30;
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{81, 110, true}, {79, 110, false}, {169, 110, true}, {170, 110, false},
                 {120, 81, true}, {120, 149, true}, {120, 150, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(widget.HitTest(c.x, c.y, 20), c.hit) << c.x << ", " << c.y;
    }
}

TEST(Widget, ACloneHasNoCommentNorShapeAndANewUid) {
    CommandWindow window;
    CWidget widget(&window);
    widget.m_nUID = MakeUID("abcd");
    widget.SetPos(3.0f, 4.0f);
    widget.m_nWidth = 40;
    widget.m_nHeight = 20;
    // Position, size, timer and the rest get values of their own, so a field the clone failed to
    // copy would differ in the comparison at the end.
    widget.m_dPressTimer = 0.5;
    widget.SetShape(CWidget::WIDGET_FILL, 2.0f, 1.0f, 1.5f);
    widget.m_strComment = "42";
    widget.m_nParentUID = MakeUID("p");
    widget.m_nSoundUID = MakeUID("snd");
    // The source must really have a shape, or the null m_pShape in the clone would prove nothing.
    widget.CreateShape(4, 0.0f);
    // The clone is in no window's list of children, so the test has to delete it itself.
    std::unique_ptr<CWidget> clone(widget.Clone(MakeUID("b")));
    EXPECT_EQ(clone->m_nUID, MakeUID("b"));
    EXPECT_TRUE(clone->m_strComment.empty());
    EXPECT_EQ(clone->m_pShape, nullptr);
    // The UID is the one field in the tuple meant to differ, so it is made equal before the two
    // are compared.
    clone->m_nUID = widget.m_nUID;
    clone->m_strComment = widget.m_strComment;
    // The owner is among the compared fields: a plain Clone stays with the window of its source.
    auto fields = [](const CWidget& w) {
        return std::tuple{w.m_nUID,     w.m_nType,       w.m_fX,        w.m_fY,         w.m_nWidth,
                          w.m_nHeight,  w.m_dPressTimer, w.m_nFlags,    w.m_fLineWidth, w.m_fShadowX,
                          w.m_fShadowY, w.m_nParentUID,  w.m_nSoundUID, w.m_pOwner};
    };
    EXPECT_EQ(fields(*clone), fields(widget));
}

TEST(Widget, AlignmentPlacesTheWidgetInItsWindow) {
    CWinUI window;
    window.m_nWidth = 800;
    window.m_nHeight = 600;
    CWidget widget(&window);
    widget.m_nWidth = 100;
    widget.m_nHeight = 50;
    const struct {
        // On either axis 2 centres and 4 goes to the far edge: (800 - 100) / 2 = 350 and 800 - 100
        // = 700 across, (600 - 50) / 2 = 275 and 600 - 50 = 550 down. Across, both 0 and 3 give 0.
        int h, v;
        float x, y;
    } cases[] = {{2, 2, 350.0f, 275.0f}, {4, 4, 700.0f, 550.0f}, {0, 4, 0.0f, 550.0f}, {3, 2, 0.0f, 275.0f}};
    for (const auto& c : cases) {
        // One widget goes through all the cases, so each call must replace the position left by
        // the one before.
        widget.SetAlign(c.h, c.v);
        EXPECT_EQ(widget.m_fX, c.x) << c.h << " " << c.v;
        EXPECT_EQ(widget.m_fY, c.y) << c.h << " " << c.v;
    }
}

class DisplayKeys : public ::testing::Test {
protected:
    // The keys and g_colorCheck are globals, so what InitWidgetStateKeys writes would leak into
    // later tests of the same program. The destructor restores them even when a check fails.
    ~DisplayKeys() override {
        g_keyOver = g_keyDown = g_keyDisabled = g_keyRelease = CAnimKey2D();
        std::fill(std::begin(g_colorCheck), std::end(g_colorCheck), 1.0f);
    }
    static Vector4 color(const CAnimKey2D& key) { return {key.r, key.g, key.b, key.a}; }
};

TEST_F(DisplayKeys, StateKeysScaleAndTint) {
    const struct {
        // Without the tint the keys stay white and only the scales change; with it, and a press of
        // 1, only the colours do. A press of 0.2 comes out as a down scale of 0.5, and the over
        // scale of 0.75 lies halfway between that and 1.
        bool tint;
        float press;
        Vector4 over, down;
        float overScale, downScale;
    } cases[] = {
        {false, 0.2f, Vector4(1.0f), Vector4(1.0f), 0.75f, 0.5f},
        {true, 1.0f, Vector4(1.0f, 1.0f, 0.6f, 1.0f), Vector4(0.5f, 0.5f, 0.5f, 1.0f), 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        InitWidgetStateKeys(c.tint, c.press);
        EXPECT_EQ(color(g_keyOver), c.over);
        EXPECT_EQ(color(g_keyDown), c.down);
        // The release key has the colour and scale of the down key, so letting go starts from the
        // pressed look.
        EXPECT_EQ(color(g_keyRelease), c.down);
        // The alpha is 0.45 too, not just the three colours.
        EXPECT_EQ(color(g_keyDisabled), Vector4(0.45f));
        EXPECT_EQ(g_keyOver.scaleX, c.overScale);
        EXPECT_EQ(g_keyOver.scaleY, c.overScale);
        EXPECT_EQ(g_keyDown.scaleY, c.downScale);
        EXPECT_EQ(g_keyRelease.scaleX, c.downScale);
        EXPECT_EQ(color(g_keyNormal), Vector4(1.0f));
        EXPECT_EQ((std::vector<float>(std::begin(g_colorCheck), std::end(g_colorCheck))),
                  (std::vector<float>{0.66f, 0.36f, 0.66f, 0.5f}));
    }
    CWidget widget(nullptr);
    // GetColor hands out the address of the shared key, so a later change to that global reaches
    // the widgets using it.
    EXPECT_EQ(widget.GetColor(), &g_keyNormal);
    widget.SetState(4);
    EXPECT_EQ(widget.GetColor(), &g_keyDisabled);
}

TEST(WidgetPlaceholder, ShadowThenFillThenOutline) {
    testing::RecordingEngine engine;
    CWinUI window;
    // The window's alpha scales the drawn colours, premultiplied: yellow (1, 1, 0, 1) becomes
    // (0.5, 0.5, 0, 0.5).
    window.m_fAlpha = 0.5f;
    CWidget widget(&window);
    widget.SetPos(10.0f, 20.0f);
    widget.m_nWidth = 100;
    widget.m_nHeight = 50;

    // Draw is called directly, not through DrawWindows, so the test names the window being drawn
    // itself.
    CWinUI::s_pWinDrawing = &window;
    widget.Draw();  // no placeholder bits: nothing
    EXPECT_TRUE(engine.draws().empty());
    // The numbers are the line width, 3, and the shadow's offset, (4, 5).
    widget.SetShape(CWidget::WIDGET_PLACEHOLDER, 3.0f, 4.0f, 5.0f);
    widget.Draw();
    // Cleared before the first ASSERT, which may leave the test early; the static pointer would
    // otherwise outlive the local window.
    CWinUI::s_pWinDrawing = nullptr;

    const Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(10.0f, 20.0f, 0.0f));
    ASSERT_EQ(engine.draws().size(), 3u);
    const auto& shadow = engine.draws()[0];
    const auto& fill = engine.draws()[1];
    const auto& outline = engine.draws()[2];
    EXPECT_TRUE(Near(shadow.modelview, glm::translate(m, Vector3(4.0f, 5.0f, 0.0f))));
    EXPECT_TRUE(Near(shadow.color, Vector4(0.0625f, 0.0625f, 0.0625f, 0.25f)));
    EXPECT_TRUE(Near(fill.modelview, m));
    EXPECT_TRUE(Near(fill.color, Vector4(0.5f, 0.5f, 0.0f, 0.5f)));     // yellow
    EXPECT_TRUE(Near(outline.color, Vector4(0.0f, 0.0f, 0.5f, 0.5f)));  // blue
    EXPECT_EQ(shadow.primitive, static_cast<uint32_t>(GL_TRIANGLE_FAN));
    EXPECT_EQ(outline.primitive, static_cast<uint32_t>(GL_LINE_LOOP));
    // The outline draws the same shape as a line loop. The fan has to be put back afterwards, or
    // the next fill would come out as a loop.
    EXPECT_EQ(widget.m_pShape->m_nPrimitive, static_cast<uint32_t>(GL_TRIANGLE_FAN));
    for (const auto& draw : engine.draws()) {
        EXPECT_EQ(draw.texture, CAppEngine::m_pTexWhite);
    }
    // 0x6 is GL_TRIANGLE_FAN and 0x2 is GL_LINE_LOOP. All three draws use the same 12 vertices.
    EXPECT_EQ(
        engine.gl.callsStartingWith("glDrawArrays("),
        (std::vector<std::string>{"glDrawArrays(0x6, 0, 12)", "glDrawArrays(0x6, 0, 12)", "glDrawArrays(0x2, 0, 12)"}));

    // Premultiplied blending after the shadow, the line width before the outline.
    std::vector<std::string> order;
    // Only these three kinds of call are kept, so the check fixes their order and ignores other GL
    // traffic.
    for (const std::string& call : engine.gl.calls()) {
        if (call == "DrawTexture2D" || call.starts_with("glBlendFunc(") || call.starts_with("glLineWidth(")) {
            order.push_back(call);
        }
    }
    // 0x1 is GL_ONE and 0x303 is GL_ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(order, (std::vector<std::string>{"DrawTexture2D", "glBlendFunc(0x1, 0x303)", "DrawTexture2D",
                                               "glLineWidth(3)", "DrawTexture2D"}));
}

}  // namespace
}  // namespace Hollo3D
