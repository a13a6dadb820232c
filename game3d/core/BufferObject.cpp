/*
 * Makes and deletes GL buffers through a caller's name slot, where 0 means no buffer and guards
 * both calls.
 */
#include "game3d/core/BufferObject.h"

#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

void CreateBufferObject(GLuint& name, const void* data, size_t bytes, GLenum target) {
    if (name != 0 || data == nullptr) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glGenBuffers(1, &name);
    gl.glBindBuffer(target, name);
    gl.glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
}

void DeleteBufferObject(GLuint& name) {
    if (name != 0) {
        plat::gl::api().glDeleteBuffers(1, &name);
        // Zero lets a later create upload again and makes a second delete harmless.
        name = 0;
    }
}

}  // namespace Hollo3D
