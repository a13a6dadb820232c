/*
 * Ties an EAGL view to the resolution and touch handling of GLViewProtocol. Both ways of making a
 * view end in initWithEAGLView, which retains the EAGL view and sets up frame and design size from
 * it. After end() the pointer is null, and the methods that use the view turn into no-ops or
 * defaults.
 */
#include "engine/platform/GLView.h"

#include "engine/platform/LMDirectorCaller.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/foundation/DeviceInfo.h"

namespace lumo2d {

namespace {

constexpr GLuint kDepth24Stencil8 = 0x88F0;  // GL_DEPTH24_STENCIL8_OES

}  // namespace

GLView::~GLView() {
    if (m_eaglView != nullptr) {
        m_eaglView->release();
    }
}

GLView* GLView::createWithEAGLView(LMEAGLView* eaglView) {
    auto* view = new GLView();
    if (!view->initWithEAGLView(eaglView)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLView* GLView::create(const std::string& viewName) {
    const auto screen = plat::DeviceInfo::shared().screenSize();
    const double scale = plat::DeviceInfo::shared().screenScale();
    // The frame is in pixels, not points: a 375 x 667 screen at scale 2 gives 750 x 1334.
    auto* eaglView = LMEAGLView::viewWithFrame(
        Rect(0, 0, static_cast<float>(screen.width * scale), static_cast<float>(screen.height * scale)),
        kEAGLColorFormatRGBA8, kDepth24Stencil8);
    GLView* view = createWithEAGLView(eaglView);
    if (view != nullptr) {
        view->setViewName(viewName);
    }
    return view;
}

bool GLView::initWithEAGLView(LMEAGLView* eaglView) {
    if (eaglView == nullptr) {
        return false;
    }
    m_eaglView = eaglView;
    m_eaglView->retain();
    m_eaglView->didMoveToWindow();
    const auto width = static_cast<float>(eaglView->getWidth());
    const auto height = static_cast<float>(eaglView->getHeight());
    // The frame size must be set first, because setDesignResolutionSize divides by the design size
    // to get the scales; with both equal, each scale is 1.
    setFrameSize(width, height);
    setDesignResolutionSize(width, height, ResolutionPolicy::EXACT_FIT);
    return true;
}

void GLView::end() {
    LMDirectorCaller::destroy();
    if (m_eaglView != nullptr) {
        m_eaglView->detachInput();
        m_eaglView->release();
        // Null keeps the destructor from releasing the view a second time and makes isOpenGLReady
        // answer false.
        m_eaglView = nullptr;
    }
}

float GLView::getContentScaleFactor() const {
    return m_eaglView != nullptr ? m_eaglView->contentScaleFactor() : 1.0f;
}

void GLView::swapBuffers() {
    if (m_eaglView != nullptr) {
        m_eaglView->swapBuffers();
    }
}

void GLView::setIMEKeyboardState(bool open) {
    if (m_eaglView == nullptr) {
        return;
    }
    if (open) {
        m_eaglView->becomeFirstResponder();
    } else {
        m_eaglView->resignFirstResponder();
    }
}

}  // namespace lumo2d
