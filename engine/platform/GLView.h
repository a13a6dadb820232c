#pragma once
// The GL view the director draws through, wrapping the EAGL view: frame and design size are the
// view's size in pixels, at scale 1. end() stops the display link, lets the EAGL view go and
// leaves it taking no more input. A view made without an EAGL view has no surface: it is never
// ready and presents nothing.

#include "engine/base/Ref.h"
#include "engine/platform/GLViewProtocol.h"

#include <string>

namespace lumo2d {

class LMEAGLView;

class GLView : public GLViewProtocol, public Ref {
public:
    GLView() = default;
    ~GLView() override;

    // Wraps the view (retained); null for a null view.
    static GLView* createWithEAGLView(LMEAGLView* eaglView);
    // Makes an RGBA8 view with a depth and stencil buffer, the size of the device's screen.
    static GLView* create(const std::string& viewName);

    void end() override;
    bool isOpenGLReady() override { return m_eaglView != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    // The EAGL view's points-to-pixels factor; 1 without a view.
    float getContentScaleFactor() const;
    LMEAGLView* getEAGLView() const { return m_eaglView; }

private:
    bool initWithEAGLView(LMEAGLView* eaglView);

    LMEAGLView* m_eaglView = nullptr;  // retained until end()
};

}  // namespace lumo2d
