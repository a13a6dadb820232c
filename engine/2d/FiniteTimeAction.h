#pragma once
// An action that lasts a given time.

#include "engine/2d/Action.h"

namespace lumo2d {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float m_duration = 0;
};

}  // namespace lumo2d
