#include "engine/platform/GLViewProtocol.h"

#include "engine/base/Director.h"
#include "platform/gl/GLFunctions.h"

#include <algorithm>
#include <cmath>

namespace lumo2d {

void GLViewProtocol::setFrameSize(float width, float height) {
    m_screenSize = Size(width, height);
    m_designResolutionSize = m_screenSize;
}

Size GLViewProtocol::getVisibleSize() const {
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(m_screenSize.width / m_scaleX, m_screenSize.height / m_scaleY);
    }
    return m_designResolutionSize;
}

Vec2 GLViewProtocol::getVisibleOrigin() const {
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Vec2((m_designResolutionSize.width - m_screenSize.width / m_scaleX) / 2,
                    (m_designResolutionSize.height - m_screenSize.height / m_scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLViewProtocol::getVisibleRect() const {
    Vec2 origin = getVisibleOrigin();
    Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    m_designResolutionSize.setSize(width, height);
    m_resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

void GLViewProtocol::updateDesignResolutionSize() {
    if (m_screenSize.width <= 0 || m_screenSize.height <= 0 || m_designResolutionSize.width <= 0 ||
        m_designResolutionSize.height <= 0) {
        return;
    }
    m_scaleX = m_screenSize.width / m_designResolutionSize.width;
    m_scaleY = m_screenSize.height / m_designResolutionSize.height;
    switch (m_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            m_scaleX = m_scaleY;
            m_designResolutionSize.width = std::ceil(m_screenSize.width / m_scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            m_scaleY = m_scaleX;
            m_designResolutionSize.height = std::ceil(m_screenSize.height / m_scaleY);
            break;
        default:
            break;
    }
    float viewPortW = m_designResolutionSize.width * m_scaleX;
    float viewPortH = m_designResolutionSize.height * m_scaleY;
    m_viewPortRect =
        Rect((m_screenSize.width - viewPortW) / 2, (m_screenSize.height - viewPortH) / 2, viewPortW, viewPortH);

    Director* director = Director::getInstance();
    director->setWinSize(getDesignResolutionSize());
    director->createStatsLabel();
    director->setGLDefaultValues();
}

void GLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    plat::gl::api().glViewport(static_cast<GLint>(x * m_scaleX + m_viewPortRect.origin.x),
                               static_cast<GLint>(y * m_scaleY + m_viewPortRect.origin.y),
                               static_cast<GLsizei>(w * m_scaleX), static_cast<GLsizei>(h * m_scaleY));
}

}  // namespace lumo2d
