/*
 * Fans start, progress and stop out to two child actions that share one target. initWithTwoActions
 * has to run before anything else, since it chooses and retains the children that the other
 * methods forward to and the destructor releases.
 */
#include "engine/2d/Spawn.h"

#include "engine/2d/DelayTime.h"
#include "engine/2d/ExtraAction.h"
#include "engine/2d/Sequence.h"

namespace lumo2d {

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* spawn = new Spawn();
    spawn->initWithTwoActions(first, second);
    return autoreleased(spawn);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) {
    return foldActions<Spawn>(actions);
}

Spawn::~Spawn() {
    if (m_one != nullptr) {
        m_one->release();
    }
    if (m_two != nullptr) {
        m_two->release();
    }
}

bool Spawn::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    initWithDuration(d1 > d2 ? d1 : d2);
    m_one = first;
    m_two = second;
    // With durations 3 and 1 the second becomes a sequence of itself and a delay of 2, so t = 0.5
    // means 1.5 seconds for both. Equal durations need no padding.
    if (d1 > d2) {
        m_two = Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        m_one = Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1));
    }
    // Retained after the choice, so the reference held is to the padding sequence when there is
    // one.
    m_one->retain();
    m_two->retain();
    return true;
}

Spawn* Spawn::clone() const {
    return createWithTwoActions(m_one->clone(), m_two->clone());
}

Spawn* Spawn::reverse() const {
    FiniteTimeAction* one = m_one->reverse();
    FiniteTimeAction* two = m_two->reverse();
    if (one == nullptr || two == nullptr) {
        return nullptr;
    }
    return createWithTwoActions(one, two);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_one->startWithTarget(target);
    m_two->startWithTarget(target);
}

void Spawn::stop() {
    m_one->stop();
    m_two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    m_one->update(t);
    m_two->update(t);
}

}  // namespace lumo2d
