#pragma once
// How a widget puts an image into one of its renderers: a plain sprite takes the file as its texture
// (the whole of it) or the sprite-frame cache's frame of that name; a nine-slice sprite is cut anew
// from the file or the frame. A sprite keeps what it does with a file or frame it cannot find; a
// nine-slice sprite stays as it was.

#include "engine/ui/Widget.h"

#include <string>

namespace lumo2d {
class Node;
}

namespace lumo2d::ui {

// `renderer` is a Sprite, or a Scale9Sprite when `scale9`. False, nothing loaded, for a resource
// type other than LOCAL and PLIST.
bool loadRendererImage(Node* renderer, bool scale9, const std::string& name, Widget::TextureResType texType);

}  // namespace lumo2d::ui
