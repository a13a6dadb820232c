/*
 * Keeps, for the calling thread, a pointer to the GL table in use and an optional wrapper that
 * stands in front of one table. install() and watch() only set these pointers, and api() chooses
 * between them on each call, so a reference it returned earlier may be out of date after either
 * runs.
 */
#include "platform/gl/GLFunctions.h"

#include <type_traits>

namespace plat::gl {

namespace {

template <typename F>
struct Nothing;

template <typename R, typename... Args>
struct Nothing<R (*)(Args...)> {
    // R{} gives null pointers and zeros: glGetError answers GL_NO_ERROR, glCreateShader answers 0.
    static R GL_APIENTRY call(Args...) {
        if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    }
};

void GL_APIENTRY noIntegerv(GLenum, GLint* data) {
    if (data != nullptr) {
        *data = 0;
    }
}

void GL_APIENTRY noFloatv(GLenum, GLfloat* data) {
    if (data != nullptr) {
        *data = 0;
    }
}

void GL_APIENTRY noBooleanv(GLenum, GLboolean* data) {
    if (data != nullptr) {
        *data = GL_FALSE;
    }
}

const GLFunctions& noContext() {
    static const GLFunctions table = [] {
        GLFunctions t{};
#define LUMORA_GL_NOTHING(type, name) t.name = &Nothing<type>::call;
        LUMORA_GL_FUNCTIONS(LUMORA_GL_NOTHING)
#undef LUMORA_GL_NOTHING
        t.glGetIntegerv = noIntegerv;
        t.glGetFloatv = noFloatv;
        t.glGetBooleanv = noBooleanv;
        return t;
    }();
    return table;
}

thread_local const GLFunctions* t_current = nullptr;
thread_local const GLFunctions* t_watched = nullptr;
thread_local const GLFunctions* t_wrapper = nullptr;

}  // namespace

const GLFunctions& api() {
    if (t_current == nullptr) {
        return noContext();
    }
    // A null t_watched cannot match here, so t_wrapper is followed only when watch() set it.
    return t_current == t_watched ? *t_wrapper : *t_current;
}

const GLFunctions* installed() {
    return t_current;
}

void watch(const GLFunctions* watched, const GLFunctions* wrapper) {
    t_watched = wrapper != nullptr ? watched : nullptr;
    t_wrapper = wrapper;
}

const GLFunctions* install(const GLFunctions* table) {
    const GLFunctions* previous = t_current;
    t_current = table;
    return previous;
}

void drainErrors() {
    constexpr int kMaxErrors = 32;
    for (int i = 0; i < kMaxErrors && api().glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace plat::gl
