// Window: snapshots and the render schedule.

#include "platform/ui/Window.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/FrameRequests.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/OverlayPainter.h"
#include "platform/ui/ViewRenderer.h"

#include <algorithm>

namespace plat::ui {

Image Window::snapshot(double scale) {
    if (scale <= 0) {
        scale = DeviceInfo::shared().screenScale();
    }
    const Rect area = bounds();
    beginImageContextWithOptions(area.size, false, scale);
    GraphicsContext& context = *currentContext();
    context.translateCTM(-area.x(), -area.y());
    ViewRenderer::renderView(context, *this);
    context.translateCTM(area.x(), area.y());
    for (const auto& overlay : Overlay::visible()) {
        paintOverlay(context, overlay, Rect(0, 0, area.width(), area.height()));
    }
    return takeImageEndingImageContext();
}

void Window::setNeedsRender() {
    if (m_renderScheduled) {
        return;
    }
    m_renderScheduled = true;
    // Renders keep to the times they were due, not the later ones their turns came at: a render
    // the main queue took up late leaves the next one due as before, and the window keeps pace
    // with a page that sends 60 frames a second.
    const double now = Clock::now();
    m_renderDue = m_renderCount == 0 ? now : std::max(now, m_lastRenderDue + 1 / kMaxRendersPerSecond);
    const double due = m_renderDue - now;
    auto run = [weak = std::weak_ptr<View>(weak_from_this())] {
        if (auto self = std::static_pointer_cast<Window>(weak.lock())) {
            self->render();
        }
    };
    if (due > 0) {
        DispatchQueue::main().after(due, std::move(run));
    } else {
        DispatchQueue::main().async(std::move(run));
    }
}

void Window::render() {
    if (isHidden()) {
        m_renderScheduled = false;
        return;
    }
    // Changes made by the layout below belong to this render.
    layoutIfNeeded();
    m_lastRender = snapshot();
    m_renderScheduled = false;
    m_lastRenderDue = m_renderDue;
    ++m_renderCount;
    if (m_renderObserver) {
        m_renderObserver(m_lastRender);
    }
    FrameRequests::request();
}

}  // namespace plat::ui
