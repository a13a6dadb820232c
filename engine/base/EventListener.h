#pragma once
// The base of every listener. A listener is created unregistered, paused and enabled; the event
// dispatcher registers it, binds it to a node or gives it a fixed priority, pauses and resumes it
// with its node, and holds one reference while it keeps it. Only the owner changes enabled.

#include "engine/base/Ref.h"

#include <functional>
#include <string>

namespace lumo2d {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type : int { TOUCH_ONE_BY_ONE = 1, TOUCH_ALL_AT_ONCE = 2, KEYBOARD = 3, ACCELERATION = 5, CUSTOM = 8 };

    using ListenerID = std::string;

    ~EventListener() override = default;

    // May this listener be registered: the base asks for an event callback.
    virtual bool checkAvailable();
    // A new, unregistered, autoreleased listener of the same kind with the same callbacks.
    virtual EventListener* clone() = 0;

    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isEnabled() const { return m_isEnabled; }

    // The dispatcher's side.
    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    void setRegistered(bool registered) { m_isRegistered = registered; }
    bool isRegistered() const { return m_isRegistered; }
    Type getType() const { return m_type; }
    const ListenerID& getListenerID() const { return m_listenerID; }
    void setFixedPriority(int fixedPriority) { m_fixedPriority = fixedPriority; }
    int getFixedPriority() const { return m_fixedPriority; }
    void setAssociatedNode(Node* node) { m_node = node; }
    Node* getAssociatedNode() const { return m_node; }
    const std::function<void(Event*)>& getOnEvent() const { return m_onEvent; }

protected:
    EventListener() = default;

public:
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

protected:
    std::function<void(Event*)> m_onEvent;

private:
    Type m_type = Type::CUSTOM;
    ListenerID m_listenerID;
    bool m_isRegistered = false;
    int m_fixedPriority = 0;  // 0: ordered by the scene graph
    Node* m_node = nullptr;   // not retained; scene-graph listeners only
    bool m_paused = true;
    bool m_isEnabled = true;
};

// Makes an autoreleased listener through T's init, or null when init fails.
template <typename T, typename... Args>
T* createListener(Args&&... args) {
    auto* listener = new T();
    if (listener->init(std::forward<Args>(args)...)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

}  // namespace lumo2d
