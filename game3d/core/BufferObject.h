#pragma once
// GL buffer objects of geometries: made once from client memory, deleted with their owner.

#include <GLES2/gl2.h>

#include <cstddef>

namespace Hollo3D {

// Generates a buffer into the slot, binds it to the target and fills it (GL_STATIC_DRAW). Does
// nothing when the slot already names a buffer (the first upload stays) or there is no data.
void CreateBufferObject(GLuint& name, const void* data, size_t bytes, GLenum target);
// Deletes the slot's buffer, when it names one, and clears the slot.
void DeleteBufferObject(GLuint& name);

}  // namespace Hollo3D
