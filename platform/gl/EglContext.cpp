#include "platform/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace plat::gl {

namespace {

template <typename F>
void load(F& slot, const char* name) {
    slot = reinterpret_cast<F>(eglGetProcAddress(name));
}

// The core name first, then the extension names a driver may give it under.
template <typename F>
void loadAny(F& slot, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        load(slot, name);
        if (slot != nullptr) {
            return;
        }
    }
}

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
    context->loadFunctions();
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

void EglContext::loadFunctions() {
    load(m_functions.glClear, "glClear");
    load(m_functions.glClearColor, "glClearColor");
    load(m_functions.glEnable, "glEnable");
    load(m_functions.glDisable, "glDisable");
    load(m_functions.glBlendFunc, "glBlendFunc");
    load(m_functions.glViewport, "glViewport");
    load(m_functions.glGetString, "glGetString");
    load(m_functions.glGetIntegerv, "glGetIntegerv");
    load(m_functions.glGetError, "glGetError");

    auto& rt = m_renderTarget;
    loadAny(rt.glGenFramebuffers, {"glGenFramebuffers", "glGenFramebuffersOES"});
    loadAny(rt.glBindFramebuffer, {"glBindFramebuffer", "glBindFramebufferOES"});
    loadAny(rt.glDeleteFramebuffers, {"glDeleteFramebuffers", "glDeleteFramebuffersOES"});
    loadAny(rt.glGenRenderbuffers, {"glGenRenderbuffers", "glGenRenderbuffersOES"});
    loadAny(rt.glBindRenderbuffer, {"glBindRenderbuffer", "glBindRenderbufferOES"});
    loadAny(rt.glDeleteRenderbuffers, {"glDeleteRenderbuffers", "glDeleteRenderbuffersOES"});
    loadAny(rt.glRenderbufferStorage, {"glRenderbufferStorage", "glRenderbufferStorageOES"});
    loadAny(rt.glRenderbufferStorageMultisample,
            {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT"});
    loadAny(rt.glFramebufferRenderbuffer, {"glFramebufferRenderbuffer", "glFramebufferRenderbufferOES"});
    loadAny(rt.glCheckFramebufferStatus, {"glCheckFramebufferStatus", "glCheckFramebufferStatusOES"});
    loadAny(rt.glGetRenderbufferParameteriv, {"glGetRenderbufferParameteriv", "glGetRenderbufferParameterivOES"});
    loadAny(rt.glBlitFramebuffer, {"glBlitFramebuffer", "glBlitFramebufferNV"});
    load(rt.glDiscardFramebufferEXT, "glDiscardFramebufferEXT");
    load(rt.glReadPixels, "glReadPixels");
    load(rt.glFinish, "glFinish");
}

bool EglContext::makeCurrent() {
    if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) != EGL_TRUE) {
        return false;
    }
    install(&m_functions);
    return true;
}

bool EglContext::isCurrent() const {
    return m_context != nullptr && eglGetCurrentContext() == m_context;
}

void EglContext::clearCurrent() {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (&api() == &m_functions) {
        install(nullptr);
    }
}

}  // namespace plat::gl
