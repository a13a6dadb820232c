#pragma once
// What the engine hands to the event dispatcher. Events are plain objects: producers build them on
// the stack or keep one for reuse, fill them and dispatch them. A listener stops the delivery of an
// event with stopPropagation; the dispatcher sets the current target before each callback.

#include "engine/base/Ref.h"

namespace lumo2d {

class Node;

class Event : public Ref {
public:
    enum class Type : int {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6
    };

    explicit Event(Type type) : m_type(type) {}
    ~Event() override = default;

    Type getType() const { return m_type; }
    void stopPropagation() { m_isStopped = true; }
    bool isStopped() const { return m_isStopped; }
    Node* getCurrentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* target) { m_currentTarget = target; }

private:
    Type m_type;
    bool m_isStopped = false;
    Node* m_currentTarget = nullptr;  // not owned
};

}  // namespace lumo2d
