#pragma once
// Two actions one after the other; longer lists fold from the left: ((a, b), c). A sequence keeps one
// reference to each of its two actions. Its time may jump past the first action in one frame: the
// first is then still started, finished and stopped before the second begins.

#include "engine/2d/ActionInterval.h"
#include "engine/base/Vector.h"

namespace lumo2d {

class Sequence : public ActionInterval {
public:
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // A null-terminated list; null when the first is null; one action is paired with an ExtraAction.
    static Sequence* create(FiniteTimeAction* first, ...);
    // Null for an empty list.
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    Sequence* clone() const override;
    Sequence* reverse() const override;  // null when either action has no reverse
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* m_actions[2] = {nullptr, nullptr};
    float m_split = 0;  // the first action's share of the whole duration
    int m_last = -1;    // the action that ran last
};

}  // namespace lumo2d
