/*
 * Brings up the game's scene and layer. Creation takes two steps, construction and then init(), so
 * a layer that fails to start is deleted before any scene holds it.
 */
#include "game/HelloWorld.h"

#include "engine/2d/Scene.h"
#include "engine/platform/Device.h"
#include "game/CAppDice.h"

lumo2d::Scene* HelloWorld::createScene() {
    lumo2d::Scene* scene = lumo2d::Scene::create();
    if (scene != nullptr) {
        // A layer that cannot start leaves the scene empty, not null.
        if (HelloWorld* layer = create()) {
            scene->addChild(layer);
        }
    }
    return scene;
}

HelloWorld* HelloWorld::create() {
    auto* layer = new HelloWorld();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool HelloWorld::init() {
    if (!CAppLumo::init()) {
        return false;
    }
    EnableAccelerometer(kAccelerometerInterval);
    lumo2d::Device::setAccelerometerEnabled(true);
    // An application made earlier, with its view, is kept.
    if (CAppDice::GetApp() == nullptr) {
        CAppDice::CreateGameApp(nullptr);
    }
    return true;
}

void HelloWorld::onKeyReleased(lumo2d::EventKeyboard::KeyCode keyCode, lumo2d::Event* event) {
    CAppLumo::onKeyReleased(keyCode, event);
}
