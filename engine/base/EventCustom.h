#pragma once
// An event identified by its name, carrying an opaque pointer the listener knows how to read.

#include "engine/base/Event.h"

#include <string>

namespace lumo2d {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), m_eventName(eventName) {}

    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    const std::string& getEventName() const { return m_eventName; }

private:
    void* m_userData = nullptr;  // not owned
    std::string m_eventName;
};

}  // namespace lumo2d
