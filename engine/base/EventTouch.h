#pragma once
// A touch event: what happened (began, moved, ended, cancelled) to the touches it lends to the
// listeners for the length of one dispatch. The GL view fills the code and the touches.

#include "engine/base/Event.h"

#include <vector>

namespace lumo2d {

class Touch;

class EventTouch : public Event {
public:
    static constexpr int MAX_TOUCHES = 5;

    enum class EventCode : int { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };

    EventTouch() : Event(Type::TOUCH) { m_touches.reserve(MAX_TOUCHES); }

    EventCode getEventCode() const { return m_eventCode; }
    void setEventCode(EventCode code) { m_eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return m_touches; }
    void setTouches(const std::vector<Touch*>& touches) { m_touches = touches; }

private:
    EventCode m_eventCode = EventCode::BEGAN;
    std::vector<Touch*> m_touches;  // not owned
};

}  // namespace lumo2d
