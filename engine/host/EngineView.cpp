/*
 * Joins the engine's EAGL view to the window system's view tree in both directions. create wires
 * the pair: the new view is given the framebuffer, becomes the host view, and is told of presented
 * frames. From then on typing and touches are handed down to the EAGL view, touches first being
 * turned into engine records by fingers.
 */
#include "engine/host/EngineView.h"

#include "engine/platform/LMES2Renderer.h"
#include "platform/ui/Create.h"
#include "platform/ui/Touch.h"

#include <cstdint>

namespace lumo2d::ui {

std::shared_ptr<EngineView> EngineView::create(const plat::ui::Rect& frame, LMEAGLView* eaglView) {
    auto view = plat::ui::create<EngineView>(frame, eaglView);
    if (LMES2Renderer* renderer = eaglView->renderer()) {
        const Size size = renderer->backingSize();
        view->setFramebuffer(renderer->defaultFrameBuffer(), static_cast<int>(size.width),
                             static_cast<int>(size.height));
    }
    eaglView->setHostView(view);
    // Held weakly: this view retains the EAGL view, so a strong pointer inside its handler would
    // close a cycle and neither would be freed.
    eaglView->setPresentedHandler([weak = std::weak_ptr<EngineView>(view)] {
        if (auto shown = weak.lock()) {
            shown->framePresented();
        }
    });
    return view;
}

EngineView::EngineView(const plat::ui::Rect& frame, LMEAGLView* eaglView) : GLBackedView(frame), m_eagl(eaglView) {
    m_eagl->retain();
}

EngineView::~EngineView() {
    m_eagl->release();
}

void EngineView::insertText(const std::string& text) {
    m_eagl->insertText(text);
}

void EngineView::deleteBackward() {
    m_eagl->deleteBackward();
}

void EngineView::touchesBegan(const plat::ui::Touches& touches, const plat::ui::Event&) {
    // Taking focus on touch is what brings later typing to insertText and deleteBackward.
    becomeFirstResponder();
    m_eagl->touchesBegan(fingers(touches));
}

void EngineView::touchesMoved(const plat::ui::Touches& touches, const plat::ui::Event&) {
    m_eagl->touchesMoved(fingers(touches));
}

void EngineView::touchesEnded(const plat::ui::Touches& touches, const plat::ui::Event&) {
    m_eagl->touchesEnded(fingers(touches));
}

void EngineView::touchesCancelled(const plat::ui::Touches& touches, const plat::ui::Event&) {
    m_eagl->touchesCancelled(fingers(touches));
}

std::vector<PlatformTouch> EngineView::fingers(const plat::ui::Touches& touches) const {
    std::vector<PlatformTouch> out;
    for (const auto& touch : touches) {
        const auto p = touch->locationInView(this);
        // The touch object's address is the finger's id, so the engine can match began, moved and
        // ended calls that carry the same object.
        out.push_back({reinterpret_cast<intptr_t>(touch.get()), static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    return out;
}

}  // namespace lumo2d::ui
