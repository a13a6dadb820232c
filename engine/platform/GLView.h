#pragma once
// The GL view the director draws through. This one has no surface behind it yet: it is never ready,
// and end and swapBuffers do nothing. Platform views derive from it.

#include "engine/base/Ref.h"
#include "engine/platform/GLViewProtocol.h"

namespace lumo2d {

class GLView : public GLViewProtocol, public Ref {
public:
    GLView() = default;
    ~GLView() override = default;

    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
    float getContentScaleFactor() const { return 1.0f; }
};

}  // namespace lumo2d
