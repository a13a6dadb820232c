#pragma once
// A timed action: each step advances its elapsed time and hands update the progress, clamped to
// 0..1. The first step after a start counts no time, so a run to the end receives update 0 first and
// exactly 1 last. No interval action lasts 0 s: a zero duration becomes FLT_EPSILON.

#include "engine/2d/FiniteTimeAction.h"

namespace lumo2d {

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);

    float getElapsed() const { return m_elapsed; }
    bool isDone() const override { return m_elapsed >= m_duration; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    float m_elapsed = 0;
    bool m_firstTick = true;
};

}  // namespace lumo2d
