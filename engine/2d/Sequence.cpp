/*
 * Runs two actions one after the other as a single interval; longer lists become nested pairs. The
 * share of the total time taken by the first action splits the progress value, and update maps
 * each side to 0..1 for its action. The index of the action last run tells update when to finish
 * one and start the other.
 */
#include "engine/2d/Sequence.h"

#include "engine/2d/ExtraAction.h"

#include <cstdarg>

namespace lumo2d {

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* sequence = new Sequence();
    sequence->initWithTwoActions(first, second);
    return autoreleased(sequence);
}

// The argument list must end with a null pointer. Actions a, b, c fold into ((a, b), c).
Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    if (first == nullptr) {
        return nullptr;
    }
    va_list rest;
    va_start(rest, first);
    FiniteTimeAction* folded = first;
    FiniteTimeAction* next = va_arg(rest, FiniteTimeAction*);
    if (next == nullptr) {
        // A pair needs two members, so a lone action gets a filler; this also makes the cast below
        // valid on each path.
        folded = createWithTwoActions(first, ExtraAction::create());
    }
    for (; next != nullptr; next = va_arg(rest, FiniteTimeAction*)) {
        folded = createWithTwoActions(folded, next);
    }
    va_end(rest);
    return static_cast<Sequence*>(folded);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) {
    return foldActions<Sequence>(actions);
}

Sequence::~Sequence() {
    // Balances the retains taken in initWithTwoActions.
    for (FiniteTimeAction* action : m_actions) {
        if (action != nullptr) {
            action->release();
        }
    }
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    initWithDuration(first->getDuration() + second->getDuration());
    first->retain();
    second->retain();
    m_actions[0] = first;
    m_actions[1] = second;
    return true;
}

Sequence* Sequence::clone() const {
    return createWithTwoActions(m_actions[0]->clone(), m_actions[1]->clone());
}

// Reverses both actions and swaps their order; if either has no reverse, neither does the
// sequence.
Sequence* Sequence::reverse() const {
    FiniteTimeAction* second = m_actions[1]->reverse();
    FiniteTimeAction* first = m_actions[0]->reverse();
    if (second == nullptr || first == nullptr) {
        return nullptr;
    }
    return createWithTwoActions(second, first);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_split = m_actions[0]->getDuration() / m_duration;
    // -1 means that neither action has been started in this run, so stop has nothing to pass on.
    m_last = -1;
}

void Sequence::stop() {
    if (m_last != -1) {
        m_actions[m_last]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    int found = 0;
    float newT = 0;
    if (t < m_split) {
        newT = m_split != 0 ? t / m_split : 1;
    } else {
        found = 1;
        newT = m_split == 1 ? 1 : (t - m_split) / (1 - m_split);
    }

    if (found == 1) {
        if (m_last == -1) {
            // One step jumped past the whole first action, so it is started, completed and stopped
            // here to leave its full effect before the second starts.
            m_actions[0]->startWithTarget(m_target);
            m_actions[0]->update(1.0f);
            m_actions[0]->stop();
        } else if (m_last == 0) {
            m_actions[0]->update(1.0f);
            m_actions[0]->stop();
        }
    } else if (m_last == 1) {
        // Progress moved back across the split, so the second action is rewound to its beginning
        // before the first is started again.
        m_actions[1]->update(0);
        m_actions[1]->stop();
    }

    if (found == m_last && m_actions[found]->isDone()) {
        return;
    }
    if (found != m_last) {
        m_actions[found]->startWithTarget(m_target);
    }
    m_actions[found]->update(newT);
    m_last = found;
}

}  // namespace lumo2d
