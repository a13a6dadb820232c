#pragma once
// How a widget makes its image renderers, puts images into them and sizes them: a plain sprite
// takes the file as its texture (the whole of it) or the sprite-frame cache's frame of that name; a
// nine-slice sprite is cut anew from the file or the frame. A sprite keeps what it does with a file
// or frame it cannot find; a nine-slice sprite stays as it was.

#include "engine/base/Size.h"
#include "engine/ui/Widget.h"

#include <string>

namespace lumo2d {
class Node;
class Sprite;
}  // namespace lumo2d

namespace lumo2d::ui {

// An empty renderer, autoreleased: a Scale9Sprite when `scale9`, else a Sprite.
Node* createRenderer(bool scale9);

// `renderer` is a Sprite, or a Scale9Sprite when `scale9`. False, nothing loaded, for a resource
// type other than LOCAL and PLIST.
bool loadRendererImage(Node* renderer, bool scale9, const std::string& name, Widget::TextureResType texType);

// Shows `share` (0 to 1) of a plain sprite's image of width `imageWidth`, from its left edge: the
// texture rectangle and the content size take that width.
void showImageShare(Sprite* sprite, float imageWidth, float share);

// While nine-slice is on a widget never takes its image's size: switching it on turns ignore-size
// off and keeps the former value in `prevIgnoreSize`; switching it off puts that value back.
void switchNineSliceSizing(Widget* widget, bool scale9, bool& prevIgnoreSize);

// Scales a plain renderer showing an image of `image` so that it covers `size`; for an image
// without area the scale becomes 1 and the answer is false.
bool scaleRendererToSize(Node* renderer, const Size& image, const Size& size);

}  // namespace lumo2d::ui
