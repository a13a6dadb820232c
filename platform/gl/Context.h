#pragma once
// An OpenGL ES 2 context as the engine's render target sees it: made current on a thread (which
// installs its GL tables there), and, when it has a window, able to show a frame. Headless
// contexts have nothing to show.

#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"

namespace plat::gl {

class Context {
public:
    virtual ~Context() = default;

    virtual bool makeCurrent() = 0;
    virtual bool isCurrent() const = 0;
    virtual void clearCurrent() = 0;
    virtual const GLFunctions& functions() const = 0;
    virtual const RenderTargetFunctions& renderTarget() const = 0;

    // Whether frames can be shown; if so, the window's framebuffer is object 0.
    virtual bool hasWindow() const { return false; }
    virtual void swapWindowBuffers() {}
};

}  // namespace plat::gl
