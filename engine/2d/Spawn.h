#pragma once
// Two actions at the same time, lasting as long as the longer one: the shorter is followed by a delay
// so both receive the same progress. Longer lists fold from the left.

#include "engine/2d/ActionInterval.h"
#include "engine/base/Vector.h"

namespace lumo2d {

class Spawn : public ActionInterval {
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // Null for an empty list; one action is paired with an ExtraAction.
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    Spawn* clone() const override;
    Spawn* reverse() const override;  // null when either action has no reverse
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* m_one = nullptr;
    FiniteTimeAction* m_two = nullptr;
};

}  // namespace lumo2d
