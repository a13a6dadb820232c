/*
 * Lets widgets handle a plain sprite and a nine-slice sprite through one Node pointer. The caller
 * passes the same nine-slice flag at creation and at loading, because the casts are unchecked.
 */
#include "engine/ui/RendererImage.h"

#include "engine/2d/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

namespace lumo2d::ui {

Node* createRenderer(bool scale9) {
    return scale9 ? static_cast<Node*>(extension::Scale9Sprite::create()) : Sprite::create();
}

bool loadRendererImage(Node* renderer, bool scale9, const std::string& name, Widget::TextureResType texType) {
    const bool file = texType == Widget::TextureResType::LOCAL;
    // Rejected before the renderer is touched, so it keeps its image.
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

void showImageShare(Sprite* sprite, float imageWidth, float share) {
    Rect rect = sprite->getTextureRect();
    // An image 200 wide with a share of 0.25 shows 50 points.
    rect.size.width = imageWidth * share;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void switchNineSliceSizing(Widget* widget, bool scale9, bool& prevIgnoreSize) {
    if (scale9) {
        // Switching on twice in a row would record the value set by the first call instead of the
        // widget's own.
        const bool ignoreBefore = widget->isIgnoreSize();
        widget->ignoreContentAdaptWithSize(false);
        prevIgnoreSize = ignoreBefore;
    } else {
        widget->ignoreContentAdaptWithSize(prevIgnoreSize);
    }
}

bool scaleRendererToSize(Node* renderer, const Size& image, const Size& size) {
    // Guards the divisions below. An image of 50 x 20 for a size of 100 x 60 gets scales 2 and 3.
    if (image.width <= 0.0f || image.height <= 0.0f) {
        renderer->setScale(1.0f);
        return false;
    }
    renderer->setScaleX(size.width / image.width);
    renderer->setScaleY(size.height / image.height);
    return true;
}

}  // namespace lumo2d::ui
