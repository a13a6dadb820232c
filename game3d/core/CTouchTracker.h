#pragma once
// Follows one finger from touch-down to lift: where and when it started, where it is and was one
// event before, the path it took (the last 90 points), the widget it pressed, and how many quick
// taps in a row it belongs to. Positions are view points; times are the resource manager's
// GetTime. The tap count survives Reset, so the next Began can continue a double tap.

#include <cstdint>
#include <memory>

namespace Hollo3D {

class CWidget;

struct STouchPoint {
    float x = 0.0f;
    float y = 0.0f;
    double time = 0.0;
};

class CTouchTracker {
public:
    enum State : uint32_t { TOUCH_IDLE = 0, TOUCH_BEGAN = 1, TOUCH_MOVING = 2, TOUCH_ENDED = 3 };
    static constexpr int kHistorySize = 90;
    // In points at content scale 1: the travel a tap may have, and how far from the last touch the
    // next one may start and still continue its taps.
    static constexpr float kTapRadius = 20.0f;
    static constexpr float kTapSeconds = 0.33f;
    static constexpr double kRepeatSeconds = 0.5;

    CTouchTracker();
    CTouchTracker(const CTouchTracker&) = delete;
    CTouchTracker& operator=(const CTouchTracker&) = delete;

    // False, with only the history cleared, unless idle. A hint of 1 or more forces the tap count;
    // 0 continues the count when the touch comes soon and close enough after the last one.
    bool Began(uint32_t tapHint, float x, float y);
    // The point becomes current, joins the history, and a captured widget that is disabled or
    // hidden is let go.
    void Record(float x, float y);
    bool Moved(float x, float y);
    bool Ended(float x, float y);
    bool IsTap() const;
    // Counts the tap (or restarts the count), goes idle and lets the captured widget go, back in
    // state 1 unless it is disabled.
    void Reset();
    void ClearHistory();
    float GetDuration(bool fromPrevious) const;
    int GetHistoryCount() const;
    // j = 0 the newest, a negative j the oldest; null when empty or j is not below the count.
    const STouchPoint* GetHistoryPoint(int j) const;

    uint32_t m_nState = TOUCH_IDLE;
    uint32_t m_nTapCount = 0;
    CWidget* m_pWidget = nullptr;  // captured, not owned
    STouchPoint m_ptStart;
    STouchPoint m_ptCurr;
    STouchPoint m_ptPrev;
    std::unique_ptr<STouchPoint[]> m_pHistory;
    int32_t m_nHistory = 0;
    uint8_t m_bHistoryWrapped = 0;
};

}  // namespace Hollo3D
