/*
 * Runs each touch through a fixed cycle: Began, any number of Moved, Ended, then Reset. Calls out
 * of that order are refused with false. Accepted ones go through Record, which stamps the time and
 * writes a ring of points. IsTap judges the finished touch, and Reset carries its verdict into the
 * tap count that the next Began reads.
 */
#include "game3d/core/CTouchTracker.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/ui/CWidget.h"

#include <cmath>

namespace Hollo3D {

namespace {

double touchTrackerNow() {
    return CAppEngine::m_pResource != nullptr ? CAppEngine::m_pResource->GetTime() : 0.0;
}

}  // namespace

CTouchTracker::CTouchTracker() : m_pHistory(std::make_unique<STouchPoint[]>(kHistorySize)) {}

bool CTouchTracker::Began(uint32_t tapHint, float x, float y) {
    ClearHistory();
    if (m_nState != TOUCH_IDLE) {
        return false;
    }
    m_nState = TOUCH_BEGAN;
    if (tapHint >= 1) {
        m_nTapCount = tapHint;
    } else {
        const double now = touchTrackerNow();
        const float reach = 2.0f * kTapRadius * CAppEngine::m_fContentScale;
        // m_ptCurr still holds the last touch's final point, as Record has not run yet. The
        // distance is the sum of both axes: at scale 1, 15 across and 20 down make 35, within the
        // reach of 40. The kept count was already raised by Reset, so a second quick tap reads 2.
        const float distance = std::fabs(x - m_ptCurr.x) + std::fabs(y - m_ptCurr.y);
        if (now - m_ptCurr.time > kRepeatSeconds || distance > reach) {
            m_nTapCount = 1;
        }
    }
    Record(x, y);
    m_ptStart = m_ptCurr;
    m_ptPrev = m_ptCurr;
    return true;
}

void CTouchTracker::Record(float x, float y) {
    m_ptCurr = {x, y, touchTrackerNow()};
    m_pHistory[static_cast<size_t>(m_nHistory)] = m_ptCurr;
    // The index wraps after the 90th point, and from then on the oldest point is overwritten.
    if (++m_nHistory >= kHistorySize) {
        m_nHistory = 0;
        m_bHistoryWrapped = 1;
    }
    if (m_pWidget != nullptr &&
        (m_pWidget->GetState() == CWidget::STATE_DISABLED || (m_pWidget->m_nFlags & CWidget::WIDGET_VISIBLE) == 0)) {
        m_pWidget = nullptr;
    }
}

bool CTouchTracker::Moved(float x, float y) {
    if (m_nState != TOUCH_BEGAN && m_nState != TOUCH_MOVING) {
        return false;
    }
    m_nState = TOUCH_MOVING;
    // Must come before Record, which overwrites the current point.
    m_ptPrev = m_ptCurr;
    Record(x, y);
    return true;
}

bool CTouchTracker::Ended(float x, float y) {
    if (m_nState != TOUCH_BEGAN && m_nState != TOUCH_MOVING) {
        return false;
    }
    m_nState = TOUCH_ENDED;
    Record(x, y);
    return true;
}

bool CTouchTracker::IsTap() const {
    if (m_nState != TOUCH_ENDED) {
        return false;
    }
    // Touch-down and lift alone make two points, so up to one move counts as a tap however long it
    // lasted.
    if (GetHistoryCount() < 3) {
        return true;
    }
    const double travel = std::fabs(static_cast<double>(m_ptCurr.x) - m_ptStart.x) +
                          std::fabs(static_cast<double>(m_ptCurr.y) - m_ptStart.y);
    return m_ptCurr.time - m_ptStart.time < kTapSeconds &&
           travel < static_cast<double>(kTapRadius) * CAppEngine::m_fContentScale;
}

void CTouchTracker::Reset() {
    // IsTap needs TOUCH_ENDED, so it is asked before the state goes idle; a touch cut short resets
    // the count to 0.
    m_nTapCount = IsTap() ? m_nTapCount + 1 : 0;
    m_nState = TOUCH_IDLE;
    if (m_pWidget != nullptr) {
        if (m_pWidget->GetState() != CWidget::STATE_DISABLED) {
            m_pWidget->SetState(CWidget::STATE_NORMAL);
        }
        m_pWidget = nullptr;
    }
}

void CTouchTracker::ClearHistory() {
    m_nHistory = 0;
    m_bHistoryWrapped = 0;
}

float CTouchTracker::GetDuration(bool fromPrevious) const {
    return static_cast<float>(m_ptCurr.time - (fromPrevious ? m_ptPrev.time : m_ptStart.time));
}

int CTouchTracker::GetHistoryCount() const {
    return m_bHistoryWrapped != 0 ? kHistorySize : m_nHistory;
}

// After 95 points the write index is 5: j = 0 gives slot 4, and j = 89 gives slot 5, the oldest.
// Adding the ring size keeps the remainder from going negative.
const STouchPoint* CTouchTracker::GetHistoryPoint(int j) const {
    const int count = GetHistoryCount();
    if (count == 0 || j >= count) {
        return nullptr;
    }
    if (j < 0) {
        j = count - 1;
    }
    // The newest point sits just before the write index.
    const int slot = (m_nHistory - 1 - j + kHistorySize) % kHistorySize;
    return &m_pHistory[static_cast<size_t>(slot)];
}

}  // namespace Hollo3D
