#pragma once
// The window host's GL context as a GL-backed view's drawing sees it: the same context (so the
// host can copy the view's framebuffer), but with no window of its own to show frames in. The
// host owns the swap; whoever draws presents into its framebuffer and tells its view.

#include "platform/gl/Context.h"

namespace plat::ui {

class HostedContext : public gl::Context {
public:
    explicit HostedContext(gl::Context& window) : m_window(window) {}

    bool makeCurrent() override { return m_window.makeCurrent(); }
    bool isCurrent() const override { return m_window.isCurrent(); }
    // The host keeps the context current: leaving it is not this context's to do.
    void clearCurrent() override {}
    const gl::GLFunctions& functions() const override { return m_window.functions(); }
    const gl::RenderTargetFunctions& renderTarget() const override { return m_window.renderTarget(); }

private:
    gl::Context& m_window;
};

}  // namespace plat::ui
