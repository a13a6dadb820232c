#include "engine/renderer/GLStateCache.h"

namespace lumo2d::GL {

void invalidateStateCache() {}

void setProjectionMatrixDirty() {}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        gl.glDisable(GL_BLEND);
    } else {
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(sfactor, dfactor);
    }
}

}  // namespace lumo2d::GL
