#pragma once
// The view the engine draws in: it owns the render target, presents each frame, and is the text
// client of the keyboard, handing typed and composed text to the IME router. It takes the keyboard
// only while the engine asks for it. After its GL view ends it takes no more input.

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/platform/LMES2Renderer.h"

#include "platform/core/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {
class View;
}

namespace lumo2d {

inline const std::string kEAGLColorFormat565 = "EAGLColorFormat565";
inline const std::string kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

inline const std::string kUIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string kUIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string kUIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string kUIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// userInfo entries: lumo2d::Rect frames in view points, the duration as a double.
inline const std::string kUIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string kUIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string kUIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

// One finger as the window reports it: an identifier and a point in view points, origin top left.
struct PlatformTouch {
    intptr_t identifier;
    float x;
    float y;
};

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
    // Presents the frame drawn, then tells the presented handler.
    void swapBuffers();
    // Called after each frame is presented (the window's view counts them); empty clears it.
    void setPresentedHandler(std::function<void()> handler) { m_presentedHandler = std::move(handler); }

    int getWidth() const;
    int getHeight() const;
    const Rect& frame() const { return m_frame; }
    float contentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(float scale) { m_contentScaleFactor = scale; }
    Size surfaceSize() const { return m_size; }
    const std::string& pixelFormat() const { return m_pixelformat; }
    GLuint depthFormat() const { return m_depthFormat; }
    bool multiSampling() const { return m_multiSampling; }
    plat::gl::Context* context() const { return m_renderer ? m_renderer->context() : nullptr; }
    LMES2Renderer* renderer() const { return m_renderer.get(); }

    // Where native views (a text field, a movie) go over the engine: the view set here, the one
    // showing the engine in the window, else the one kept here (the engine's native views make a
    // plain view of this view's frame when there is none), else null.
    std::shared_ptr<plat::ui::View> hostView() const;
    void setHostView(const std::shared_ptr<plat::ui::View>& view) { m_hostView = view; }
    void keepHostView(const std::shared_ptr<plat::ui::View>& view) { m_madeHostView = view; }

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

    // Touches: at most 10 per call reach the director's GL view, in pixels; more are dropped.
    static constexpr int kMaxTouches = 10;
    void touchesBegan(const std::vector<PlatformTouch>& touches);
    void touchesMoved(const std::vector<PlatformTouch>& touches);
    void touchesEnded(const std::vector<PlatformTouch>& touches);
    void touchesCancelled(const std::vector<PlatformTouch>& touches);

    // Keyboard: the view listens for the four keyboard notifications once it is in a window.
    void didMoveToWindow();
    void onUIKeyboardNotification(const plat::Notification& notification);
    bool isKeyboardShown() const { return m_isKeyboardShown; }
    const Rect& caretRect() const { return m_caretRect; }
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    void doAnimationWhenAnotherEditBeClicked();
    // The keyboard this window stands in for: its height in points.
    static constexpr float kKeyboardHeight = 216.0f;

    // Called when the GL view ends: no more input reaches the engine from this view.
    void detachInput();

private:
    LMEAGLView() = default;
    bool initWithFrame(const Rect& frame, const std::string& pixelFormat, GLuint depthFormat, bool preserveBackbuffer,
                       void* sharegroup, bool multiSampling, unsigned int numberOfSamples);
    bool setupSurfaceWithSharegroup(void* sharegroup);
    template <typename Handler>
    void forwardTouches(const std::vector<PlatformTouch>& touches, Handler handler);
    void postKeyboard(const std::string& willName, const std::string& didName, const Rect& begin, const Rect& end);
    void stopObservingKeyboard();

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
    Rect m_caretRect;
    std::optional<plat::Notification> m_keyboardShowNotification;
    bool m_isKeyboardShown = false;
    std::vector<plat::NotificationCenter::ObserverToken> m_keyboardObservers;
    std::weak_ptr<plat::ui::View> m_hostView;        // the window's, not owned
    std::shared_ptr<plat::ui::View> m_madeHostView;  // when none is set
    std::function<void()> m_presentedHandler;
};

}  // namespace lumo2d
