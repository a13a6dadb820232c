/*
 * Paints a view or layer tree into a graphics context, back to front. Each node goes through the
 * same steps for opacity, background, clipping, content, children and border, and painting the
 * children recurses into the same functions. A layer that belongs to a view is placed by the
 * view's centre, bounds and transform, a free layer by its frame. Views that draw their own
 * content keep an image between passes in a map shared by all renders, so only their marked areas
 * are drawn again.
 */
#include "platform/ui/ViewRenderer.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/ControlPainters.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::ui {

namespace {

void paintFreeLayer(GraphicsContext& context, Layer& layer);
void paintView(GraphicsContext& context, View& view);

struct Backing {
    Image image;
    Rect bounds;
};

std::mutex g_backingsLock;
// Ordering by owner keeps a key's place stable after its view dies, and a new view at the same
// address can't pick up the old image.
std::map<std::weak_ptr<View>, Backing, std::owner_less<std::weak_ptr<View>>> g_backings;

// Draws the view's hook into its backing image, only where it was marked since the last time (all
// of it when the backing is new or the bounds changed), then shows the backing.
void paintBacking(GraphicsContext& context, View& view) {
    const double scale = context.image().scale();
    const Rect bounds = view.bounds();
    // The small subtraction absorbs floating-point error: 66.8 pixels round up to 67, but
    // 21.0000000001 stays 21.
    const int width = static_cast<int>(std::ceil(bounds.width() * scale - 1e-6));
    const int height = static_cast<int>(std::ceil(bounds.height() * scale - 1e-6));
    std::vector<Rect> dirty = view.takeDirtyRects();
    std::lock_guard lock(g_backingsLock);
    std::erase_if(g_backings, [](const auto& entry) { return entry.first.expired(); });
    Backing& backing = g_backings[view.weak_from_this()];
    // The bounds' origin counts too, so scrolling redraws everything, as does painting into a
    // context of another scale.
    if (backing.image.width() != width || backing.image.height() != height || backing.image.scale() != scale ||
        backing.bounds != bounds) {
        backing.image = Image(width, height, scale);
        backing.bounds = bounds;
        dirty = {bounds};
    }
    {
        GraphicsContext drawing(backing.image);
        // Moves the bounds' origin to the image's corner: with an origin of y = 100, content at y
        // = 130 lands at 30.
        drawing.translateCTM(-bounds.x(), -bounds.y());
        pushContext(drawing);
        for (const Rect& rect : dirty) {
            drawing.saveGState();
            // Clipping keeps pixels outside the rectangle from the last pass; clearing stops
            // translucent drawing from building up over its old self.
            drawing.clipToRect(rect);
            drawing.clearRect(rect);
            view.drawRect(drawing, rect);
            drawing.restoreGState();
        }
        popContext();
    }
    context.drawImage(backing.image, bounds);
}

// The layer's steps around what the view or layer paints itself.
void paintLayerSteps(GraphicsContext& context, Layer& layer, const Rect& bounds, double opacity, bool clips,
                     const std::function<void()>& paintContent, const std::function<void()>& paintChildren) {
    if (opacity <= 0.01) {
        return;
    }
    context.saveGState();
    // Blending the subtree as one group keeps overlapping children from showing through each
    // other.
    const bool group = opacity < 1;
    if (group) {
        context.setAlpha(opacity);
        context.beginTransparencyLayer();
    }
    const BezierPath shape = layer.cornerRadius() > 0
                                 ? BezierPath::bezierPathWithRoundedRect(bounds, layer.cornerRadius())
                                 : BezierPath::bezierPathWithRect(bounds);
    if (auto background = layer.backgroundColor()) {
        context.setFillColor(*background);
        context.fillPath(shape);
    }
    if (clips) {
        context.clipToPath(shape);
    }
    if (layer.contents()) {
        context.drawImage(*layer.contents(), bounds);
    }
    paintContent();
    paintChildren();
    if (layer.borderWidth() > 0) {
        // A stroke is centred on its path, so half the width is taken off each side: a border of 4
        // on 100 by 50 follows a 96 by 46 path and stays inside the bounds. A corner radius of 10
        // becomes 8 there.
        const double inset = layer.borderWidth() / 2;
        const Rect edge(bounds.x() + inset, bounds.y() + inset, bounds.width() - 2 * inset,
                        bounds.height() - 2 * inset);
        BezierPath border = layer.cornerRadius() > 0 ? BezierPath::bezierPathWithRoundedRect(
                                                           edge, std::max(0.0, layer.cornerRadius() - inset))
                                                     : BezierPath::bezierPathWithRect(edge);
        border.setLineWidth(layer.borderWidth());
        context.setStrokeColor(layer.borderColor());
        context.strokePath(border);
    }
    if (group) {
        context.endTransparencyLayer();
    }
    context.restoreGState();
}

void paintSublayer(GraphicsContext& context, Layer& layer) {
    if (auto view = layer.view()) {
        context.saveGState();
        // The transform sits between the two moves so that it turns about the centre. With centre
        // (100, 50) and bounds (0, 20, 40, 20), the second move is (-20, -30), which puts the
        // bounds' corner at (80, 40).
        context.translateCTM(view->center().x, view->center().y);
        if (!view->transform().isIdentity()) {
            context.concatCTM(view->transform());
        }
        const Rect& b = view->bounds();
        context.translateCTM(-b.width() / 2 - b.x(), -b.height() / 2 - b.y());
        paintView(context, *view);
        context.restoreGState();
        return;
    }
    context.saveGState();
    context.translateCTM(layer.frame().x(), layer.frame().y());
    paintFreeLayer(context, layer);
    context.restoreGState();
}

// Free sublayers, then subviews, each kept in order within equal z positions.
void paintChildren(GraphicsContext& context, Layer& layer, View* view) {
    // Sorting a copy leaves the layer's own order alone.
    std::vector<std::shared_ptr<Layer>> children(layer.sublayers().begin(), layer.sublayers().end());
    if (view != nullptr) {
        for (const auto& subview : view->subviews()) {
            children.push_back(subview->layer());
        }
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a->zPosition() < b->zPosition(); });
    for (const auto& child : children) {
        paintSublayer(context, *child);
    }
}

void paintFreeLayer(GraphicsContext& context, Layer& layer) {
    if (layer.isHidden()) {
        return;
    }
    // The origin is zero because paintSublayer has already moved to the frame's corner.
    const Rect bounds(0, 0, layer.frame().width(), layer.frame().height());
    paintLayerSteps(
        context, layer, bounds, layer.opacity(), layer.masksToBounds(), [] {},
        [&] { paintChildren(context, layer, nullptr); });
}

void paintView(GraphicsContext& context, View& view) {
    if (view.isHidden()) {
        return;
    }
    Layer& layer = *view.layer();
    paintLayerSteps(
        context, layer, view.bounds(), view.alpha(), view.clipsToBounds() || layer.masksToBounds(),
        [&] {
            if (view.drawsContent()) {
                paintBacking(context, view);
            } else {
                paintViewContent(context, view);
            }
        },
        [&] { paintChildren(context, layer, &view); });
}

}  // namespace

// The root's centre and transform are not applied; it is painted in its own bounds coordinates, so
// the caller positions the context.
void ViewRenderer::renderView(GraphicsContext& context, View& view) {
    paintView(context, view);
}

void ViewRenderer::renderLayer(GraphicsContext& context, Layer& layer) {
    // Going through the view brings in its own content and subviews, which paintFreeLayer doesn't
    // paint.
    if (auto view = layer.view()) {
        paintView(context, *view);
    } else {
        paintFreeLayer(context, layer);
    }
}

}  // namespace plat::ui
