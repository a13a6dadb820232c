#pragma once
// The interval, repeat and delay logic of a scheduled callback. The first update only starts the clock;
// later updates fire once the interval (or the pending delay) has passed, passing the elapsed time, and
// a timer that does not repeat forever cancels itself after repeat + 1 firings.

#include "engine/base/Ref.h"

#include <climits>

namespace lumo2d {

class Scheduler;

inline constexpr unsigned int kRepeatForever = UINT_MAX - 1;

class Timer : public Ref {
public:
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    void update(float dt);

    float getInterval() const { return m_interval; }
    void setInterval(float interval) { m_interval = interval; }

    virtual void trigger() = 0;
    virtual void cancel() = 0;

protected:
    Timer() = default;

    Scheduler* m_scheduler = nullptr;  // not retained
    float m_elapsed = -1;              // -1 until the first update
    bool m_runForever = false;
    bool m_useDelay = false;  // the initial delay is still pending
    unsigned int m_timesExecuted = 0;
    unsigned int m_repeat = 0;  // firings after the first
    float m_delay = 0;
    float m_interval = 0;
};

}  // namespace lumo2d
