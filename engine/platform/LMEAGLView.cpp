/*
 * Connects the engine to its window: sets up and resizes the render target, scales touches from
 * view points to pixels for the director's GL view, and passes text and keyboard changes to the
 * IME dispatcher. Becoming or resigning first responder posts keyboard notifications, which come
 * back through the view's own observers and are converted to design points before dispatch.
 * Observers are added when the view enters a window and must be removed before it dies, because
 * they capture it by raw pointer. Detaching input removes them and makes the touch and text entry
 * points do nothing.
 */
#include "engine/platform/LMEAGLView.h"

#include "engine/base/Director.h"
#include "engine/base/IMEDelegate.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMDirectorCaller.h"

#include <algorithm>
#include <any>
#include <cmath>

namespace lumo2d {

namespace {

constexpr GLuint kRGB565 = 0x8D62;    // GL_RGB565
constexpr GLuint kRGBA8OES = 0x8058;  // GL_RGBA8_OES

}  // namespace

LMEAGLView* LMEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, GLuint depthFormat,
                                      bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                                      unsigned int numberOfSamples) {
    // The new view's own reference is dropped on failure and handed to the autorelease pool on
    // success, so a caller that keeps the view must retain it.
    auto* view = new LMEAGLView();
    if (!view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                             numberOfSamples)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

LMEAGLView::~LMEAGLView() {
    stopObservingKeyboard();
}

bool LMEAGLView::initWithFrame(const Rect& frame, const std::string& pixelFormat, GLuint depthFormat,
                               bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                               unsigned int numberOfSamples) {
    m_frame = frame;
    m_isUseUITextField = true;
    // The format and sampling fields must be stored before the surface setup below, which reads
    // them to create the renderer.
    m_pixelformat = pixelFormat;
    m_depthFormat = depthFormat;
    m_multiSampling = multiSampling;
    m_requestedSamples = numberOfSamples;
    m_preserveBackbuffer = preserveBackbuffer;
    m_markedText.reset();
    if (!setupSurfaceWithSharegroup(sharegroup)) {
        return false;
    }
    m_originalRect = m_frame;
    m_contentScaleFactor = 1.0f;  // the window's pixels are its points
    return true;
}

bool LMEAGLView::setupSurfaceWithSharegroup(void* sharegroup) {
    m_renderer = LMES2Renderer::create(m_depthFormat, convertPixelFormat(m_pixelformat), sharegroup, m_multiSampling,
                                       m_requestedSamples);
    if (!m_renderer) {
        reportAssertion("OpenGL ES 2.O is required.", "lumo2d/platform/ios/LMEAGLView", 227);
        return false;
    }
    m_discardFramebufferSupported = true;
    checkGLError("-[LMEAGLView setupSurfaceWithSharegroup:]", 239);
    return true;
}

GLuint LMEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    // Any string other than the 565 name, even an unknown one, selects RGBA8.
    return pixelFormat == kEAGLColorFormat565 ? kRGB565 : kRGBA8OES;
}

void LMEAGLView::layoutSubviews() {
    m_renderer->resizeFromLayer(getWidth(), getHeight());
    // Read back after the resize, so the stored size is what the renderer reports and not what was
    // asked for.
    m_size = m_renderer->backingSize();
    LMDirectorCaller::wakeShared();
    if (Director* director = Director::getExistingInstance()) {
        // The resized target needs a new picture even if the scene has not changed, so the
        // director forgets the last one before drawing.
        director->forgetPicture();
        director->drawScene();
    }
}

void LMEAGLView::swapBuffers() {
    m_renderer->present(m_discardFramebufferSupported);
    if (m_presentedHandler) {
        m_presentedHandler();
    }
}

int LMEAGLView::getWidth() const {
    // The points are truncated before scaling: a width of 320.7 at scale 2 gives 640 pixels, not
    // 641.
    return static_cast<int>(std::trunc(m_frame.size.width) * m_contentScaleFactor);
}

int LMEAGLView::getHeight() const {
    return static_cast<int>(std::trunc(m_frame.size.height) * m_contentScaleFactor);
}

std::shared_ptr<plat::ui::View> LMEAGLView::hostView() const {
    if (auto view = m_hostView.lock()) {
        return view;
    }
    return m_madeHostView;
}

bool LMEAGLView::canBecomeFirstResponder() {
    // Asking has a side effect: text being composed is discarded, not sent to the dispatcher.
    m_markedText.reset();
    return !m_isUseUITextField;
}

bool LMEAGLView::becomeFirstResponder() {
    // Must be cleared before the query below, which answers with the negation of this flag.
    m_isUseUITextField = false;
    const bool wasFirstResponder = m_isFirstResponder;
    m_isFirstResponder = canBecomeFirstResponder();
    // Notifications go out only on the change to first responder, so repeated calls do not
    // announce the keyboard twice. In a view 480 points high it slides from y 480, just below the
    // bottom edge, to y 264.
    if (m_isFirstResponder && !wasFirstResponder) {
        const float width = m_frame.size.width;
        const float height = m_frame.size.height;
        postKeyboard(kUIKeyboardWillShowNotification, kUIKeyboardDidShowNotification,
                     Rect(0, height, width, kKeyboardHeight),
                     Rect(0, height - kKeyboardHeight, width, kKeyboardHeight));
    }
    return m_isFirstResponder;
}

bool LMEAGLView::resignFirstResponder() {
    m_isUseUITextField = true;
    if (m_isFirstResponder) {
        m_isFirstResponder = false;
        const float width = m_frame.size.width;
        const float height = m_frame.size.height;
        postKeyboard(kUIKeyboardWillHideNotification, kUIKeyboardDidHideNotification,
                     Rect(0, height - kKeyboardHeight, width, kKeyboardHeight),
                     Rect(0, height, width, kKeyboardHeight));
    }
    return true;
}

void LMEAGLView::insertText(const std::string& text) {
    if (!m_takesInput) {
        return;
    }
    // Committed text replaces the composition, so the marked text is dropped first and a later
    // unmarkText cannot insert it as well.
    m_markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

void LMEAGLView::deleteBackward() {
    if (!m_takesInput) {
        return;
    }
    m_markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void LMEAGLView::setMarkedText(const std::string& text) {
    // Composed text is only stored here; the engine receives it when unmarkText commits it.
    if (m_takesInput && m_markedText != text) {
        m_markedText = text;
    }
}

void LMEAGLView::unmarkText() {
    if (!m_takesInput || !m_markedText) {
        return;
    }
    // Dispatched before the reset, because the pointer passed refers to the marked text's own
    // storage.
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(m_markedText->data(), m_markedText->size());
    m_markedText.reset();
}

}  // namespace lumo2d

namespace lumo2d {

namespace {

Rect rectFrom(const plat::Notification& notification, const std::string& key) {
    auto found = notification.userInfo.find(key);
    if (found == notification.userInfo.end()) {
        return Rect();
    }
    // The pointer form of any_cast yields null for a value of another type instead of throwing, so
    // a wrong entry counts as a missing one and gives an empty rectangle.
    const Rect* rect = std::any_cast<Rect>(&found->second);
    return rect ? *rect : Rect();
}

double durationFrom(const plat::Notification& notification) {
    auto found = notification.userInfo.find(kUIKeyboardAnimationDurationUserInfoKey);
    if (found == notification.userInfo.end()) {
        return 0;
    }
    const double* duration = std::any_cast<double>(&found->second);
    return duration ? *duration : 0;
}

GLView* directorView() {
    // Looks up the existing director only, so late input or notifications do not create a new one.
    Director* director = Director::getExistingInstance();
    return director ? director->getOpenGLView() : nullptr;
}

// The window never rotates: the status bar is always in portrait.
constexpr int kStatusBarOrientation = 1;
constexpr float kSmallSystemFontSize = 12.0f;

}  // namespace

// Copies the touches into parallel arrays and calls the given GLViewProtocol handler on the
// director's view. The loop is woken first, so a resting game responds at the full rate. At
// content scale 2 a touch at (100, 50) is passed on as (200, 100).
template <typename Handler>
void LMEAGLView::forwardTouches(const std::vector<PlatformTouch>& touches, Handler handler) {
    GLView* glView = directorView();
    if (!m_takesInput || glView == nullptr) {
        return;
    }
    LMDirectorCaller::wakeShared();
    intptr_t ids[kMaxTouches] = {};
    float xs[kMaxTouches] = {};
    float ys[kMaxTouches] = {};
    int count = 0;
    for (const PlatformTouch& touch : touches) {
        if (count == kMaxTouches) {
            break;
        }
        ids[count] = touch.identifier;
        xs[count] = touch.x * m_contentScaleFactor;
        ys[count] = touch.y * m_contentScaleFactor;
        ++count;
    }
    (glView->*handler)(count, ids, xs, ys);
}

void LMEAGLView::touchesBegan(const std::vector<PlatformTouch>& touches) {
    forwardTouches(touches, &GLViewProtocol::handleTouchesBegin);
}

void LMEAGLView::touchesMoved(const std::vector<PlatformTouch>& touches) {
    forwardTouches(touches, &GLViewProtocol::handleTouchesMove);
}

void LMEAGLView::touchesEnded(const std::vector<PlatformTouch>& touches) {
    forwardTouches(touches, &GLViewProtocol::handleTouchesEnd);
}

void LMEAGLView::touchesCancelled(const std::vector<PlatformTouch>& touches) {
    forwardTouches(touches, &GLViewProtocol::handleTouchesCancel);
}

void LMEAGLView::didMoveToWindow() {
    // Dropping earlier observers first keeps a second move to a window from registering them
    // twice, which would deliver each notification twice.
    stopObservingKeyboard();
    for (const std::string* name : {&kUIKeyboardWillShowNotification, &kUIKeyboardDidShowNotification,
                                    &kUIKeyboardWillHideNotification, &kUIKeyboardDidHideNotification}) {
        m_keyboardObservers.push_back(plat::NotificationCenter::defaultCenter().addObserver(
            *name, nullptr, [this](const plat::Notification& n) { onUIKeyboardNotification(n); }));
    }
}

void LMEAGLView::stopObservingKeyboard() {
    for (auto token : m_keyboardObservers) {
        plat::NotificationCenter::defaultCenter().removeObserver(token);
    }
    m_keyboardObservers.clear();
}

void LMEAGLView::detachInput() {
    // Nothing in this class sets the flag back, so detaching is final.
    m_takesInput = false;
    stopObservingKeyboard();
}

void LMEAGLView::postKeyboard(const std::string& willName, const std::string& didName, const Rect& begin,
                              const Rect& end) {
    // The values must be stored as exactly Rect and double, since the readers cast to those types
    // and fall back to empty or 0 otherwise.
    std::map<std::string, std::any> info = {{kUIKeyboardFrameBeginUserInfoKey, begin},
                                            {kUIKeyboardFrameEndUserInfoKey, end},
                                            {kUIKeyboardAnimationDurationUserInfoKey, 0.0}};
    plat::NotificationCenter::defaultCenter().post(willName, nullptr, info);
    plat::NotificationCenter::defaultCenter().post(didName, nullptr, info);
}

void LMEAGLView::onUIKeyboardNotification(const plat::Notification& notification) {
    Rect begin = rectFrom(notification, kUIKeyboardFrameBeginUserInfoKey);
    Rect end = rectFrom(notification, kUIKeyboardFrameEndUserInfoKey);
    const double duration = durationFrom(notification);
    const float viewHeight = m_frame.size.height;
    if (kStatusBarOrientation == 1) {
        // Flips from a top-left to a bottom-left origin. In a view 480 high with a keyboard of
        // 216, the shown frame at y 264 moves to 480 - 264 - 216 = 0, and the hidden one at y 480
        // to -216.
        begin.origin.y = viewHeight - begin.origin.y - begin.size.height;
        end.origin.y = viewHeight - end.origin.y - end.size.height;
    }
    if (m_contentScaleFactor == 2.0f) {
        begin = Rect(begin.origin.x * 2, begin.origin.y * 2, begin.size.width * 2, begin.size.height * 2);
        end = Rect(end.origin.x * 2, end.origin.y * 2, end.size.width * 2, end.size.height * 2);
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (GLView* glView = directorView()) {
        const float offestY = glView->getViewPortRect().origin.y;
        // A negative offset means the viewport starts below the view's bottom edge, so design y 0
        // is out of sight. With -20 at scale 1, a shown keyboard grows from 216 to 236 high, and
        // its top at 0 + 236 matches the design coordinate of the visible edge.
        if (offestY < 0.0f) {
            begin.origin.y += offestY;
            begin.size.height -= offestY;
            end.size.height -= offestY;
        }
        scaleX = glView->getScaleX();
        scaleY = glView->getScaleY();
    }
    // Pixels divided by the view's scale give design points; without a GL view the scale stays 1
    // and the values pass unchanged.
    auto toDesign = [scaleX, scaleY](const Rect& r) {
        return Rect(r.origin.x / scaleX, r.origin.y / scaleY, r.size.width / scaleX, r.size.height / scaleY);
    };
    IMEKeyboardNotificationInfo info;
    info.begin = toDesign(begin);
    info.end = toDesign(end);
    info.duration = static_cast<float>(duration);

    auto* dispatcher = IMEDispatcher::sharedDispatcher();
    if (notification.name == kUIKeyboardWillShowNotification) {
        // Kept so that doAnimationWhenAnotherEditBeClicked can post it again.
        m_keyboardShowNotification = notification;
        dispatcher->dispatchKeyboardWillShow(info);
    } else if (notification.name == kUIKeyboardDidShowNotification) {
        dispatcher->dispatchKeyboardDidShow(info);
        m_caretRect = end;
        // Places a zero-height caret rectangle one small font size above the keyboard, back in
        // top-left coordinates. At scale 1 without a viewport offset, a view 480 high gives 480 -
        // (0 + 216 + 12) = 252.
        m_caretRect.origin.y = viewHeight - (m_caretRect.origin.y + m_caretRect.size.height + kSmallSystemFontSize);
        m_caretRect.size.height = 0;
        // Set after the dispatch, so listeners of the first show still see the keyboard as not
        // shown; hiding likewise clears the flag last.
        m_isKeyboardShown = true;
    } else if (notification.name == kUIKeyboardWillHideNotification) {
        dispatcher->dispatchKeyboardWillHide(info);
    } else if (notification.name == kUIKeyboardDidHideNotification) {
        m_caretRect = Rect();
        dispatcher->dispatchKeyboardDidHide(info);
        m_isKeyboardShown = false;
    }
}

void LMEAGLView::doAnimationWhenKeyboardMoveWithDuration(float /*duration*/, float distance) {
    // The window has no animations: the frame moves at once.
    GLView* glView = directorView();
    // The distance comes in design points, becomes pixels through the vertical scale, and is
    // halved to view points at content scale 2. With both scales 2, 100 becomes 200 and then 100
    // again. Negative distances count as 0.
    distance = std::max(distance, 0.0f) * (glView ? glView->getScaleY() : 1.0f);
    if (m_contentScaleFactor == 2.0f) {
        distance /= 2.0f;
    }
    // Starting from the original frame keeps repeated moves from adding up, and a distance of 0
    // puts the view back.
    m_frame = m_originalRect;
    if (kStatusBarOrientation == 1) {
        m_frame.origin.y -= distance;
    }
}

void LMEAGLView::doAnimationWhenAnotherEditBeClicked() {
    if (m_keyboardShowNotification) {
        // A copy is posted because this view's own observer assigns the stored notification again
        // while the post is running.
        const plat::Notification saved = *m_keyboardShowNotification;
        plat::NotificationCenter::defaultCenter().post(saved.name, saved.object, saved.userInfo);
    }
}

}  // namespace lumo2d
