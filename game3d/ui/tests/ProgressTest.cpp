// Progress bars and pies on the recording engine, their animation through the window, and the
// window's creation of widgets in code.

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/CWidgetAscii.h"
#include "game3d/ui/CWidgetProgress.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Hollo3D {
namespace {

using testing::FakeTexture;
using testing::RecordingEngine;
using testing::RecordingWindow;

using Points = std::vector<std::pair<float, float>>;

// Pairs bring their own == and are printed by GoogleTest, so whole outlines can be compared and
// shown on failure.
Points Vertices(const RecordingEngine::Draw& draw) {
    Points points;
    for (const SPoint2D& p : draw.vertices) {
        points.emplace_back(p.x, p.y);
    }
    return points;
}

TEST(Progress, BarsFillFromTheirEdgeAndPiesTurnFromTwelveOClock) {
    const struct {
        // 0 fills from the right edge, 1 from the left, 2 from the bottom and 3 from the top; 4 is
        // a pie turning clockwise and 5 its mirror image. 9 is none of these, and the full
        // rectangle is drawn although the value is 0.25.
        uint32_t direction;
        float value;
        int width, height;
        // A pie has seven vertices: the centre, the middle of the top edge, the corners passed,
        // then the end point repeated to fill the count. At 0.0625 the angle is 22.5 degrees, so
        // the end lies 50 * tan(22.5) = 20.7107 right of the middle, at 70.7107. A full turn uses
        // all seven, with four corners and a return to the top.
        Points vertices;
    } cases[] = {
        {1, 0.5f, 200, 20, {{0, 0}, {100, 0}, {100, 20}, {0, 20}}},
        {0, 0.25f, 100, 40, {{75, 0}, {100, 0}, {100, 40}, {75, 40}}},
        {2, 0.25f, 100, 40, {{0, 30}, {100, 30}, {100, 40}, {0, 40}}},
        {3, 0.25f, 100, 40, {{0, 0}, {100, 0}, {100, 10}, {0, 10}}},
        {9, 0.25f, 100, 40, {{0, 0}, {100, 0}, {100, 40}, {0, 40}}},
        // Twelve to three o'clock, and mirrored twelve to nine.
        {4, 0.25f, 100, 100, {{50, 50}, {50, 0}, {100, 0}, {100, 50}, {100, 50}, {100, 50}, {100, 50}}},
        {5, 0.25f, 100, 100, {{50, 50}, {50, 0}, {0, 0}, {0, 50}, {0, 50}, {0, 50}, {0, 50}}},
        {4, 0.5f, 200, 100, {{100, 50}, {100, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 100}, {100, 100}}},
        {4, 0.125f, 100, 100, {{50, 50}, {50, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}}},
        {4,
         0.0625f,
         100,
         100,
         {{50, 50}, {50, 0}, {70.7107f, 0}, {70.7107f, 0}, {70.7107f, 0}, {70.7107f, 0}, {70.7107f, 0}}},
        {4, 0.75f, 100, 100, {{50, 50}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}, {0, 50}}},
        {4, 1.0f, 100, 100, {{50, 50}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {50, 0}}},
    };
    for (const auto& c : cases) {
        RecordingEngine engine;
        CWidgetProgress progress(nullptr);
        progress.m_nWidth = c.width;
        progress.m_nHeight = c.height;
        progress.SetPos(10.0f, 10.0f);
        progress.m_nDirection = c.direction;
        progress.m_fValue = c.value;
        progress.Draw();
        ASSERT_EQ(engine.draws().size(), 1u);
        const auto& draw = engine.draws()[0];
        const Points drawn = Vertices(draw);
        ASSERT_EQ(drawn.size(), c.vertices.size()) << c.direction << " " << c.value;
        for (size_t i = 0; i < drawn.size(); ++i) {
            // The tolerance is needed because the pie's end points come from trigonometry and the
            // table holds them to four decimals.
            EXPECT_NEAR(drawn[i].first, c.vertices[i].first, 1e-3f) << c.direction << " " << c.value << " #" << i;
            EXPECT_NEAR(drawn[i].second, c.vertices[i].second, 1e-3f) << c.direction << " " << c.value << " #" << i;
        }
        // Without an image the bar is still textured, with the engine's plain white texture, so
        // the colour checked next shows unchanged.
        EXPECT_EQ(draw.texture, CAppEngine::m_pTexWhite);
        EXPECT_EQ(draw.color, Vector4(0.0f, 0.3f, 1.0f, 1.0f));
        // The vertices stay relative to the widget; its position of (10, 10) is found in the
        // matrix's translation.
        EXPECT_EQ(draw.modelview[3], Vector4(10.0f, 10.0f, 0.0f, 1.0f));
    }
}

TEST(Progress, WithAnImageOnlyTheFilledPartOfItsTextureShows) {
    for (const bool flip : {false, true}) {
        RecordingEngine engine;
        FakeTexture texture(64, 32, 51, flip);
        CWidgetProgress progress(nullptr);
        // Half of the texture's 64 is 32, at its full height of 32; half of the widget's 200 would
        // be 100. No direction is set, so the fill from the left is what a new widget does.
        progress.m_nWidth = 200;  // the texture's size counts, not the widget's
        progress.m_nHeight = 20;
        progress.SetTexture(&texture);
        progress.m_fValue = 0.5f;
        progress.Draw();
        ASSERT_EQ(engine.draws().size(), 1u);
        const auto& draw = engine.draws()[0];
        EXPECT_EQ(draw.texture, &texture);
        EXPECT_EQ(Vertices(draw), (Points{{0, 0}, {32, 0}, {32, 32}, {0, 32}}));
        // The texture is cut at u = 0.5 along with the quad; leaving u at 1 would squeeze the
        // whole image into the filled half.
        EXPECT_FLOAT_EQ(draw.texCoords[2].x, 0.5f);
        // Vertex 2 is at the bottom and vertex 0 at the top, so a flipped texture swaps their v
        // values.
        EXPECT_FLOAT_EQ(draw.texCoords[2].y, flip ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(draw.texCoords[0].y, flip ? 1.0f : 0.0f);
    }
}

TEST(Progress, ANewWidgetShowsTwoThirdsAndAnAnimationMayPassFullButEndsThere) {
    RecordingWindow window;
    window.AddWidget(MakeUID("pgs"), MakeUID("bar"), 100, 10, nullptr);
    CWidgetProgress* bar = window.GetWidgetProgress(MakeUID("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->GetShownValue(), 0.666f);

    window.SetWidgetProgress(MakeUID("bar"), 1.5f, 1.0f);
    // Starting an animation does not move the shown value; that takes an Update.
    EXPECT_FLOAT_EQ(bar->GetShownValue(), 0.666f);
    window.Update(0.5);
    // Halfway to 1.5 the value is 0.666 + 0.834 * 0.5 = 1.083, so the clamp to 1 applies at the
    // end and not on the way.
    EXPECT_FLOAT_EQ(bar->GetShownValue(), 0.666f + (1.5f - 0.666f) * 0.5f);
    EXPECT_GT(bar->GetShownValue(), 1.0f);
    window.Update(0.5);
    EXPECT_EQ(bar->GetShownValue(), 1.0f);

    // A new animation starts from what is shown; without time the value is at once, clamped.
    window.SetWidgetProgress(MakeUID("bar"), 0.0f, 1.0f);
    window.Update(0.25);
    // A quarter of the way from 1 to 0. Starting from the requested 1.5 instead of the clamped
    // value would give 1.125.
    EXPECT_FLOAT_EQ(bar->GetShownValue(), 0.75f);
    // This call comes while the previous animation has 0.75 s left, and it must replace that
    // animation rather than wait for it.
    window.SetWidgetProgress(MakeUID("bar"), -2.0f, 0.0f);
    EXPECT_EQ(bar->GetShownValue(), 0.0f);
    window.SetWidgetProgress(MakeUID("none"), 0.5f, 0.0f);  // no such widget: nothing

    std::unique_ptr<CWidget> clone(bar->Clone(MakeUID("bar2")));
    // The 0 shows that the clone copies the current value; a freshly made bar would show 0.666.
    EXPECT_EQ(static_cast<CWidgetProgress*>(clone.get())->GetShownValue(), 0.0f);
}

// A 0.25 s change stepped at 60 frames a second ends on the fifteenth frame, the one that reaches
// 0.25 s, although fifteen sixtieths add up to a hair under 0.25 in double.
TEST(Progress, AnAnimationEndsOnTheFrameThatReachesItsDuration) {
    RecordingWindow window;
    window.AddWidget(MakeUID("pgs"), MakeUID("bar"), 100, 10, nullptr);
    CWidgetProgress* bar = window.GetWidgetProgress(MakeUID("bar"));
    ASSERT_NE(bar, nullptr);
    window.SetWidgetProgress(MakeUID("bar"), 0.0f, 0.25f);
    for (int frame = 1; frame <= 15; ++frame) {
        // Checked before each step, so the animation must still be running after fourteen frames,
        // at about 0.233 s, and stop with the fifteenth.
        EXPECT_TRUE(bar->IsAnimating()) << "before frame " << frame;
        window.Update(1.0 / 60);
    }
    EXPECT_FALSE(bar->IsAnimating());
    EXPECT_EQ(bar->GetShownValue(), 0.0f);
}

TEST(AddWidget, MakesTheFourKindsAtTheFrontAndRefusesOthersAndTakenUids) {
    FakeTexture texture(64, 32, 61);
    RecordingWindow window;
    for (const char* tag : {"pic", "chk", "pgs", "btn"}) {
        // The tag serves as both type and UID, so "btn" is already taken when a picture asks for
        // it further down.
        CWidget* widget = window.AddWidget(MakeUID(tag), MakeUID(tag), 30, 20, nullptr);
        ASSERT_NE(widget, nullptr) << tag;
        EXPECT_EQ(widget->m_nType, MakeUID(tag));
        // Each new widget goes in front of those added before it.
        EXPECT_EQ(window.m_children.front(), widget);
        EXPECT_EQ(widget->m_nWidth, 30);
        EXPECT_EQ(widget->m_nHeight, 20);
        EXPECT_EQ(widget->GetBodyImage(), nullptr);
    }
    for (const char* tag : {"txt", "sld", "asc", "non"}) {
        // The texture is passed even though the call must fail, so that the reference count below
        // can show that a refused widget keeps no hold on it.
        EXPECT_EQ(window.AddWidget(MakeUID(tag), MakeUID("new"), 30, 20, &texture), nullptr) << tag;
    }
    EXPECT_EQ(window.AddWidget(MakeUID("pic"), MakeUID("btn"), 30, 20, &texture), nullptr);
    EXPECT_EQ(window.m_children.size(), 4u);
    EXPECT_EQ(texture.m_nRefCount, 0);

    CWidget* picture = window.AddWidget(MakeUID("pic"), MakeUID("card"), 30, 20, &texture);
    CBodyImage* image = window.GetWidgetBodyImage(MakeUID("card"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(picture->GetBodyImage(), image);
    EXPECT_EQ(image->m_pTexture, &texture);
    // The pivot is half the texture's 64 x 32, not half the widget's 30 x 20.
    EXPECT_EQ(image->m_fPivotX, 32.0f);
    EXPECT_EQ(image->m_fPivotY, 16.0f);
    EXPECT_EQ(window.GetWidgetBodyImage(MakeUID("none")), nullptr);

    CWidget* button = window.AddWidgetButton(MakeUID("ok"), 40, 40, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_nType, MakeUID("btn"));
    EXPECT_NE(button->m_nFlags & CWidget::WIDGET_TOUCHABLE, 0u);
    // An image that cannot be loaded does not stop the button from being made; it just has no
    // image, as with a null name.
    CWidget* missing = window.AddWidgetButton(MakeUID("ok2"), 40, 40, "no_such_image.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetBodyImage(), nullptr);
}

TEST(AddWidget, TextReachesOnlyADigitsWidget) {
    RecordingWindow window;
    // AddWidget refuses the "asc" tag, so the digits widget is built by hand. It needs its UID and
    // its place among the children, because SetWidgetText is given only a UID to find it by.
    auto* digits = new CWidgetAscii(&window);
    digits->m_nUID = MakeUID("cash");
    window.m_children.push_back(digits);
    window.AddWidget(MakeUID("pic"), MakeUID("card"), 30, 20, nullptr);
    window.SetWidgetText(MakeUID("cash"), "1250");
    window.SetWidgetText(MakeUID("card"), "1250");
    EXPECT_EQ(digits->m_strComment, "1250");
    EXPECT_EQ(window.GetWidget(MakeUID("card"))->m_strComment, "");
    // A null text clears the string; the "1250" set before makes the change visible.
    window.SetWidgetText(MakeUID("cash"), nullptr);
    EXPECT_EQ(digits->m_strComment, "");
}

}  // namespace
}  // namespace Hollo3D
