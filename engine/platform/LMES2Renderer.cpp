/*
 * Sets up a GL context with an offscreen framebuffer, sizes its storage, and copies each finished
 * frame to the window when there is one. A renderer goes through create and then resizeFromLayer
 * before it can be drawn into, since init makes names and attachments but no storage. Drawing goes
 * to the framebuffer that init or present left bound: the multisampled one when multisampling,
 * otherwise the default one. A per-thread pointer tracks which renderer holds the frame
 * fingerprint, and create and the destructor keep it in step.
 */
#include "engine/platform/LMES2Renderer.h"

#include "platform/gl/EglContext.h"

#include <algorithm>
#include <cstdio>

namespace lumo2d {

namespace {

constexpr const char* kSource = "lumo2d/platform/ios/LMES2Renderer";
constexpr GLuint kDepth24Stencil8 = 0x88F0;  // GL_DEPTH24_STENCIL8_OES

// The renderer whose fingerprint watches this thread's drawing: the one made last.
thread_local LMES2Renderer* t_watcher = nullptr;

// A function-local static is built on first use, so a factory can be set even during static
// initialisation. create reads it each time, so a change affects only renderers made afterwards.
LMES2Renderer::ContextFactory& contextFactory() {
    static LMES2Renderer::ContextFactory factory;
    return factory;
}

}  // namespace

void LMES2Renderer::setContextFactory(ContextFactory factory) {
    contextFactory() = std::move(factory);
}

void checkGLError(const char* method, int line) {
    // Reading the error also clears it, so the next check does not print the same one again.
    GLenum error = plat::gl::api().glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGL error 0x%04X in %s %d\n", error, method, line);
        std::fflush(stdout);
    }
}

void reportAssertion(const char* text, const char* file, int line) {
    std::fprintf(stderr, "*** Assertion failure in %s:%d: %s\n", file, line, text);
}

// The context must be current before init runs, because GL calls act on the thread's current
// context. An early return destroys the half-made renderer, whose destructor gives up the watch if
// it holds it and deletes the names made so far.
std::unique_ptr<LMES2Renderer> LMES2Renderer::create(GLuint depthFormat, GLuint pixelFormat, void* /*sharegroup*/,
                                                     bool multiSampling, unsigned int numberOfSamples) {
    std::unique_ptr<LMES2Renderer> renderer(new LMES2Renderer());
    if (contextFactory()) {
        renderer->m_context = contextFactory()();
    } else {
        renderer->m_context = plat::gl::EglContext::createHeadless();
    }
    if (!renderer->m_context || !renderer->m_context->makeCurrent()) {
        return nullptr;
    }
    // The view made last is the one drawn: a view kept after its engine ended (the game left and
    // opened again) gives up the watch, or the new one's frames could never be left out.
    if (t_watcher != nullptr) {
        t_watcher->m_fingerprint.reset();
        t_watcher = nullptr;
    }
    // Checked after the old watcher's fingerprint is gone, so one still found here is held
    // elsewhere and this renderer goes without.
    if (plat::gl::FrameFingerprint::onThisThread() == nullptr && plat::gl::installed() != nullptr) {
        renderer->m_fingerprint = std::make_unique<plat::gl::FrameFingerprint>(*plat::gl::installed());
        t_watcher = renderer.get();
    }
    if (!renderer->init(depthFormat, pixelFormat, multiSampling, numberOfSamples)) {
        return nullptr;
    }
    return renderer;
}

bool LMES2Renderer::init(GLuint depthFormat, GLuint pixelFormat, bool multiSampling, unsigned int numberOfSamples) {
    m_depthFormat = depthFormat;
    m_pixelFormat = pixelFormat;
    m_multiSampling = multiSampling;

    gl().glGenFramebuffers(1, &m_defaultFramebuffer);
    // GL does not generate 0 as a name, so a 0 left in the member means nothing was made; the
    // destructor relies on the same test.
    if (m_defaultFramebuffer == 0) {
        reportAssertion("Can't create default frame buffer", kSource, 73);
        return false;
    }
    gl().glGenRenderbuffers(1, &m_colorRenderbuffer);
    if (m_colorRenderbuffer == 0) {
        reportAssertion("Can't create default render buffer", kSource, 76);
        return false;
    }
    gl().glBindFramebuffer(GL_FRAMEBUFFER, m_defaultFramebuffer);
    gl().glBindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer);
    gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorRenderbuffer);

    if (m_multiSampling) {
        GLint maxSamples = 0;
        plat::gl::api().glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // The request is capped at what the driver offers: 8 wanted with a maximum of 4 gives 4.
        m_samplesToUse = std::min(static_cast<unsigned int>(maxSamples), numberOfSamples);
        gl().glGenFramebuffers(1, &m_msaaFramebuffer);
        if (m_msaaFramebuffer == 0) {
            reportAssertion("Can't create default MSAA frame buffer", kSource, 90);
            return false;
        }
        // Left bound so that later drawing lands in the multisampled framebuffer.
        gl().glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFramebuffer);
    }
    checkGLError(
        "-[LMES2Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:"
        "withNumberOfSamples:]",
        95);
    return true;
}

bool LMES2Renderer::resizeFromLayer(int width, int height) {
    gl().glBindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer);
    gl().glRenderbufferStorage(GL_RENDERBUFFER, m_pixelFormat, width, height);
    // The size is read back from the renderbuffer, so the multisample and depth storage below and
    // the blits in present match what was allocated.
    gl().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &m_backingWidth);
    gl().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &m_backingHeight);

    if (m_multiSampling) {
        // The multisample colour buffer is made anew on each resize, while the depth buffer below
        // keeps its name and only gets new storage.
        if (m_msaaColorbuffer != 0) {
            gl().glDeleteRenderbuffers(1, &m_msaaColorbuffer);
            m_msaaColorbuffer = 0;
        }
        gl().glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFramebuffer);
        gl().glGenRenderbuffers(1, &m_msaaColorbuffer);
        if (m_msaaColorbuffer == 0) {
            reportAssertion("Can't create MSAA color buffer", kSource, 129);
            return false;
        }
        gl().glBindRenderbuffer(GL_RENDERBUFFER, m_msaaColorbuffer);
        gl().glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(m_samplesToUse), m_pixelFormat,
                                              m_backingWidth, m_backingHeight);
        gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColorbuffer);
        if (gl().glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return false;
        }
    }
    checkGLError("-[LMES2Renderer resizeFromLayer:]", 145);

    // Depth is attached to whichever framebuffer is bound now: the multisampled one from the
    // branch above, or the default one that init and present leave bound. Code that binds another
    // framebuffer must restore it before resizing without multisampling.
    if (m_depthFormat != 0) {
        if (m_depthBuffer == 0) {
            gl().glGenRenderbuffers(1, &m_depthBuffer);
            if (m_depthBuffer == 0) {
                reportAssertion("Can't create depth buffer", kSource, 151);
                return false;
            }
        }
        gl().glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        if (m_multiSampling) {
            // Colour and depth need the same sample count, or the framebuffer is incomplete.
            gl().glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(m_samplesToUse), m_depthFormat,
                                                  m_backingWidth, m_backingHeight);
        } else {
            gl().glRenderbufferStorage(GL_RENDERBUFFER, m_depthFormat, m_backingWidth, m_backingHeight);
        }
        gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
        // This format packs depth and stencil together, so one renderbuffer serves both attachment
        // points.
        if (m_depthFormat == kDepth24Stencil8) {
            gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
        }
        gl().glBindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer);
    }
    checkGLError("-[LMES2Renderer resizeFromLayer:]", 171);
    return gl().glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void LMES2Renderer::present(bool discardSupported) {
    if (m_multiSampling) {
        // Resolves the samples into the default framebuffer. Source and target rectangles are
        // identical, as a blit from a multisampled framebuffer requires.
        gl().glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFramebuffer);
        gl().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_defaultFramebuffer);
        gl().glBlitFramebuffer(0, 0, m_backingWidth, m_backingHeight, 0, 0, m_backingWidth, m_backingHeight,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Discarding leaves the attachments' contents undefined, so it must come after the resolve.
    if (discardSupported && gl().glDiscardFramebufferEXT != nullptr) {
        if (m_multiSampling) {
            const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
            // The read binding is still the multisampled framebuffer, whose colour is already
            // resolved. Without a depth buffer the count of 1 passes only the colour entry.
            gl().glDiscardFramebufferEXT(GL_READ_FRAMEBUFFER, m_depthFormat != 0 ? 2 : 1, attachments);
            gl().glBindRenderbuffer(GL_RENDERBUFFER, m_colorRenderbuffer);
        } else if (m_depthFormat != 0) {
            // Here the colour attachment is the picture itself, so only depth is dropped.
            const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
            gl().glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
        }
    }
    // Headless there is nothing to show: the picture stays in the default framebuffer.
    if (m_context->hasWindow()) {
        gl().glBindFramebuffer(GL_READ_FRAMEBUFFER, m_defaultFramebuffer);
        gl().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl().glBlitFramebuffer(0, 0, m_backingWidth, m_backingHeight, 0, 0, m_backingWidth, m_backingHeight,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_context->swapWindowBuffers();
        // The blit left read and draw on different framebuffers; this points both at one again.
        gl().glBindFramebuffer(GL_FRAMEBUFFER, m_defaultFramebuffer);
    }
    if (m_multiSampling) {
        gl().glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFramebuffer);
    }
}

std::vector<uint8_t> LMES2Renderer::readPixels(int x, int y, int width, int height) const {
    // Four bytes per pixel, so 2 x 3 pixels take 24 bytes. Rows are then multiples of 4 bytes and
    // need no padding under GL's default pack alignment.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint bound = 0;
    // The binding is saved and put back so that a read between draws does not redirect the
    // drawing. With multisampling the pixels are those of the last present, not of the frame in
    // progress.
    plat::gl::api().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, m_defaultFramebuffer);
    gl().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return pixels;
}

std::string LMES2Renderer::description() const {
    char text[96];
    // Only the low 32 bits of the address are printed. The longest possible text is 59 characters,
    // which fits the buffer.
    std::snprintf(text, sizeof text, "<%s = %08X | size = %ix%i>", "LMES2Renderer",
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this)), m_backingWidth, m_backingHeight);
    return text;
}

LMES2Renderer::~LMES2Renderer() {
    // Without this, a later create on the thread would reach into a destroyed renderer.
    if (t_watcher == this) {
        t_watcher = nullptr;
    }
    m_fingerprint.reset();
    if (!m_context) {
        return;
    }
    auto deleteFramebuffer = [this](GLuint& name) {
        if (name != 0) {
            gl().glDeleteFramebuffers(1, &name);
            name = 0;
        }
    };
    auto deleteRenderbuffer = [this](GLuint& name) {
        if (name != 0) {
            gl().glDeleteRenderbuffers(1, &name);
            name = 0;
        }
    };
    // Names belong to a context, so deleting them while another is current could hit that
    // context's objects of the same names.
    if (m_context->isCurrent()) {
        deleteFramebuffer(m_defaultFramebuffer);
        deleteRenderbuffer(m_colorRenderbuffer);
        deleteRenderbuffer(m_depthBuffer);
        deleteRenderbuffer(m_msaaColorbuffer);
        deleteFramebuffer(m_msaaFramebuffer);
        m_context->clearCurrent();
    }
}

}  // namespace lumo2d
