#include "platform/gl/GLFunctions.h"

namespace plat::gl {

namespace {

void GL_APIENTRY noClear(GLbitfield) {}
void GL_APIENTRY noClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
void GL_APIENTRY noCapability(GLenum) {}
void GL_APIENTRY noBlendFunc(GLenum, GLenum) {}
void GL_APIENTRY noViewport(GLint, GLint, GLsizei, GLsizei) {}
const GLubyte* GL_APIENTRY noString(GLenum) {
    return nullptr;
}
void GL_APIENTRY noIntegerv(GLenum, GLint* data) {
    if (data != nullptr) {
        *data = 0;
    }
}
GLenum GL_APIENTRY noError() {
    return GL_NO_ERROR;
}
void GL_APIENTRY noScissor(GLint, GLint, GLsizei, GLsizei) {}
GLboolean GL_APIENTRY noIsEnabled(GLenum) {
    return GL_FALSE;
}
void GL_APIENTRY noFloatv(GLenum, GLfloat* data) {
    if (data != nullptr) {
        *data = 0;
    }
}

constexpr GLFunctions kNoContext{
    noClear,  noClearColor, noCapability, noCapability, noBlendFunc, noViewport,
    noString, noIntegerv,   noError,      noScissor,    noIsEnabled, noFloatv,
};

thread_local const GLFunctions* t_current = nullptr;

}  // namespace

const GLFunctions& api() {
    return t_current != nullptr ? *t_current : kNoContext;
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
