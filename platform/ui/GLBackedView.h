#pragma once
// A view whose pixels are drawn with OpenGL ES into a framebuffer object of the window host's GL
// context (the engine's view is one). Snapshots paint nothing of it; the window host copies the
// framebuffer to the view's frame on screen each time it shows a frame. Whoever draws calls
// framePresented() after each frame, which asks the host for a frame (FrameRequests).

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace plat::ui {

class GLBackedView : public View {
public:
    static std::shared_ptr<GLBackedView> create(const Rect& frame = {});

    using View::View;
    std::string className() const override { return "GLBackedView"; }

    // The framebuffer object (0: none yet) and its size in pixels.
    unsigned framebuffer() const { return m_framebuffer; }
    int framebufferWidth() const { return m_width; }
    int framebufferHeight() const { return m_height; }
    void setFramebuffer(unsigned framebuffer, int width, int height);

    void framePresented();
    unsigned long presentedFrames() const { return m_presentedFrames; }

private:
    unsigned m_framebuffer = 0;
    int m_width = 0;
    int m_height = 0;
    unsigned long m_presentedFrames = 0;
};

}  // namespace plat::ui
