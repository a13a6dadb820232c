#pragma once
// The empty action that completes a one-action sequence or spawn: no time, always done.

#include "engine/2d/FiniteTimeAction.h"
#include "engine/base/Vector.h"

namespace lumo2d {

class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create() { return autoreleased(new ExtraAction()); }

    ExtraAction* clone() const override { return create(); }
    ExtraAction* reverse() const override { return create(); }
};

// A left fold of a list with T's two-action factory: ((a, b), c) ...; one action is paired with an
// ExtraAction; null for an empty list.
template <class T>
T* foldActions(const Vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        return nullptr;
    }
    if (actions.size() == 1) {
        return T::createWithTwoActions(actions[0], ExtraAction::create());
    }
    FiniteTimeAction* folded = actions[0];
    for (size_t i = 1; i < actions.size(); ++i) {
        folded = T::createWithTwoActions(folded, actions[i]);
    }
    return static_cast<T*>(folded);
}

}  // namespace lumo2d
