/*
 * Keeps a step index per axis and derives the knob's position from it. OnTouchDown and OnTouchMove
 * turn a touch into a wanted step, StepTo hands it to SetIndex, and SetIndex clamps it, stores it
 * and moves the knob. A command goes to the owner window when the stored step really changed. The
 * knob is a member and not a child of the window, so drawing, updating, state, visibility and hit
 * tests are passed on to it here.
 */
#include "game3d/ui/CWidgetSlider.h"

#include "game3d/ui/CWinUI.h"
#include "game3d/ui/LayoutTags.h"

#include <algorithm>

namespace Hollo3D {

namespace {

// An axis without steps has index 0; otherwise the result lies in 0 to steps - 1, so 7 of 6 steps
// becomes 5.
int SliderClampIndex(int index, int steps) {
    return steps <= 0 ? 0 : std::clamp(index, 0, steps - 1);
}

// The knob's offset along one axis for a step: travel shared by the steps, truncated.
int SliderKnobOffset(int index, int steps, int travel) {
    // With 6 steps and a travel of 100, step 2 sits at 2 * 100 / 5 = 40. A single step or a knob
    // as large as the track stays at 0, which also keeps the divisor above zero.
    return steps - 1 < 1 || travel < 1 ? 0 : index * travel / (steps - 1);
}

// The step nearest to a knob offset along one axis.
int SliderNearestIndex(int offset, int steps, int travel) {
    if (steps - 1 < 1 || travel < 1) {
        return 0;
    }
    const int d = std::clamp(offset, 0, travel);
    // Adding half the travel rounds to the nearest step: with 6 steps and a travel of 100, offset
    // 29 gives 195 / 100 = 1 and offset 30 gives 200 / 100 = 2.
    return (d * (steps - 1) + travel / 2) / travel;
}

// A track of 300 with 6 steps gives a knob of 50; with 20 steps the share is 15 and a minimum of
// 16 wins. No steps give size 0.
int SliderFitKnob(int length, int steps, int minimum) {
    return steps >= 1 ? std::max(length / steps, minimum) : 0;
}

}  // namespace

CWidgetSlider::CWidgetSlider(CWinUI* owner) : CWidget(owner), m_knob(owner) {
    m_nType = kTagSlider;
    m_nFlags |= WIDGET_TOUCHABLE;
}

CWidget* CWidgetSlider::Clone(uint32_t uid) {
    auto* clone = new CWidgetSlider(m_pOwner);
    clone->CopyFrom(*this);
    clone->m_nUID = uid;
    clone->m_nStepsX = m_nStepsX;
    clone->m_nStepsY = m_nStepsY;
    clone->m_nIndexX = m_nIndexX;
    clone->m_nIndexY = m_nIndexY;
    clone->m_nMinKnobSize = m_nMinKnobSize;
    // The clone has a knob object of its own, filled from this one and keeping the same knob UID.
    // The drag fields are not copied.
    clone->m_knob.CopyButtonFrom(m_knob, m_knob.m_nUID);
    return clone;
}

void CWidgetSlider::Update(double dt) {
    CWidget::Update(dt);
    m_knob.Update(dt);
}

void CWidgetSlider::Draw() {
    CWidget::Draw();
    m_knob.Draw();
}

bool CWidgetSlider::OnTouchDown(int x, int y) {
    const bool result = CWidget::OnTouchDown(x, y);
    if (m_knob.HitTest(x, y, 0)) {
        m_nTouchDownX = x;
        m_nTouchDownY = y;
        // The offset at the press is kept so that OnTouchMove can add the finger's whole way to
        // it. Adding up small moves instead would lose them to the rounding onto steps.
        m_nKnobOffsetX = static_cast<int>(m_knob.m_fX - m_fX);
        m_nKnobOffsetY = static_cast<int>(m_knob.m_fY - m_fY);
        return result;
    }
    // The track: one step towards the touch.
    m_knob.SetState(STATE_NORMAL);
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Each axis is judged alone, so a touch diagonally off the knob moves both indices. Beyond the
    // last step SetIndex clamps the result and no command is sent.
    int ix = m_nIndexX;
    int iy = m_nIndexY;
    if (fx < m_knob.m_fX) {
        --ix;
    } else if (fx > m_knob.m_fX + static_cast<float>(m_knob.m_nWidth)) {
        ++ix;
    }
    if (fy < m_knob.m_fY) {
        --iy;
    } else if (fy > m_knob.m_fY + static_cast<float>(m_knob.m_nHeight)) {
        ++iy;
    }
    StepTo(ix, iy);
    return result;
}

bool CWidgetSlider::OnTouchMove(int x, int y, CWidget* /*widgetUnderTouch*/) {
    const bool result = SetState(STATE_PRESSED);
    m_knob.SetState(STATE_PRESSED);
    const int ix = SliderNearestIndex(m_nKnobOffsetX + x - m_nTouchDownX, m_nStepsX, m_nWidth - m_knob.m_nWidth);
    const int iy = SliderNearestIndex(m_nKnobOffsetY + y - m_nTouchDownY, m_nStepsY, m_nHeight - m_knob.m_nHeight);
    StepTo(ix, iy);
    return result;
}

void CWidgetSlider::StepTo(int ix, int iy) {
    // SetIndex runs first, so the command's handler already finds the new index and knob position.
    if (SetIndex(ix, iy) && m_pOwner != nullptr) {
        m_pOwner->DoCommand(this);
    }
}

bool CWidgetSlider::HitTest(int x, int y, int margin) {
    return CWidget::HitTest(x, y, margin) || m_knob.HitTest(x, y, margin);
}

bool CWidgetSlider::SetState(int state) {
    const bool result = CWidget::SetState(state);
    m_knob.SetState(state);
    return result;
}

void CWidgetSlider::Show(bool visible, float fadeSeconds) {
    CWidget::Show(visible, fadeSeconds);
    m_knob.Show(visible, fadeSeconds);
}

bool CWidgetSlider::SetIndex(int ix, int iy) {
    // The travel is what the knob leaves free of the track, computed afresh because SetSteps may
    // have resized the knob.
    const int travelX = m_nWidth - m_knob.m_nWidth;
    const int travelY = m_nHeight - m_knob.m_nHeight;
    const int x = SliderClampIndex(ix, m_nStepsX);
    const int y = SliderClampIndex(iy, m_nStepsY);
    const bool changed = x != m_nIndexX || y != m_nIndexY;
    m_nIndexX = x;
    m_nIndexY = y;
    // Done even when the step is unchanged, which is how SetSteps puts a resized knob back in
    // place.
    m_knob.SetPos(m_fX + static_cast<float>(SliderKnobOffset(x, m_nStepsX, travelX)),
                  m_fY + static_cast<float>(SliderKnobOffset(y, m_nStepsY, travelY)));
    return changed;
}

bool CWidgetSlider::SetSteps(int sx, int sy, bool fitKnob) {
    if (fitKnob && m_knob.m_pImage == nullptr) {
        m_knob.m_nWidth = SliderFitKnob(m_nWidth, sx, m_nMinKnobSize);
        m_knob.m_nHeight = SliderFitKnob(m_nHeight, sy, m_nMinKnobSize);
    }
    m_nStepsX = sx;
    m_nStepsY = sy;
    return SetIndex(m_nIndexX, m_nIndexY);
}

bool CWidgetSlider::ReadTag(CIObasic& io, const char* token) {
    if (CWidget::ReadTag(io, token)) {
        return true;
    }
    if (IsLayoutTag(token, "*NUM_DATA")) {
        io.ReadInt(&m_nStepsX);
    } else if (IsLayoutTag(token, "*NUM_XY")) {
        io.ReadInt2(&m_nStepsX, &m_nStepsY);
    } else if (IsLayoutTag(token, "*WIDGET_BUTTON")) {
        m_knob.m_nUID = io.ReadUID('\'');
        io.SkipTo("{");
        char tag[kLayoutTokenSize];
        // The nested block ends at its closing brace or when the input runs out. A tag the knob
        // does not know is handed to SkipComment and reading goes on.
        while (io.ReadString(tag, sizeof tag) == 1 && !IsLayoutTag(tag, "}")) {
            if (!m_knob.ReadTag(io, tag)) {
                io.SkipComment(tag);
            }
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace Hollo3D
