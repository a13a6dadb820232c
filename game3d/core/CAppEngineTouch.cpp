// The application's touch phases: a free tracker per finger, matched by its last point, routed to
// the open windows; a finger on no widget orbits the scene's camera, two of them zoom it.

#include "game3d/core/CAppEngine.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/scene/CCamera.h"
#include "game3d/scene/CScene.h"
#include "game3d/ui/CWinUI.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Hollo3D {

namespace {

// The comparison is exact, so the coordinates passed in must be the very values a tracker holds as
// its current point. Of two trackers on the same point the lower index wins.
CTouchTracker* appEngineTrackerAt(CTouchTracker* trackers, float x, float y) {
    for (int i = 0; i < CAppEngine::kTouchCount; ++i) {
        if (trackers[i].m_ptCurr.x == x && trackers[i].m_ptCurr.y == y) {
            return &trackers[i];
        }
    }
    return nullptr;
}

}  // namespace

void CAppEngine::TouchBegan(int tapHint, float x, float y) {
    CTouchTracker* tracker = nullptr;
    for (CTouchTracker& candidate : m_touches) {
        if (candidate.m_nState == CTouchTracker::TOUCH_IDLE) {
            tracker = &candidate;
            break;
        }
    }
    // With all ten trackers busy the new touch is dropped, and its later moves and end find no
    // tracker of their own.
    if (tracker == nullptr || !tracker->Began(static_cast<uint32_t>(tapHint), x, y)) {
        return;
    }
    CWinUI::TouchWindows(*tracker);
    // The windows had their turn first, so a touch that a widget took leaves the shadow switch
    // alone.
    if (tracker->m_pWidget == nullptr && m_pCamera != nullptr && m_pScene != nullptr && tapHint == 3) {
        m_pScene->m_light.m_bShadow = !m_pScene->m_light.m_bShadow;
    }
}

void CAppEngine::TouchMoved(float x, float y, float previousX, float previousY) {
    CTouchTracker* tracker = appEngineTrackerAt(m_touches, previousX, previousY);
    if (tracker == nullptr || !tracker->Moved(x, y)) {
        return;
    }
    CWinUI::TouchWindows(*tracker);
    if (m_pCamera != nullptr) {
        OrbitCamera(*tracker);
    }
}

void CAppEngine::TouchEnded(float x, float y, float previousX, float previousY) {
    CTouchTracker* tracker = appEngineTrackerAt(m_touches, previousX, previousY);
    if (tracker == nullptr) {
        // The last move may already have stored the end point. With a tracker at (100, 50) and an
        // end at (100, 50) reported with previous point (90, 50), the first search fails and this
        // one matches.
        tracker = appEngineTrackerAt(m_touches, x, y);
    }
    if (tracker == nullptr || !tracker->Ended(x, y)) {
        return;
    }
    m_pResource->Log("OnTouchUp(%5.3f sec): route(%d), tap(%d)", static_cast<double>(tracker->GetDuration(false)),
                     tracker->GetHistoryCount(), static_cast<int>(tracker->m_nTapCount));
    CWinUI::TouchWindows(*tracker);
    // Last, because the log line and the windows still read the ended touch; after this the
    // tracker can serve another finger.
    tracker->Reset();
}

void CAppEngine::OrbitCamera(CTouchTracker& tracker) {
    if (tracker.m_nState != CTouchTracker::TOUCH_MOVING || tracker.m_pWidget != nullptr) {
        return;
    }
    // The first other busy tracker becomes the second finger; a third one is ignored.
    const CTouchTracker* other = nullptr;
    for (const CTouchTracker& candidate : m_touches) {
        if (&candidate != &tracker && candidate.m_nState != CTouchTracker::TOUCH_IDLE) {
            other = &candidate;
            break;
        }
    }
    float stepX = tracker.m_ptCurr.x - tracker.m_ptPrev.x;
    float stepY = tracker.m_ptCurr.y - tracker.m_ptPrev.y;
    float factor = 0.2f;
    float distance = m_pCamera->m_fDistance;
    if (other != nullptr) {
        stepX += other->m_ptCurr.x - other->m_ptPrev.x;
        stepY += other->m_ptCurr.y - other->m_ptPrev.y;
        factor = 0.002f;
        const float apart = std::hypot(tracker.m_ptCurr.x - other->m_ptCurr.x, tracker.m_ptCurr.y - other->m_ptCurr.y);
        const float apartBefore =
            std::hypot(tracker.m_ptPrev.x - other->m_ptPrev.x, tracker.m_ptPrev.y - other->m_ptPrev.y);
        // Spreading the fingers brings the camera closer: from 180 to 200 apart gives 1 - 0.0025 *
        // 20 = 0.95, so a distance of 100 becomes 95. The lower limit of 5 is applied last and
        // wins when half the far plane is nearer than that.
        distance *= 1.0f - 0.0025f * (apart - apartBefore);
        distance = std::max(std::min(distance, m_pCamera->m_fFar * 0.5f), 5.0f);
    }
    constexpr float degrees = std::numbers::pi_v<float> / 180.0f;
    // One finger turns 0.2 degrees per unit, so a drag of 50 gives 10 degrees. With two fingers
    // the summed steps count a hundredth of that, which keeps a pinch from swinging the view.
    m_pCamera->m_euler.m_fYaw -= stepX * factor * degrees;
    m_pCamera->m_euler.m_fPitch += stepY * factor * degrees;
    m_pCamera->RefreshFromEuler(distance);
}

}  // namespace Hollo3D
