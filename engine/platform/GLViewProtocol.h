#pragma once
// The platform-neutral half of the GL view: the frame size in pixels, the design resolution the
// game lays its scenes out in, the policy that maps one onto the other, and viewport settings in
// design points. Touches are not routed yet.

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <cstdint>
#include <string>

namespace lumo2d {

enum class ResolutionPolicy : int {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5
};

class GLViewProtocol {
public:
    GLViewProtocol() = default;
    virtual ~GLViewProtocol() = default;
    GLViewProtocol(const GLViewProtocol&) = delete;
    GLViewProtocol& operator=(const GLViewProtocol&) = delete;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual void pollInputEvents() {}
    // Touches from the platform view, in pixels with the origin top left.
    virtual void handleTouchesBegin(int /*num*/, intptr_t /*ids*/[], float /*xs*/[], float /*ys*/[]) {}
    virtual void handleTouchesMove(int /*num*/, intptr_t /*ids*/[], float /*xs*/[], float /*ys*/[]) {}
    virtual void handleTouchesEnd(int /*num*/, intptr_t /*ids*/[], float /*xs*/[], float /*ys*/[]) {}
    virtual void handleTouchesCancel(int /*num*/, intptr_t /*ids*/[], float /*xs*/[], float /*ys*/[]) {}

    virtual const Size& getFrameSize() const { return m_screenSize; }
    // Sets the design resolution to the same size; scales and viewport stay.
    virtual void setFrameSize(float width, float height);
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // A zero width or height changes nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return m_designResolutionSize; }
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setViewName(const std::string& viewname) { m_viewName = viewname; }

    const Rect& getViewPortRect() const { return m_viewPortRect; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return m_resolutionPolicy; }

protected:
    void updateDesignResolutionSize();

    Size m_screenSize;
    Size m_designResolutionSize;
    Rect m_viewPortRect;
    std::string m_viewName;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    ResolutionPolicy m_resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

}  // namespace lumo2d
