#pragma once
// The GL state cache: every change of blend function goes through here. This cache keeps no state
// and passes each call straight to GL.

#include "platform/gl/GLFunctions.h"

namespace lumo2d::GL {

void invalidateStateCache();
void setProjectionMatrixDirty();
// (GL_ONE, GL_ZERO) turns blending off; anything else turns it on with those factors.
void blendFunc(GLenum sfactor, GLenum dfactor);

}  // namespace lumo2d::GL
