#pragma once
// The two touch listeners. A single-touch listener hears each touch on its own: onTouchBegan
// claims a touch by answering true, and only claimed touches reach its other callbacks; with
// swallowing on, a claimed touch reaches no listener after it. A multi-touch listener hears the
// touches nobody swallowed, all at once.

#include "engine/base/EventListener.h"

#include <functional>
#include <vector>

namespace lumo2d {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using ccTouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool needSwallow) { m_needSwallow = needSwallow; }
    bool isSwallowTouches() const { return m_needSwallow; }
    std::vector<Touch*>& claimedTouches() { return m_claimedTouches; }

    ccTouchBeganCallback onTouchBegan;
    ccTouchCallback onTouchMoved;
    ccTouchCallback onTouchEnded;
    ccTouchCallback onTouchCancelled;

    EventListenerTouchOneByOne() = default;
    bool init();

private:
    std::vector<Touch*> m_claimedTouches;  // not owned
    bool m_needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    using ccTouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    ccTouchesCallback onTouchesBegan;
    ccTouchesCallback onTouchesMoved;
    ccTouchesCallback onTouchesEnded;
    ccTouchesCallback onTouchesCancelled;

    EventListenerTouchAllAtOnce() = default;
    bool init();
};

}  // namespace lumo2d
