/*
 * Builds a window-sized root node and passes children added to it on to the physics hook.
 */
#include "engine/2d/Scene.h"

#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"

namespace lumo2d {

Scene::Scene() {
    // The position then refers to the lower-left corner, while the centre anchor set next still
    // serves as the pivot.
    m_ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() {
    // The size is read once here; nothing in this class follows a later window change.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    return formatString("<Scene | tag = %d>", m_tag);
}

void Scene::addChild(Node* child, int localZOrder, int tag) {
    Node::addChild(child, localZOrder, tag);
    addChildToPhysicsWorld(child);
}

void Scene::addChild(Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
    addChildToPhysicsWorld(child);
}

}  // namespace lumo2d
