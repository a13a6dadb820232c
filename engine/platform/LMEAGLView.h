#pragma once
// The view the engine draws in: it owns the render target, presents each frame, and is the text
// client of the keyboard, handing typed and composed text to the IME router. It takes the keyboard
// only while the engine asks for it. After its GL view ends it takes no more input.

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/platform/LMES2Renderer.h"

#include <memory>
#include <optional>
#include <string>

namespace lumo2d {

inline const std::string kEAGLColorFormat565 = "EAGLColorFormat565";
inline const std::string kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

class LMEAGLView : public Ref {
public:
    static LMEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat = kEAGLColorFormat565,
                                     GLuint depthFormat = 0, bool preserveBackbuffer = false,
                                     void* sharegroup = nullptr, bool multiSampling = false,
                                     unsigned int numberOfSamples = 0);
    ~LMEAGLView() override;

    static GLuint convertPixelFormat(const std::string& pixelFormat);

    // Sizes the render target to the view and draws one frame at once.
    void layoutSubviews();
    void swapBuffers();

    int getWidth() const;
    int getHeight() const;
    const Rect& frame() const { return m_frame; }
    float contentScaleFactor() const { return m_contentScaleFactor; }
    Size surfaceSize() const { return m_size; }
    const std::string& pixelFormat() const { return m_pixelformat; }
    GLuint depthFormat() const { return m_depthFormat; }
    bool multiSampling() const { return m_multiSampling; }
    plat::gl::EglContext* context() const { return m_renderer ? m_renderer->context() : nullptr; }
    LMES2Renderer* renderer() const { return m_renderer.get(); }

    // Keyboard and text input.
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return m_isFirstResponder; }
    void insertText(const std::string& text);
    void deleteBackward();
    void setMarkedText(const std::string& text);
    void unmarkText();
    const std::optional<std::string>& markedText() const { return m_markedText; }
    bool hasText() const { return false; }

    // Called when the GL view ends: no more input reaches the engine from this view.
    void detachInput() { m_takesInput = false; }

private:
    LMEAGLView() = default;
    bool initWithFrame(const Rect& frame, const std::string& pixelFormat, GLuint depthFormat, bool preserveBackbuffer,
                       void* sharegroup, bool multiSampling, unsigned int numberOfSamples);
    bool setupSurfaceWithSharegroup(void* sharegroup);

    std::unique_ptr<LMES2Renderer> m_renderer;
    std::string m_pixelformat;
    GLuint m_depthFormat = 0;
    bool m_preserveBackbuffer = false;
    Size m_size;
    bool m_discardFramebufferSupported = false;
    unsigned int m_requestedSamples = 0;
    bool m_isUseUITextField = true;
    std::optional<std::string> m_markedText;
    Rect m_originalRect;
    bool m_multiSampling = false;
    Rect m_frame;
    float m_contentScaleFactor = 1.0f;
    bool m_isFirstResponder = false;
    bool m_takesInput = true;
};

}  // namespace lumo2d
