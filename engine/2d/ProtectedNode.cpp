/*
 * Keeps a second child list beside the ordinary one and repeats for it what the base class does
 * for its own children. Adding links a child to this node and raises a dirty flag; the sorting
 * waits for the next visit, which then draws both lists around the node itself. Lifecycle calls
 * and the colour and opacity cascades go to the base class first and then to the protected list.
 * Removal goes through leaveChild before the list lets the child go.
 */
#include "engine/2d/ProtectedNode.h"

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace lumo2d {

namespace {

// Room made when a child is added to an empty list, so the first few additions need no regrowth.
constexpr size_t kProtectedChildrenReserve = 4;

}  // namespace

ProtectedNode* ProtectedNode::create() {
    auto* node = new ProtectedNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode() {
    for (Node* child : m_protectedChildren) {
        // A child that is also retained elsewhere outlives this node and would otherwise keep a
        // dangling parent pointer.
        child->setParent(nullptr);
    }
    m_protectedChildren.clear();
}

void ProtectedNode::addProtectedChild(Node* child) {
    // The null test only protects the z-order read; the null itself travels on to the
    // three-argument overload, which refuses it.
    addProtectedChild(child, child != nullptr ? child->getLocalZOrder() : 0);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    addProtectedChild(child, localZOrder, child != nullptr ? child->getTag() : -1);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    // A child in two lists would be released twice; refuse it and change nothing.
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: the child is null");
        return;
    }
    if (child->getParent() != nullptr) {
        log("ProtectedNode::addProtectedChild: the child already has a parent");
        return;
    }
    if (m_protectedChildren.empty()) {
        m_protectedChildren.reserve(kProtectedChildrenReserve);
    }
    m_reorderProtectedChildDirty = true;
    m_protectedChildren.pushBack(child);
    // Written after the base checks have passed, so a refused child keeps its old z-order and tag.
    child->_setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    // The counter only grows here, so among children of equal z-order the one added later has the
    // higher arrival number.
    child->setOrderOfArrival(globalOrderOfArrival()++);

    // The walk starts at this node and stops at the nearest Scene above it; a node that is not yet
    // under a scene skips the hook.
    for (Node* node = this; node != nullptr; node = node->getParent()) {
        if (auto* scene = dynamic_cast<Scene*>(node)) {
            scene->addChildToPhysicsWorld(child);
            break;
        }
    }
    joinChild(child);
}

// With duplicate tags the answer depends on the current list order, which sorting can change.
Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : m_protectedChildren) {
        if (child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

// A child that is not in the list, null included, is ignored without a log line.
void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    auto found = std::find(m_protectedChildren.begin(), m_protectedChildren.end(), child);
    if (found == m_protectedChildren.end()) {
        return;
    }
    const size_t index = static_cast<size_t>(found - m_protectedChildren.begin());
    // Must come before the erase, while the list still holds the child.
    leaveChild(child, cleanup);
    m_protectedChildren.erase(index);
}

// Removes one child at most, even when several share the tag.
void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren() {
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    // The list stays intact during the walk and is emptied in one go afterwards.
    for (Node* child : m_protectedChildren) {
        leaveChild(child, cleanup);
    }
    m_protectedChildren.clear();
}

// The child must not be null. Its fresh arrival number puts it behind siblings already at the same
// z-order, even when the z-order itself does not change.
void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    m_reorderProtectedChildDirty = true;
    child->setOrderOfArrival(globalOrderOfArrival()++);
    child->_setLocalZOrder(localZOrder);
}

// Adding and reordering only raise the flag; the list is put in order here, which
// visitInDrawingOrder relies on.
void ProtectedNode::sortAllProtectedChildren() {
    sortChildren(m_protectedChildren, m_reorderProtectedChildDirty);
}

void ProtectedNode::onEnter() {
    Node::onEnter();
    for (Node* child : m_protectedChildren) {
        child->onEnter();
    }
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    for (Node* child : m_protectedChildren) {
        child->onEnterTransitionDidFinish();
    }
}

void ProtectedNode::onExit() {
    Node::onExit();
    for (Node* child : m_protectedChildren) {
        child->onExit();
    }
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    for (Node* child : m_protectedChildren) {
        child->onExitTransitionDidStart();
    }
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    for (Node* child : m_protectedChildren) {
        child->cleanup();
    }
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node returns before anything is sorted or pushed, so its whole subtree is
    // skipped and a raised dirty flag waits.
    if (!m_visible) {
        return;
    }
    // Has to precede loadMatrix, which copies the model-view transform that this call refreshes.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, m_modelViewTransform);
    visitInDrawingOrder(renderer, flags);
    m_orderOfArrival = 0;
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

// For ordinary children at z -1 and 2 and protected ones at -3 and 0, the order is ordinary -1,
// protected -3, the node, protected 0, ordinary 2. The indices i and j carry over from the first
// pair of loops to the second, so each child is visited once.
void ProtectedNode::visitInDrawingOrder(Renderer* renderer, uint32_t flags) {
    sortAllChildren();
    sortAllProtectedChildren();
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->getLocalZOrder() < 0; ++i) {
        m_children[i]->visit(renderer, m_modelViewTransform, flags);
    }
    size_t j = 0;
    for (; j < m_protectedChildren.size() && m_protectedChildren[j]->getLocalZOrder() < 0; ++j) {
        m_protectedChildren[j]->visit(renderer, m_modelViewTransform, flags);
    }
    draw(renderer, m_modelViewTransform, flags);
    for (; j < m_protectedChildren.size(); ++j) {
        m_protectedChildren[j]->visit(renderer, m_modelViewTransform, flags);
    }
    for (; i < m_children.size(); ++i) {
        m_children[i]->visit(renderer, m_modelViewTransform, flags);
    }
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The base call goes first because the value handed to the protected children is read after
    // it.
    Node::updateDisplayedOpacity(parentOpacity);
    if (m_cascadeOpacityEnabled) {
        for (Node* child : m_protectedChildren) {
            child->updateDisplayedOpacity(m_displayedOpacity);
        }
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (m_cascadeColorEnabled) {
        for (Node* child : m_protectedChildren) {
            child->updateDisplayedColor(m_displayedColor);
        }
    }
}

void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    for (Node* child : m_protectedChildren) {
        // White replaces this node's own colour as the parent colour the protected children are
        // given.
        child->updateDisplayedColor(Color3B::WHITE);
    }
}

}  // namespace lumo2d
