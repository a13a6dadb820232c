#pragma once
// A named piece of behaviour attached to one node. The node's container tells it when it is added
// (onEnter) and removed (onExit) and calls update once per frame while the node's own per-frame
// update is scheduled. The base hooks do nothing without a script engine; subclasses override them.
// The enabled flag is only stored: a disabled component is still updated.

#include "engine/base/Ref.h"

#include <string>

namespace lumo2d {

class Node;

class Component : public Ref {
public:
    Component();
    ~Component() override;

    virtual bool init() { return true; }
    virtual void onEnter();
    virtual void onExit();
    virtual void update(float delta);
    virtual bool serialize(void* r);
    virtual bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }

    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    Node* getOwner() const { return m_owner; }
    void setOwner(Node* owner) { m_owner = owner; }

    // Action 0 enter, 1 exit, 2 update; nothing is sent for a call that came from script.
    static void sendScriptEvent(Component* component, int action);

protected:
    Node* m_owner = nullptr;  // not retained
    std::string m_name;
    bool m_enabled = true;
    int m_scriptType;
};

}  // namespace lumo2d
