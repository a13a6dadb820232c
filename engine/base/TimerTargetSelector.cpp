/*
 * Binds the timer logic to one target and member function, and ends by unscheduling itself.
 */
#include "engine/base/TimerTargetSelector.h"

#include "engine/base/Scheduler.h"

namespace lumo2d {

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                                           unsigned int repeat, float delay) {
    // Plain pointers, so both objects must outlive the timer's use of them.
    m_scheduler = scheduler;
    m_target = target;
    m_selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger() {
    if (m_target != nullptr && m_selector != nullptr) {
        (m_target->*m_selector)(m_elapsed);
    }
}

void TimerTargetSelector::cancel() {
    // The scheduler is given the selector and target, not this timer.
    m_scheduler->unschedule(m_selector, m_target);
}

}  // namespace lumo2d
