/*
 * Makes an OpenGL ES 2 context on Mesa's surfaceless EGL platform and ties it to the calling
 * thread's GL table. createHeadless() opens the display, creates the context and loads both
 * function tables, but does not make the context current; makeCurrent() has to succeed before GL
 * calls go through its table. clearCurrent() undoes both the EGL binding and the table, and the
 * destructor calls it first if the context is still current on its thread.
 */
#include "platform/gl/EglContext.h"

#include "platform/gl/LoadFunctions.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace plat::gl {

namespace {

void fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

}  // namespace

std::unique_ptr<EglContext> EglContext::createHeadless(std::string* error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        fail(error, "EGL has no eglGetPlatformDisplayEXT");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        fail(error, "no surfaceless EGL display");
        return nullptr;
    }
    // Owned from here on, so the failure returns below destroy it; the destructor skips
    // eglDestroyContext while m_context is still null.
    std::unique_ptr<EglContext> context(new EglContext());
    context->m_display = display;

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count == 0) {
        config = nullptr;  // surfaceless contexts may go without a config
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        fail(error, "EGL cannot bind OpenGL ES");
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext eglContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (eglContext == EGL_NO_CONTEXT) {
        fail(error, "no OpenGL ES 2 context");
        return nullptr;
    }
    context->m_context = eglContext;
    loadFunctions(reinterpret_cast<ProcLoader>(eglGetProcAddress), context->m_functions, context->m_renderTarget);
    return context;
}

EglContext::~EglContext() {
    if (isCurrent()) {
        clearCurrent();
    }
    if (m_context != nullptr) {
        eglDestroyContext(m_display, m_context);
    }
    // The display stays initialised: Mesa shares it with every other context of the process.
}

bool EglContext::makeCurrent() {
    if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) != EGL_TRUE) {
        return false;
    }
    // Installed only after EGL has accepted the context: on failure the thread keeps the table it
    // had.
    install(&m_functions);
    return true;
}

bool EglContext::isCurrent() const {
    return m_context != nullptr && eglGetCurrentContext() == m_context;
}

void EglContext::clearCurrent() {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // The table is taken away only if it is this context's own; one installed by another context
    // stays.
    if (&api() == &m_functions) {
        install(nullptr);
    }
}

}  // namespace plat::gl
