/*
 * Passes start, update and stop on to a retained inner action whose duration it copies. Time goes
 * through unchanged here, so any easing has to come from an override of update.
 */
#include "engine/2d/ActionEase.h"

namespace lumo2d {

ActionEase::~ActionEase() {
    if (m_inner != nullptr) {
        m_inner->release();
    }
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (action == nullptr || !initWithDuration(action->getDuration())) {
        return false;
    }
    action->retain();
    m_inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The base call above has just set m_target, so both actions work on the same node.
    m_inner->startWithTarget(m_target);
}

void ActionEase::stop() {
    m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    m_inner->update(t);
}

}  // namespace lumo2d
