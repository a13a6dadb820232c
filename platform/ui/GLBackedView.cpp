/*
 * Remembers the framebuffer its drawer hands over, counts the presented frames and asks for a host
 * frame after each.
 */
#include "platform/ui/GLBackedView.h"

#include "platform/ui/Create.h"
#include "platform/ui/FrameRequests.h"

namespace plat::ui {

std::shared_ptr<GLBackedView> GLBackedView::create(const Rect& frame) {
    return ui::create<GLBackedView>(frame);
}

// Stores the name and size only; the view neither creates nor deletes the framebuffer object.
void GLBackedView::setFramebuffer(unsigned framebuffer, int width, int height) {
    m_framebuffer = framebuffer;
    m_width = width;
    m_height = height;
}

void GLBackedView::framePresented() {
    ++m_presentedFrames;
    FrameRequests::request();
}

}  // namespace plat::ui
