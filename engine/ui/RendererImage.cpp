#include "engine/ui/RendererImage.h"

#include "engine/2d/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

namespace lumo2d::ui {

bool loadRendererImage(Node* renderer, bool scale9, const std::string& name, Widget::TextureResType texType) {
    const bool file = texType == Widget::TextureResType::LOCAL;
    if (!file && texType != Widget::TextureResType::PLIST) {
        return false;
    }
    if (scale9) {
        auto* nine = static_cast<extension::Scale9Sprite*>(renderer);
        file ? nine->initWithFile(name) : nine->initWithSpriteFrameName(name);
    } else {
        auto* sprite = static_cast<Sprite*>(renderer);
        file ? sprite->setTexture(name) : sprite->setSpriteFrame(name);
    }
    return true;
}

}  // namespace lumo2d::ui
