#pragma once
// Nodes and probes for action tests. Nodes hold their action manager and the manager holds nodes
// with actions, so the fixture keeps every node it made and stops its actions before the director goes.

#include "engine/2d/ActionManager.h"
#include "engine/2d/tests/NodeFixture.h"
#include "engine/2d/tests/ProbeAction.h"

#include <string>
#include <vector>

namespace lumo2d::testing {

class ActionFixture : public NodeFixture {
protected:
    void TearDown() override {
        for (Node* node : m_nodes) {
            node->stopAllActions();
            node->release();
        }
        NodeFixture::TearDown();
    }

    ActionManager* manager() { return Director::getInstance()->getActionManager(); }
    ProbeAction* probe(const std::string& name, float duration = 1) {
        return ProbeAction::create(duration, &log, name);
    }
    Node* makeNode() {
        Node* node = Node::create();
        node->retain();
        m_nodes.push_back(node);
        return node;
    }

private:
    std::vector<Node*> m_nodes;
};

}  // namespace lumo2d::testing
