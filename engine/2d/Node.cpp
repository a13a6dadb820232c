#include "engine/2d/Node.h"

#include "engine/2d/ActionManager.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace lumo2d {

namespace {
int s_globalOrderOfArrival = 1;

bool nodeComparisonLess(Node* n1, Node* n2);
}  // namespace

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node() {
    Director* director = Director::getInstance();
    m_scheduler = director->getScheduler();
    m_scheduler->retain();
    m_actionManager = director->getActionManager();
    m_actionManager->retain();
    m_eventDispatcher = director->getEventDispatcher();
    m_eventDispatcher->retain();
}

Node::~Node() {
    for (Node* child : m_children) {
        child->m_parent = nullptr;
    }
    m_actionManager->release();
    m_scheduler->release();
    m_eventDispatcher->removeEventListenersForTarget(this);
    m_eventDispatcher->release();
}

void Node::addChild(Node* child, int localZOrder) {
    if (m_children.empty()) {
        m_children.reserve(4);
    }
    m_reorderChildDirty = true;
    m_children.pushBack(child);
    child->m_localZOrder = localZOrder;
    child->setParent(this);
    child->m_orderOfArrival = s_globalOrderOfArrival++;
    if (m_running) {
        child->onEnter();
        if (m_isTransitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i] == child) {
            if (m_running) {
                child->onExitTransitionDidStart();
                child->onExit();
            }
            if (cleanup) {
                child->cleanup();
            }
            child->setParent(nullptr);
            m_children.erase(i);
            return;
        }
    }
}

Scene* Node::getScene() const {
    return m_parent != nullptr ? m_parent->getScene() : nullptr;
}

void Node::sortAllChildren() {
    if (m_reorderChildDirty) {
        std::sort(m_children.begin(), m_children.end(), nodeComparisonLess);
        m_reorderChildDirty = false;
    }
}

void Node::onEnter() {
    m_isTransitionFinished = false;
    for (Node* child : m_children) {
        child->onEnter();
    }
    resume();
    m_running = true;
}

void Node::onEnterTransitionDidFinish() {
    m_isTransitionFinished = true;
    for (Node* child : m_children) {
        child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    for (Node* child : m_children) {
        child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    pause();
    m_running = false;
    for (Node* child : m_children) {
        child->onExit();
    }
}

void Node::cleanup() {
    m_actionManager->removeAllActionsFromTarget(this);
    m_scheduler->unscheduleAllForTarget(this);
    for (Node* child : m_children) {
        child->cleanup();
    }
}

void Node::pause() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    m_eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!m_visible) {
        return;
    }
    m_modelViewTransform = parentTransform;
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, m_modelViewTransform);

    if (!m_children.empty()) {
        sortAllChildren();
        size_t i = 0;
        for (; i < m_children.size(); ++i) {
            Node* child = m_children[i];
            if (child == nullptr || child->m_localZOrder >= 0) {
                break;
            }
            child->visit(renderer, m_modelViewTransform, parentFlags);
        }
        draw(renderer, m_modelViewTransform, parentFlags);
        for (; i < m_children.size(); ++i) {
            m_children[i]->visit(renderer, m_modelViewTransform, parentFlags);
        }
    } else {
        draw(renderer, m_modelViewTransform, parentFlags);
    }
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

namespace {
bool nodeComparisonLess(Node* n1, Node* n2) {
    return n1->getLocalZOrder() < n2->getLocalZOrder() ||
           (n1->getLocalZOrder() == n2->getLocalZOrder() && n1->getOrderOfArrival() < n2->getOrderOfArrival());
}
}  // namespace

}  // namespace lumo2d
