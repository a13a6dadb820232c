#include "platform/gl/LoadFunctions.h"

#include <initializer_list>

namespace plat::gl {

namespace {

template <typename F>
void loadAny(ProcLoader loader, F& slot, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        slot = reinterpret_cast<F>(loader(name));
        if (slot != nullptr) {
            return;
        }
    }
}

}  // namespace

void loadFunctions(ProcLoader loader, GLFunctions& f, RenderTargetFunctions& rt) {
    loadAny(loader, f.glClear, {"glClear"});
    loadAny(loader, f.glClearColor, {"glClearColor"});
    loadAny(loader, f.glEnable, {"glEnable"});
    loadAny(loader, f.glDisable, {"glDisable"});
    loadAny(loader, f.glBlendFunc, {"glBlendFunc"});
    loadAny(loader, f.glViewport, {"glViewport"});
    loadAny(loader, f.glGetString, {"glGetString"});
    loadAny(loader, f.glGetIntegerv, {"glGetIntegerv"});
    loadAny(loader, f.glGetError, {"glGetError"});
    loadAny(loader, f.glScissor, {"glScissor"});
    loadAny(loader, f.glIsEnabled, {"glIsEnabled"});
    loadAny(loader, f.glGetFloatv, {"glGetFloatv"});

    loadAny(loader, rt.glGenFramebuffers, {"glGenFramebuffers", "glGenFramebuffersOES"});
    loadAny(loader, rt.glBindFramebuffer, {"glBindFramebuffer", "glBindFramebufferOES"});
    loadAny(loader, rt.glDeleteFramebuffers, {"glDeleteFramebuffers", "glDeleteFramebuffersOES"});
    loadAny(loader, rt.glGenRenderbuffers, {"glGenRenderbuffers", "glGenRenderbuffersOES"});
    loadAny(loader, rt.glBindRenderbuffer, {"glBindRenderbuffer", "glBindRenderbufferOES"});
    loadAny(loader, rt.glDeleteRenderbuffers, {"glDeleteRenderbuffers", "glDeleteRenderbuffersOES"});
    loadAny(loader, rt.glRenderbufferStorage, {"glRenderbufferStorage", "glRenderbufferStorageOES"});
    loadAny(loader, rt.glRenderbufferStorageMultisample,
            {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT"});
    loadAny(loader, rt.glFramebufferRenderbuffer, {"glFramebufferRenderbuffer", "glFramebufferRenderbufferOES"});
    loadAny(loader, rt.glCheckFramebufferStatus, {"glCheckFramebufferStatus", "glCheckFramebufferStatusOES"});
    loadAny(loader, rt.glGetRenderbufferParameteriv,
            {"glGetRenderbufferParameteriv", "glGetRenderbufferParameterivOES"});
    loadAny(loader, rt.glBlitFramebuffer, {"glBlitFramebuffer", "glBlitFramebufferNV"});
    loadAny(loader, rt.glDiscardFramebufferEXT, {"glDiscardFramebufferEXT"});
    loadAny(loader, rt.glReadPixels, {"glReadPixels"});
    loadAny(loader, rt.glFinish, {"glFinish"});
}

}  // namespace plat::gl
