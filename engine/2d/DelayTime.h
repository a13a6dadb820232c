#pragma once
// Waits for its duration and changes nothing.

#include "engine/2d/ActionInterval.h"

namespace lumo2d {

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration) {
        auto* action = new DelayTime();
        action->initWithDuration(duration);
        return autoreleased(action);
    }

    DelayTime* clone() const override { return create(m_duration); }
    DelayTime* reverse() const override { return create(m_duration); }
};

}  // namespace lumo2d
