#pragma once
// A track with a knob (a button of its own) that moves in whole steps along x and/or y. Dragging
// the knob takes it to the nearest step; pressing the track moves it one step towards the touch.
// Each change of step sends the window a command with the slider.

#include "game3d/ui/CWidgetButton.h"

namespace Hollo3D {

class CWidgetSlider : public CWidget {
public:
    static constexpr uint32_t kTagSlider = MakeUID("sld");
    static constexpr int32_t kMinKnobSize = 16;

    explicit CWidgetSlider(CWinUI* owner);

    CWidget* Clone(uint32_t uid) override;
    void Update(double dt) override;
    // The placeholder, then the knob.
    void Draw() override;
    bool OnTouchDown(int x, int y) override;
    bool OnTouchMove(int x, int y, CWidget* widgetUnderTouch) override;
    // The track or the knob.
    bool HitTest(int x, int y, int margin) override;
    // The knob takes the same state; the slider's answer.
    bool SetState(int state) override;
    void Show(bool visible, float fadeSeconds) override;
    CBodyImage* GetBodyImage() override { return m_knob.GetBodyImage(); }
    // The base tags, the step counts and the knob's nested button block.
    bool ReadTag(CIObasic& io, const char* token) override;

    // Clamps the step to the grid and puts the knob on it; whether the step changed.
    bool SetIndex(int ix, int iy);
    // With fitKnob, a knob without an image gets the track's share of a step (at least the
    // minimum size); then the knob goes back onto the grid. SetIndex's answer.
    bool SetSteps(int sx, int sy, bool fitKnob);

    int32_t m_nStepsX = 6;
    int32_t m_nStepsY = 1;
    int32_t m_nIndexX = 0;
    int32_t m_nIndexY = 0;
    int32_t m_nMinKnobSize = kMinKnobSize;
    CWidgetButton m_knob;
    int32_t m_nTouchDownX = 0;  // where the knob was last pressed
    int32_t m_nTouchDownY = 0;
    int32_t m_nKnobOffsetX = 0;  // knob minus slider position at that press
    int32_t m_nKnobOffsetY = 0;

private:
    // Sends the owner window a command when the step changed.
    void StepTo(int ix, int iy);
};

}  // namespace Hollo3D
