/*
 * Keeps a node's components in a map that exists only from the first add until removeAll or the
 * destructor. m_walkDepth is raised around both loops over the map, and add, remove and removeAll
 * turn back while it is above zero, since changing the map could break the iteration.
 */
#include "engine/base/ComponentContainer.h"

#include "engine/2d/Node.h"
#include "engine/base/Log.h"

namespace lumo2d {

ComponentContainer::~ComponentContainer() {
    delete m_components;
}

Component* ComponentContainer::get(const std::string& name) const {
    return m_components != nullptr ? m_components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* com) {
    if (com == nullptr || refusedWhileWalking("add")) {
        return false;
    }
    if (m_components == nullptr) {
        m_components = new Map<std::string, Component*>();
    }
    if (m_components->find(com->getName()) != m_components->end()) {
        return false;
    }
    // The owner is set before onEnter, so the hook can already use it.
    com->setOwner(m_owner);
    m_components->insert(com->getName(), com);
    com->onEnter();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    if (m_components == nullptr || refusedWhileWalking("remove")) {
        return false;
    }
    auto it = m_components->find(name);
    if (it == m_components->end()) {
        return false;
    }
    Component* com = it->second;
    // Exit runs while the owner is still set; the erase comes last because its release may destroy
    // the component.
    com->onExit();
    com->setOwner(nullptr);
    m_components->erase(name);  // the container's one release
    return true;
}

void ComponentContainer::removeAll() {
    if (m_components == nullptr || refusedWhileWalking("removeAll")) {
        return;
    }
    ++m_walkDepth;
    for (auto& [name, com] : *m_components) {
        com->onExit();
        com->setOwner(nullptr);
    }
    --m_walkDepth;
    delete m_components;  // releases every component
    m_components = nullptr;
    m_owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (m_components == nullptr) {
        return;
    }
    if (m_owner != nullptr) {
        // An update may give up the last other reference to the node; this one keeps it alive
        // until the walk is over.
        m_owner->retain();
    }
    ++m_walkDepth;
    for (auto& [name, com] : *m_components) {
        com->update(delta);
    }
    --m_walkDepth;
    if (m_owner != nullptr) {
        m_owner->release();
    }
}

bool ComponentContainer::refusedWhileWalking(const char* call) const {
    if (m_walkDepth > 0) {
        log("ComponentContainer::%s: the components are being walked", call);
    }
    return m_walkDepth > 0;
}

}  // namespace lumo2d
