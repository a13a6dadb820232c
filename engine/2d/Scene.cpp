#include "engine/2d/Scene.h"

namespace lumo2d {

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
    return true;
}

}  // namespace lumo2d
