#pragma once
// Nodes for tests: a node that logs its draws, updates and life cycle into a shared log, and a
// fixture that clears the autorelease pool and purges the director the nodes made.

#include "engine/2d/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d::testing {

using CallLog = std::vector<std::string>;

class RecordingNode : public Node {
public:
    static RecordingNode* create(CallLog* log, const std::string& name) {
        auto* node = new RecordingNode(log);
        node->setName(name);
        node->autorelease();
        return node;
    }

    void draw(Renderer*, const Mat4&, uint32_t) override { m_log->push_back(getName()); }
    void update(float) override { m_log->push_back(getName() + ".update"); }
    void onEnter() override {
        m_log->push_back(getName() + ".onEnter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_log->push_back(getName() + ".onEnterTransitionDidFinish");
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        m_log->push_back(getName() + ".onExit");
        Node::onExit();
    }

    const Mat4& getNodeToParentTransform() const override {
        ++transformReads;
        return Node::getNodeToParentTransform();
    }

    mutable int transformReads = 0;
    bool isTransformDirty() const { return m_transformDirty; }
    bool isTransformUpdated() const { return m_transformUpdated; }
    bool isInverseDirty() const { return m_inverseDirty; }

private:
    explicit RecordingNode(CallLog* log) : m_log(log) {}
    CallLog* m_log;
};

class NodeFixture : public ::testing::Test {
protected:
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (Director* director = Director::getExistingInstance()) {
            director->end();
            director->mainLoop();
        }
    }

    // One visit from the root, as the director makes it.
    void visit(Node* root) {
        Director* director = Director::getInstance();
        root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    }

    RecordingNode* node(const std::string& name) { return RecordingNode::create(&log, name); }

    CallLog log;
};

}  // namespace lumo2d::testing
