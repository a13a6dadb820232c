#pragma once
// The root of what the director runs: a node the size of the window, anchored at its centre and
// placed by its lower-left corner. No physics world exists, so its physics hooks never act.

#include "engine/2d/Node.h"

namespace lumo2d {

class Scene : public Node {
public:
    static Scene* create();

    std::string getDescription() const override;
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Scene* getScene() const override { return const_cast<Scene*>(this); }
    void update(float delta) override { Node::update(delta); }
    // Content size = the director's window size.
    bool init() override;

    // Would hand the bodies of `node` and its descendants to the physics world; there is none.
    void addChildToPhysicsWorld(Node*) {}

protected:
    Scene();
};

}  // namespace lumo2d
