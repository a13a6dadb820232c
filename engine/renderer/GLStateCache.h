#pragma once
// The GL state cache: every change of current program, blend function, bound 2D texture, enabled
// vertex attribute arrays and vertex array object goes through here. Each function remembers what
// it set and skips the GL call when asked for the same again; the remembered values hold only as
// long as nothing else changes that state, and invalidateStateCache forgets them. One set of values
// for the one GL context, used from the main thread only.

#include "platform/gl/GLFunctions.h"

#include <cstdint>

namespace lumo2d::GL {

// Vertex attribute bits of enableVertexAttribs: bit n stands for attribute n.
enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Forgets everything but the active texture unit, and resets the director's matrix stacks.
void invalidateStateCache();
// Forgets everything, the active texture unit too, and leaves the matrix stacks alone: for code
// that drew with its own GL calls in between. It takes VAO 0 as bound.
void invalidateBindings();
void deleteProgram(GLuint program);
void useProgram(GLuint program);
void setProjectionMatrixDirty();
// (GL_ONE, GL_ZERO) turns blending off; anything else turns it on with those factors.
void blendFunc(GLenum sfactor, GLenum dfactor);
void bindTexture2D(GLuint textureId);
// Units 0 to 15; any other unit does nothing.
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
void deleteTexture(GLuint textureId);
// Nothing without vertex array object support in the configuration.
void bindVAO(GLuint vaoId);
// Binds VAO 0 first, then enables and disables only the arrays whose bit changed.
void enableVertexAttribs(uint32_t flags);

}  // namespace lumo2d::GL
