/*
 * Groups GL calls that set global state and leave it set for the draws that follow. The three
 * stencil functions form a sequence: the mark pass fills the stencil buffer, the shade pass reads
 * it, and the last one ends the test. Depth writes stay off from the mark until that end.
 */
#include "game3d/core/GLState.h"

#include "game3d/core/SFrameBuffer.h"
#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

void ApplyWriteMasks(const SFrameBuffer& frameBuffer) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const GLboolean color = (frameBuffer.m_nFlags & 0x111) != 0 ? GL_TRUE : GL_FALSE;
    gl.glColorMask(color, color, color, color);
    gl.glDepthMask((frameBuffer.m_nFlags & 0x222) != 0 ? GL_TRUE : GL_FALSE);
}

void SetViewportScissor(int x, int y, int width, int height) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(x, y, width, height);
    gl.glViewport(x, y, width, height);
}

void BeginStencilMark() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.glDepthMask(GL_FALSE);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glDisable(GL_BLEND);
    gl.glEnable(GL_STENCIL_TEST);
    gl.glClearStencil(0);
    gl.glClear(GL_STENCIL_BUFFER_BIT);
    gl.glStencilFunc(GL_ALWAYS, 255, 0xFFFFFFFFu);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

void BeginStencilShade() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Passes where 0 is less than the stored value, so a marked 255 passes and a cleared 0 fails.
    gl.glStencilFunc(GL_LESS, 0, 0xFFFFFFFFu);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.glEnable(GL_BLEND);
    // A drawn 0.25 leaves 0.75 of the colour underneath.
    gl.glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void EndStencil() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDisable(GL_STENCIL_TEST);
    gl.glDepthMask(GL_TRUE);
    gl.glDepthFunc(GL_LESS);
}

}  // namespace Hollo3D
