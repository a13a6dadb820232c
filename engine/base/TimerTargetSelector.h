#pragma once
// A timer that calls a member function of a Ref target with the elapsed time. Neither the target nor
// the scheduler is retained.

#include "engine/base/Timer.h"

namespace lumo2d {

using SEL_SCHEDULE = void (Ref::*)(float);

class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds, unsigned int repeat,
                          float delay);

    SEL_SCHEDULE getSelector() const { return m_selector; }

    void trigger() override;
    void cancel() override;

private:
    Ref* m_target = nullptr;
    SEL_SCHEDULE m_selector = nullptr;
};

}  // namespace lumo2d
