#include "engine/platform/LMEAGLView.h"

#include "engine/base/Director.h"
#include "engine/base/IMEDispatcher.h"

#include <cmath>

namespace lumo2d {

namespace {

constexpr GLuint kRGB565 = 0x8D62;    // GL_RGB565
constexpr GLuint kRGBA8OES = 0x8058;  // GL_RGBA8_OES

}  // namespace

LMEAGLView* LMEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, GLuint depthFormat,
                                      bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                                      unsigned int numberOfSamples) {
    auto* view = new LMEAGLView();
    if (!view->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                             numberOfSamples)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

LMEAGLView::~LMEAGLView() = default;

bool LMEAGLView::initWithFrame(const Rect& frame, const std::string& pixelFormat, GLuint depthFormat,
                               bool preserveBackbuffer, void* sharegroup, bool multiSampling,
                               unsigned int numberOfSamples) {
    m_frame = frame;
    m_isUseUITextField = true;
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
    return pixelFormat == kEAGLColorFormat565 ? kRGB565 : kRGBA8OES;
}

void LMEAGLView::layoutSubviews() {
    m_renderer->resizeFromLayer(getWidth(), getHeight());
    m_size = m_renderer->backingSize();
    if (Director* director = Director::getExistingInstance()) {
        director->drawScene();
    }
}

void LMEAGLView::swapBuffers() {
    m_renderer->present(m_discardFramebufferSupported);
}

int LMEAGLView::getWidth() const {
    return static_cast<int>(std::trunc(m_frame.size.width) * m_contentScaleFactor);
}

int LMEAGLView::getHeight() const {
    return static_cast<int>(std::trunc(m_frame.size.height) * m_contentScaleFactor);
}

bool LMEAGLView::canBecomeFirstResponder() {
    m_markedText.reset();
    return !m_isUseUITextField;
}

bool LMEAGLView::becomeFirstResponder() {
    m_isUseUITextField = false;
    m_isFirstResponder = canBecomeFirstResponder();
    return m_isFirstResponder;
}

bool LMEAGLView::resignFirstResponder() {
    m_isUseUITextField = true;
    m_isFirstResponder = false;
    return true;
}

void LMEAGLView::insertText(const std::string& text) {
    if (!m_takesInput) {
        return;
    }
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
    if (m_takesInput && m_markedText != text) {
        m_markedText = text;
    }
}

void LMEAGLView::unmarkText() {
    if (!m_takesInput || !m_markedText) {
        return;
    }
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(m_markedText->data(), m_markedText->size());
    m_markedText.reset();
}

}  // namespace lumo2d
