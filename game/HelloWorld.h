#pragma once
// The game's layer in the engine's scene: a full-screen engine layer whose every frame updates
// and draws the game. Started without the bridge, it makes the game application itself.

#include "game3d/bridge/CAppLumo.h"

namespace lumo2d {
class Scene;
}

class HelloWorld : public lumo2d::CAppLumo {
public:
    static constexpr float kAccelerometerInterval = 1.0f / 60;

    // A new scene holding one new layer.
    static lumo2d::Scene* createScene();
    // Autoreleased, or null when the layer cannot start.
    static HelloWorld* create();
    ~HelloWorld() override = default;

    bool init() override;
    void onKeyReleased(lumo2d::EventKeyboard::KeyCode keyCode, lumo2d::Event* event) override;

private:
    HelloWorld() = default;
};
