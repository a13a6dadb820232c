#pragma once
// An OpenGL ES 2 context without a window: EGL on Mesa's surfaceless platform, made current with
// no surface, so everything is drawn into framebuffer objects. Making it current installs its GL
// function table on the calling thread. Mesa answers an ES 2 request with an ES 3.2 context: keep
// to ES 2 calls (the multisample storage and blit of RenderTargetFunctions excepted).

#include "platform/gl/Context.h"

#include <memory>
#include <string>

namespace plat::gl {

class EglContext : public Context {
public:
    // Null, with the reason in `error` when given, if no display, config or context can be made.
    static std::unique_ptr<EglContext> createHeadless(std::string* error = nullptr);
    ~EglContext() override;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent() override;
    bool isCurrent() const override;
    // Leaves the calling thread without a current context (and without a GL table).
    void clearCurrent() override;

    const GLFunctions& functions() const override { return m_functions; }
    const RenderTargetFunctions& renderTarget() const override { return m_renderTarget; }

private:
    EglContext() = default;

    void* m_display = nullptr;  // EGLDisplay
    void* m_context = nullptr;  // EGLContext
    GLFunctions m_functions{};
    RenderTargetFunctions m_renderTarget{};
};

}  // namespace plat::gl
