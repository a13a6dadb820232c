// Sliders in an open window, touched through the application's trackers: where a step puts the
// knob, the step a drag or a press on the track lands on and the commands they send, fitting the
// knob to the steps, and a drag begun on the track.

#include "game3d/ui/CWidgetSlider.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace Hollo3D {
namespace {

using testing::RecordingWindow;
using testing::WindowRig;

const uint32_t kSliderUID = MakeUID("sld");

class Slider : public ::testing::Test {
protected:
    Slider() { window.Open(false, false, false); }

    // A slider at (100, 100) with a knob of the size and the steps given.
    CWidgetSlider* add(int width, int height, int knobWidth, int knobHeight, int stepsX, int stepsY) {
        auto* slider = new CWidgetSlider(&window);
        slider->m_nUID = kSliderUID;
        slider->m_nWidth = width;
        slider->m_nHeight = height;
        slider->SetPos(100.0f, 100.0f);
        slider->m_knob.m_nWidth = knobWidth;
        slider->m_knob.m_nHeight = knobHeight;
        slider->SetSteps(stepsX, stepsY, false);
        window.m_children.push_back(slider);
        return slider;
    }

    void press(float x, float y) { rig.app().TouchBegan(0, x, y); }
    void move(float fromX, float fromY, float x, float y) {
        rig.clock().advance(0.02);
        rig.app().TouchMoved(x, y, fromX, fromY);
    }
    void lift(float x, float y) {
        rig.clock().advance(0.02);
        rig.app().TouchEnded(x, y, x, y);
    }

    WindowRig rig;
    RecordingWindow window;
};

TEST_F(Slider, AStepPutsTheKnobOnTheGridAndADragTakesItToTheNearestStep) {
    CWidgetSlider* slider = add(200, 40, 40, 40, 6, 1);
    EXPECT_TRUE(slider->SetIndex(3, 0));
    EXPECT_FLOAT_EQ(slider->m_knob.m_fX, 196.0f);  // 3 * 160 / 5
    EXPECT_FALSE(slider->SetIndex(3, 0));
    EXPECT_TRUE(slider->SetIndex(9, -2));  // clamped to the last step
    EXPECT_EQ(slider->m_nIndexX, 5);
    EXPECT_EQ(slider->m_nIndexY, 0);
    EXPECT_FLOAT_EQ(slider->m_knob.m_fX, 260.0f);

    slider->SetIndex(0, 0);
    press(110.0f, 110.0f);  // on the knob
    EXPECT_TRUE(window.commands.empty());
    EXPECT_EQ(slider->GetState(), CWidget::STATE_PRESSED);
    EXPECT_EQ(slider->m_knob.GetState(), CWidget::STATE_PRESSED);
    move(110.0f, 110.0f, 160.0f, 110.0f);  // 50 units: (50 * 5 + 80) / 160
    EXPECT_EQ(slider->m_nIndexX, 2);
    EXPECT_FLOAT_EQ(slider->m_knob.m_fX, 164.0f);
    EXPECT_EQ(window.commands, std::vector<uint32_t>{kSliderUID});
    move(160.0f, 110.0f, 165.0f, 110.0f);  // the same step: no command
    EXPECT_EQ(window.commands.size(), 1u);
    lift(165.0f, 110.0f);
    EXPECT_EQ(slider->GetState(), CWidget::STATE_NORMAL);
    EXPECT_EQ(slider->m_knob.GetState(), CWidget::STATE_NORMAL);
}

TEST_F(Slider, PressingTheTrackMovesOneStepTowardsTheTouch) {
    CWidgetSlider* slider = add(200, 40, 40, 40, 6, 1);
    press(250.0f, 110.0f);  // right of the knob at step 0
    EXPECT_EQ(slider->m_nIndexX, 1);
    EXPECT_EQ(slider->m_knob.GetState(), CWidget::STATE_NORMAL);
    lift(250.0f, 110.0f);
    EXPECT_EQ(window.commands.front(), kSliderUID);
    const size_t commands = window.commands.size();

    press(110.0f, 110.0f);  // left of the knob, now at 132
    EXPECT_EQ(slider->m_nIndexX, 0);
    lift(110.0f, 110.0f);
    EXPECT_EQ(window.commands.size(), commands + 2);

    // At the last step a press beyond the knob's right edge has nowhere to go.
    slider->SetIndex(5, 0);
    window.commands.clear();
    slider->OnTouchDown(301, 110);
    EXPECT_EQ(slider->m_nIndexX, 5);
    EXPECT_TRUE(window.commands.empty());
}

TEST_F(Slider, FittingTheKnobSharesTheTrackAmongTheStepsDownToTheMinimum) {
    const struct {
        int stepsX;
        int stepsY;
        int knobWidth;
        int knobHeight;
    } cases[] = {
        {4, 1, 50, 30},
        {20, 1, 16, 30},  // 10 is below the minimum
        {0, 1, 0, 30},
    };
    CWidgetSlider* slider = add(200, 30, 40, 40, 6, 1);
    for (const auto& c : cases) {
        slider->SetSteps(c.stepsX, c.stepsY, true);
        EXPECT_EQ(slider->m_knob.m_nWidth, c.knobWidth) << c.stepsX;
        EXPECT_EQ(slider->m_knob.m_nHeight, c.knobHeight) << c.stepsX;
    }
    // Steps cut below the stored index pull it back onto the grid.
    slider->SetSteps(6, 1, false);
    slider->SetIndex(5, 0);
    EXPECT_TRUE(slider->SetSteps(3, 1, false));
    EXPECT_EQ(slider->m_nIndexX, 2);
}

TEST_F(Slider, WithOneStepAlongYTheKnobNeverMovesVertically) {
    CWidgetSlider* slider = add(200, 100, 40, 40, 6, 1);
    EXPECT_TRUE(slider->SetIndex(2, 3));
    EXPECT_EQ(slider->m_nIndexY, 0);
    EXPECT_FLOAT_EQ(slider->m_knob.m_fY, 100.0f);
    press(170.0f, 110.0f);  // on the knob at 164
    move(170.0f, 110.0f, 170.0f, 190.0f);
    press(260.0f, 180.0f);  // a second finger below and right of the knob
    EXPECT_EQ(slider->m_nIndexY, 0);
    EXPECT_FLOAT_EQ(slider->m_knob.m_fY, 100.0f);
}

TEST_F(Slider, ADragBegunOnTheTrackUsesTheOffsetsOfTheLastKnobPress) {
    CWidgetSlider* slider = add(200, 40, 40, 40, 6, 1);
    press(110.0f, 110.0f);  // knob at step 0: offset 0, down at 110
    lift(110.0f, 110.0f);
    slider->SetIndex(3, 0);  // knob 196 .. 236
    window.commands.clear();

    press(250.0f, 110.0f);  // the track: one step, to 4
    EXPECT_EQ(slider->m_nIndexX, 4);
    move(250.0f, 110.0f, 260.0f, 110.0f);  // 0 + 260 - 110 = 150: step 5
    EXPECT_EQ(slider->m_nIndexX, 5);
    EXPECT_EQ(window.commands, (std::vector<uint32_t>{kSliderUID, kSliderUID}));
}

TEST_F(Slider, ACloneCopiesTheStepsAndTheKnob) {
    CWidgetSlider* slider = add(200, 40, 40, 40, 6, 1);
    slider->SetIndex(3, 0);
    auto* clone = static_cast<CWidgetSlider*>(slider->Clone(MakeUID("sl2")));
    window.m_children.push_back(clone);
    EXPECT_EQ(clone->m_nType, CWidgetSlider::kTagSlider);
    EXPECT_EQ(clone->m_nIndexX, 3);
    EXPECT_EQ(clone->m_knob.m_nWidth, 40);
    EXPECT_FLOAT_EQ(clone->m_knob.m_fX, 196.0f);
    EXPECT_EQ(window.GetWidgetSlider(MakeUID("sl2")), clone);
}

}  // namespace
}  // namespace Hollo3D
