#pragma once
// The engine's render target: an OpenGL ES 2 context and the framebuffer objects it draws into.
// Our framebuffer object is the "default framebuffer"; its colour renderbuffer takes the size of
// the view it is laid out in. With multisampling the frame is drawn into a second, multisampled
// framebuffer and resolved into the default one when presented. Headless, presenting ends there:
// the picture stays in the default framebuffer, where readPixels finds it.

#include "engine/base/Size.h"
#include "platform/gl/Context.h"
#include "platform/gl/FrameFingerprint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumo2d {

class LMES2Renderer {
public:
    // Makes the context of every new render target: headless EGL unless a window host sets one.
    using ContextFactory = std::function<std::unique_ptr<plat::gl::Context>()>;
    static void setContextFactory(ContextFactory factory);

    // Null when no ES 2 context can be made current.
    static std::unique_ptr<LMES2Renderer> create(GLuint depthFormat, GLuint pixelFormat, void* sharegroup,
                                                 bool multiSampling, unsigned int numberOfSamples);
    ~LMES2Renderer();
    LMES2Renderer(const LMES2Renderer&) = delete;
    LMES2Renderer& operator=(const LMES2Renderer&) = delete;

    // Sizes the colour storage (and the multisample and depth storage) to width x height pixels.
    bool resizeFromLayer(int width, int height);
    void present(bool discardSupported);

    Size backingSize() const { return Size(static_cast<float>(m_backingWidth), static_cast<float>(m_backingHeight)); }
    plat::gl::Context* context() const { return m_context.get(); }
    GLuint colorRenderBuffer() const { return m_colorRenderbuffer; }
    GLuint defaultFrameBuffer() const { return m_defaultFramebuffer; }
    GLuint msaaFrameBuffer() const { return m_msaaFramebuffer; }
    GLuint msaaColorBuffer() const { return m_msaaColorbuffer; }
    std::string description() const;

    // The presented picture, RGBA rows from the bottom up.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;

private:
    LMES2Renderer() = default;
    bool init(GLuint depthFormat, GLuint pixelFormat, bool multiSampling, unsigned int numberOfSamples);
    const plat::gl::RenderTargetFunctions& gl() const { return m_context->renderTarget(); }

    GLint m_backingWidth = 0;
    GLint m_backingHeight = 0;
    unsigned int m_samplesToUse = 0;
    bool m_multiSampling = false;
    GLuint m_depthFormat = 0;
    GLuint m_pixelFormat = 0;
    GLuint m_defaultFramebuffer = 0;
    GLuint m_colorRenderbuffer = 0;
    GLuint m_depthBuffer = 0;
    GLuint m_msaaFramebuffer = 0;
    GLuint m_msaaColorbuffer = 0;
    std::unique_ptr<plat::gl::Context> m_context;
    // Watches what the context draws (the director leaves out frames that would change nothing);
    // held by the renderer made last on its thread, none when something else watches the thread.
    std::unique_ptr<plat::gl::FrameFingerprint> m_fingerprint;
};

// Prints "OpenGL error 0x%04X in %s %d\n" when an error is pending.
void checkGLError(const char* method, int line);
// Prints a failed assertion's text with its source file and line.
void reportAssertion(const char* text, const char* file, int line);

}  // namespace lumo2d
