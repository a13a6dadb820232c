#pragma once
// The components of one node, by name. Adding sets the owner, retains and enters the component;
// removing exits it, clears its owner and releases it. removeAll also unschedules the owner's
// per-frame update. visit updates every component, in the map's order, enabled or not. While
// visit or removeAll walks the components, adding or removing one is refused with a log line.

#include "engine/base/Component.h"
#include "engine/base/Map.h"

#include <string>

namespace lumo2d {

class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* node) : m_owner(node) {}
    // Releases every component without exiting it.
    virtual ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    virtual Component* get(const std::string& name) const;
    // False when the name is taken; the component is then left as it was.
    virtual bool add(Component* com);
    virtual bool remove(const std::string& name);
    virtual void removeAll();
    virtual void visit(float delta);
    bool isEmpty() const { return m_components == nullptr || m_components->empty(); }

private:
    bool refusedWhileWalking(const char* call) const;

    Map<std::string, Component*>* m_components = nullptr;  // made by the first add
    Node* m_owner;                                         // not retained
    int m_walkDepth = 0;                                   // visit and removeAll calls under way
};

}  // namespace lumo2d
