/*
 * Keeps a layer's picture and its place in the layer tree, and passes frame, background and
 * opacity through to the backing view while that is alive. Sublayers are owned, but the links to
 * the view and the superlayer are weak, so parent and child do not keep each other alive. A new
 * picture marks the nearest view up the tree for rendering.
 */
#include "platform/ui/Layer.h"

#include "platform/core/Assert.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"

#include <algorithm>
#include <utility>

namespace plat::ui {

std::shared_ptr<Layer> Layer::create() {
    return std::make_shared<Layer>();
}

std::shared_ptr<Layer> Layer::createForView(const std::weak_ptr<View>& view) {
    auto layer = create();
    layer->m_view = view;
    return layer;
}

const std::shared_ptr<const Image>& Layer::contents() const {
    if (m_contentsSource) {
        // The source is taken out before it is called, so it runs once even if it returns null or
        // asks for contents() itself.
        m_contents = std::exchange(m_contentsSource, nullptr)();
    }
    return m_contents;
}

void Layer::setContents(std::shared_ptr<const Image> contents) {
    // While a source is pending m_contents is null, so setting null must not count as unchanged:
    // it has to cancel the source.
    if (!m_contentsSource && contents == m_contents) {
        return;  // the picture shown already: nothing to draw again
    }
    m_contentsSource = nullptr;
    m_contents = std::move(contents);
    contentsChanged();
}

void Layer::setContentsSource(ContentsSource source) {
    m_contents.reset();
    m_contentsSource = std::move(source);
    contentsChanged();
}

void Layer::contentsChanged() {
    // The view this layer belongs to, or the nearest one above a free layer, shows the change.
    for (auto layer = weak_from_this().lock(); layer; layer = layer->superlayer()) {
        if (auto view = layer->view()) {
            view->markNeedsRender();
            return;
        }
    }
}

Rect Layer::frame() const {
    auto view = m_view.lock();
    return view ? view->frame() : m_frame;
}

void Layer::setFrame(const Rect& frame) {
    // m_frame is left alone while the view lives; once the view is gone, frame() falls back to
    // whatever m_frame held.
    if (auto view = m_view.lock()) {
        view->setFrame(frame);
    } else {
        m_frame = frame;
    }
}

std::optional<Color> Layer::backgroundColor() const {
    auto view = m_view.lock();
    return view ? view->backgroundColor() : m_backgroundColor;
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    if (auto view = m_view.lock()) {
        view->setBackgroundColor(color);
    } else {
        m_backgroundColor = color;
    }
}

double Layer::opacity() const {
    auto view = m_view.lock();
    return view ? view->alpha() : m_opacity;
}

void Layer::setOpacity(double opacity) {
    if (auto view = m_view.lock()) {
        view->setAlpha(opacity);
    } else {
        m_opacity = opacity;
    }
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    ZK_ASSERT(layer && layer.get() != this, "Layer::addSublayer: no layer");
    // Leaving the old parent first keeps a layer from being listed under two parents.
    layer->removeFromSuperlayer();
    m_sublayers.push_back(layer);
    layer->m_superlayer = weak_from_this();
}

void Layer::removeFromSuperlayer() {
    auto parent = m_superlayer.lock();
    // Cleared before the erase, which may release the last reference to this layer.
    m_superlayer.reset();
    if (parent) {
        auto& siblings = parent->m_sublayers;
        siblings.erase(
            std::remove_if(siblings.begin(), siblings.end(), [this](const auto& l) { return l.get() == this; }),
            siblings.end());
    }
}

void Layer::renderInContext(GraphicsContext& context) {
    ViewRenderer::renderLayer(context, *this);
}

}  // namespace plat::ui
