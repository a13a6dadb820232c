// A window's share of the touch routing: the stack hands each touch down from the top, a window
// finds the widget under it, presses and releases it, and sends a completed tap to DoCommand.
// With their bits set, one finger drags the content and two pinch-zoom it.

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTouchTracker.h"
#include "game3d/io/CIObasic.h"
#include "game3d/ui/CWinUI.h"

#include <algorithm>
#include <cmath>

namespace Hollo3D {

namespace {

// In points: how far off its widget a pressed finger may go and still release it.
constexpr float kWinTouchMargin = 20.0f;
// In points: the travel that turns a press on a widget into a drag of the content.
constexpr float kWinDragStart = 12.0f;
// In points: a release that moved less than this does not fling.
constexpr float kWinDragStill = 10.0f;
// Held this long, a press on a widget turns into a drag.
constexpr double kWinDragHoldSeconds = 6.0;
// Exempts sliders from the hand-over in OnDrag, so a finger on one keeps moving the slider instead
// of the content.
constexpr uint32_t kWinTagSlider = MakeUID("sld");

}  // namespace

// TouchWindows ignores the result; what carries a touch from one call to the next is the widget
// stored in tracker.m_pWidget.
bool CWinUI::OnTouch(CTouchTracker& tracker) {
    if ((m_nFlags & WIDGET_VISIBLE) == 0 || (m_nFlags & WIN_CLOSING) != 0) {
        return false;
    }
    const Vector3 local = ToWindow(tracker.m_ptCurr.x, tracker.m_ptCurr.y);
    const int lx = static_cast<int>(local.x);
    const int ly = static_cast<int>(local.y);
    CWidget* target = nullptr;
    // A touch held by one of this window's children is tested against that child alone, with a
    // margin (40 at content scale 2), so sliding onto a neighbour never makes the neighbour the
    // target. Other touches take whatever lies under the point.
    if (tracker.m_pWidget != nullptr && tracker.m_pWidget->m_pOwner == this) {
        const int margin = static_cast<int>(kWinTouchMargin * CAppEngine::m_fContentScale);
        target = tracker.m_pWidget->HitTest(lx, ly, margin) ? tracker.m_pWidget : nullptr;
    } else {
        target = WidgetAt(local.x, local.y);
    }
    switch (tracker.m_nState) {
        case CTouchTracker::TOUCH_BEGAN:
            if (target == nullptr) {
                return false;
            }
            // Runs before the widget is stored, to record where the content stands. Its result is
            // ignored because the press goes to the widget in either case.
            OnDrag(tracker);
            tracker.m_pWidget = target;
            return target->OnTouchDown(lx, ly);
        case CTouchTracker::TOUCH_MOVING:
            if (tracker.m_pWidget == nullptr) {
                return false;
            }
            // At most one of these acts: OnDrag needs exactly one active touch, OnPinch exactly
            // two.
            OnDrag(tracker);
            OnPinch(tracker);
            // A drag may have taken the touch from the widget.
            return tracker.m_pWidget->OnTouchMove(lx, ly, target);
        case CTouchTracker::TOUCH_ENDED:
            if (tracker.m_pWidget == nullptr) {
                if (target == nullptr) {
                    OnTapEmpty();
                }
                return false;
            }
            // True means that the touch belonged to the content, so its release must not count as
            // a tap.
            if (OnDrag(tracker)) {
                return true;
            }
            if (tracker.m_pWidget == target) {
                const bool result = target->OnTouchUp();
                // The widget is released first and its result kept, since the command may close
                // the window.
                DoCommand(target);
                return result;
            }
            return false;
        default:
            return false;
    }
}

bool CWinUI::OnDrag(CTouchTracker& tracker) {
    CAppEngine* app = App();
    if ((m_nFlags & WIN_CLIP_SCROLL) == 0 || app == nullptr || app->CountActiveTouches(nullptr) != 1) {
        return false;
    }
    if (tracker.m_nState == CTouchTracker::TOUCH_BEGAN) {
        m_fDragX = m_fX;
        m_fDragY = m_fY;
        // A fade of zero length from the current alpha to itself takes over the transition that
        // MoveTo also uses, so an earlier fling does not carry on under the finger.
        FadeTo(0, m_fAlpha, m_fAlpha, 0.0f);
        return true;
    }
    const float scale = CAppEngine::m_fContentScale;
    const float dx = tracker.m_ptCurr.x - tracker.m_ptPrev.x;
    const float dy = tracker.m_ptCurr.y - tracker.m_ptPrev.y;
    const double dt = tracker.m_ptCurr.time - tracker.m_ptPrev.time;
    // The sum of both axes, not the diagonal, and only from the previous point to the current one:
    // 5 across and 8 down give 13, which passes the 12 point limit at scale 1.
    const float distance = std::fabs(dx) + std::fabs(dy);
    CWidget* held = tracker.m_pWidget;
    // A child keeps the touch until the travel or the hold time passes its limit. Then it goes
    // back to its normal state and the window itself becomes the holder, which later calls
    // recognise as a content drag.
    if (held != nullptr && held != this && held->m_pOwner == this && held->m_nType != kWinTagSlider) {
        if (tracker.m_ptCurr.time - tracker.m_ptStart.time <= kWinDragHoldSeconds &&
            distance <= kWinDragStart * scale) {
            return false;
        }
        held->SetState(STATE_NORMAL);
        tracker.m_pWidget = this;
    }
    if (tracker.m_pWidget != this) {
        return false;
    }
    // A nearly still release is passed on as zero travel, so OnDragEnd computes no speed from a
    // trembling finger but can still pull the content back inside.
    if (tracker.m_nState == CTouchTracker::TOUCH_ENDED && distance < kWinDragStill * scale) {
        OnDragEnd(CTouchTracker::TOUCH_ENDED, 0.0f, 0.0f, dt);
        return true;
    }
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    GetDesignSize(viewWidth, viewHeight);
    // Converts display pixels to design units: with a view 800 wide on a display of 1600 pixels, a
    // travel of 10 becomes 5.
    OnDragEnd(static_cast<int>(tracker.m_nState), dx * viewWidth / static_cast<float>(CAppEngine::m_nCurrWidth),
              dy * viewHeight / static_cast<float>(CAppEngine::m_nCurrHeight), dt);
    return true;
}

void CWinUI::OnDragEnd(int phase, float dx, float dy, double dt) {
    // Keeps the divisions below from dividing by zero and limits the speed: 10 units with equal
    // time stamps count as 600 per second.
    dt = std::max(dt, 1.0 / 60.0);
    Vector3 drag(m_fDragX + dx, m_fDragY + dy, 0.0f);
    if (phase == CTouchTracker::TOUCH_MOVING) {
        // While the finger is down the content may pass its edge by a share of the excess. The
        // limited position is stored, so the next step starts from it.
        ConstrainScroll(drag, m_fOvershoot);
        m_fDragX = drag.x;
        m_fDragY = drag.y;
        SetPosition(drag.x, drag.y, 0.0f);
    } else if (phase == CTouchTracker::TOUCH_ENDED) {
        // On release no overshoot is allowed: drag becomes the nearest position inside, and the
        // result tells whether it had to be corrected.
        const bool inside = ConstrainScroll(drag, 0.0f);
        m_fDragX = drag.x;
        m_fDragY = drag.y;
        m_bFlinging = false;
        if (inside && m_fFlingTime > 0.0f) {
            const float vx = static_cast<float>(dx / dt);
            const float vy = static_cast<float>(dy / dt);
            m_bFlinging = true;
            // Half of speed times time is the distance covered when slowing evenly to a stop: 600
            // units per second over 0.7 seconds carry the content 210 units.
            MoveTo(static_cast<int>(m_fX + m_fFlingTime * vx * 0.5f), static_cast<int>(m_fY + m_fFlingTime * vy * 0.5f),
                   2, m_fFlingTime, 1.0f, 0.0f);
        } else if (!inside) {
            // Released beyond the edge, the content glides back to the limited position instead of
            // flinging.
            MoveTo(static_cast<int>(drag.x), static_cast<int>(drag.y), 2, 0.2f, 1.0f, 0.0f);
        }
    } else {
        m_fDragX = drag.x;
        m_fDragY = drag.y;
    }
}

bool CWinUI::OnPinch(CTouchTracker& tracker) {
    CAppEngine* app = App();
    if ((m_nFlags & WIN_PINCH_ZOOM) == 0 || app == nullptr || app->CountActiveTouches(nullptr) != 2) {
        return false;
    }
    const CTouchTracker* other = nullptr;
    for (int i = 0; i < CAppEngine::kTouchCount && other == nullptr; ++i) {
        const CTouchTracker& candidate = app->GetTouch(i);
        if (&candidate != &tracker && candidate.m_nState != CTouchTracker::TOUCH_IDLE) {
            other = &candidate;
        }
    }
    if (other == nullptr) {
        return true;
    }
    const STouchPoint& a = tracker.m_ptCurr;
    const STouchPoint& b = other->m_ptCurr;
    const STouchPoint& a0 = tracker.m_ptPrev;
    const STouchPoint& b0 = other->m_ptPrev;
    // The point between the fingers before this step, in window units. It has to be taken before
    // SetZoom changes the scale.
    const Vector3 middle = ToWindow((a0.x + b0.x) / 2.0f, (a0.y + b0.y) / 2.0f);
    const float apart = std::hypot(a.x - b.x, a.y - b.y);
    const float apartBefore = std::hypot(a0.x - b0.x, a0.y - b0.y);
    const float displayWidth = static_cast<float>(CAppEngine::m_nCurrWidth);
    const float displayHeight = static_cast<float>(CAppEngine::m_nCurrHeight);
    float width = 0.0f;
    float height = 0.0f;
    GetDesignSize(width, height);
    const float sx = displayWidth / width;
    const float sy = displayHeight / height;
    // The zoom follows the ratio of the finger distances: from 100 to 150 apart, zoom 1 becomes
    // 1.5. The lower bound of 1 avoids a division by zero when the fingers were on the same spot.
    SetZoom(m_fZoom * apart / std::max(apartBefore, 1.0f));
    // Read again because the design size shrinks as the zoom grows; sx and sx2 are the pixels per
    // unit before and after.
    GetDesignSize(width, height);
    const float sx2 = displayWidth / width;
    const float sy2 = displayHeight / height;
    const float sumX = (a.x - a0.x) + (b.x - b0.x);
    const float sumY = (a.y - a0.y) + (b.y - b0.y);
    // Keeps the content under the middle point in place: with drag 0, middle 100, sx 1, sx2 2 and
    // no travel, the new drag is -50, and (-50 + 100) * 2 is again pixel 100. A quarter of the
    // summed travel, half the fingers' mean, is added as panning.
    Vector3 drag(((m_fDragX + middle.x) * sx + sumX / 4.0f) / sx2 - middle.x,
                 ((m_fDragY + middle.y) * sy + sumY / 4.0f) / sy2 - middle.y, 0.0f);
    ConstrainScroll(drag, 0.0f);
    m_fDragX = drag.x;
    m_fDragY = drag.y;
    SetPosition(drag.x, drag.y, 0.0f);
    return true;
}

int CWinUI::TouchWindows(CTouchTracker& tracker) {
    int count = 0;
    for (CWinUI* window = s_pWinStack; window != nullptr;) {
        // Read first: the command may close the window.
        CWinUI* below = window->m_pOwner;
        // Read before the touch for the same reason as the window below: a close may change the
        // result.
        const bool modal = window->m_nResult == RESULT_MODAL;
        window->OnTouch(tracker);
        ++count;
        // Checked after OnTouch, so a widget pressed just now already keeps the touch from the
        // windows below.
        if (modal || (tracker.m_pWidget != nullptr && tracker.m_pWidget->m_pOwner == window)) {
            break;
        }
        window = below;
    }
    return count;
}

}  // namespace Hollo3D
