/*
 * Adds up frame time and decides when to call the subclass's trigger and cancel.
 */
#include "engine/base/Timer.h"

namespace lumo2d {

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    m_elapsed = -1;
    m_interval = seconds;
    m_delay = delay;
    m_useDelay = m_delay > 0.0f;
    m_repeat = repeat;
    m_runForever = m_repeat == kRepeatForever;
}

void Timer::update(float dt) {
    if (m_elapsed == -1) {
        m_elapsed = 0;
        m_timesExecuted = 0;
        return;
    }
    m_elapsed += dt;
    if (m_runForever && !m_useDelay) {
        if (m_elapsed >= m_interval) {
            // Elapsed time is reset only after trigger, which passes it on.
            trigger();
            m_elapsed = 0;
        }
        return;
    }
    if (m_useDelay) {
        if (m_elapsed >= m_delay) {
            trigger();
            // Time beyond the delay counts toward the first interval: delay 1 reached at 1.25
            // leaves 0.25.
            m_elapsed -= m_delay;
            m_timesExecuted += 1;
            m_useDelay = false;
        }
    } else if (m_elapsed >= m_interval) {
        trigger();
        m_elapsed = 0;
        m_timesExecuted += 1;
    }
    if (!m_runForever && m_timesExecuted > m_repeat) {
        // Comes last, since cancelling gives this timer up.
        cancel();
    }
}

}  // namespace lumo2d
