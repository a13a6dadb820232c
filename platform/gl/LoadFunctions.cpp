/*
 * Looks up GL entry points by name and stores them in two tables, trying the aliases of each until
 * one answers. For GLFunctions the shared list supplies the names and loadNamed() derives the
 * aliases; for RenderTargetFunctions they are written out. The loader must be able to answer at
 * the time of the call, which for some lookups means that a context is current.
 */
#include "platform/gl/LoadFunctions.h"

#include <initializer_list>
#include <string>

namespace plat::gl {

namespace {

// The slot is overwritten at each try, so the order of names is the order of preference. If none
// is found the slot ends up null, whatever it held before.
template <typename F>
void loadAny(ProcLoader loader, F& slot, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        slot = reinterpret_cast<F>(loader(name));
        if (slot != nullptr) {
            return;
        }
    }
}

// The entry point under its own name; an OES entry also under its core name, any other also with
// the OES and EXT suffixes.
template <typename F>
void loadNamed(ProcLoader loader, F& slot, const std::string& name) {
    const std::string oes = "OES";
    // The length test comes first so that the subtraction cannot wrap below zero. With
    // glBindVertexArrayOES the suffix matches and glBindVertexArray is the second try; glClear
    // does not match and is followed by glClearOES and glClearEXT.
    if (name.size() > oes.size() && name.compare(name.size() - oes.size(), oes.size(), oes) == 0) {
        const std::string core = name.substr(0, name.size() - oes.size());
        loadAny(loader, slot, {name.c_str(), core.c_str()});
    } else {
        const std::string withOes = name + oes;
        const std::string withExt = name + "EXT";
        loadAny(loader, slot, {name.c_str(), withOes.c_str(), withExt.c_str()});
    }
}

}  // namespace

void loadFunctions(ProcLoader loader, GLFunctions& f, RenderTargetFunctions& rt) {
// #name turns the field's name into the lookup string, so the spelling in the list has to be GL's
// own.
#define LUMORA_GL_LOAD(type, name) loadNamed(loader, f.name, #name);
    LUMORA_GL_FUNCTIONS(LUMORA_GL_LOAD)
#undef LUMORA_GL_LOAD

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
    loadAny(loader, rt.glFramebufferTexture2D, {"glFramebufferTexture2D", "glFramebufferTexture2DOES"});
    loadAny(loader, rt.glCheckFramebufferStatus, {"glCheckFramebufferStatus", "glCheckFramebufferStatusOES"});
    loadAny(loader, rt.glGetRenderbufferParameteriv,
            {"glGetRenderbufferParameteriv", "glGetRenderbufferParameterivOES"});
    // The fallback suffix differs by function, here NV, so these aliases are spelled out instead
    // of derived.
    loadAny(loader, rt.glBlitFramebuffer, {"glBlitFramebuffer", "glBlitFramebufferNV"});
    loadAny(loader, rt.glDiscardFramebufferEXT, {"glDiscardFramebufferEXT"});
    loadAny(loader, rt.glReadPixels, {"glReadPixels"});
    loadAny(loader, rt.glFinish, {"glFinish"});
}

}  // namespace plat::gl
