#pragma once
// Paints view trees and free layers into a drawing context. A view is drawn in its own bounds
// coordinates (a point of its bounds lands on the same point of the context), with its layer's
// steps in order: background (rounded by the corner radius), contents image, the clip when it
// clips, what its class paints (or its drawing hook's backing image), free sublayers and subviews
// by z position, then the border. A view with alpha below 1 is composited as one group.
//
// A view whose drawRect hook draws keeps a backing image; only the rectangles marked since the last
// render are drawn again into it.

#include "platform/graphics/GraphicsContext.h"

namespace plat::ui {

class Layer;
class View;

class ViewRenderer {
public:
    static void renderView(GraphicsContext& context, View& view);
    // A layer with no view: its frame's size is its bounds.
    static void renderLayer(GraphicsContext& context, Layer& layer);
};

}  // namespace plat::ui
