/*
 * Sets up the two touch listeners, which give the base a null event callback because their own
 * public callbacks take touches instead. Each checkAvailable therefore tests those callbacks and
 * must not ask the base, which would answer false. They are empty after create, so the owner fills
 * them in before the listener counts as available.
 */
#include "engine/base/EventListenerTouch.h"

namespace lumo2d {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createListener<EventListenerTouchOneByOne>();
}

bool EventListenerTouchOneByOne::init() {
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

// A listener with just onTouchMoved set is refused, since without onTouchBegan it could not claim
// a touch.
bool EventListenerTouchOneByOne::checkAvailable() {
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* listener = create();
    if (listener) {
        listener->onTouchBegan = onTouchBegan;
        listener->onTouchMoved = onTouchMoved;
        listener->onTouchEnded = onTouchEnded;
        listener->onTouchCancelled = onTouchCancelled;
        // The copy starts with the same claimed touch pointers, in a list of its own.
        listener->m_claimedTouches = m_claimedTouches;
        listener->m_needSwallow = m_needSwallow;
    }
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createListener<EventListenerTouchAllAtOnce>();
}

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

// One callback of the four is enough, as nothing has to be claimed first.
bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* listener = create();
    if (listener) {
        listener->onTouchesBegan = onTouchesBegan;
        listener->onTouchesMoved = onTouchesMoved;
        listener->onTouchesEnded = onTouchesEnded;
        listener->onTouchesCancelled = onTouchesCancelled;
    }
    return listener;
}

}  // namespace lumo2d
