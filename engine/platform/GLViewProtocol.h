#pragma once
// The platform-neutral half of the GL view: the frame size in pixels, the design resolution the
// game lays its scenes out in, the policy that maps one onto the other, viewport and scissor in
// design points, and the touch entry points. Touches become at most five Touch objects in design
// points (origin top left); the slots they live in are shared by every GL view of the process.

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

namespace lumo2d {

class Touch;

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
    // Touches from the platform view: num identifiers and points in pixels, origin top left.
    // A began for a finger already down, and a move, end or cancel for one that is not, is skipped;
    // a call with nothing left dispatches nothing.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    virtual const Size& getFrameSize() const { return m_screenSize; }
    // Sets the design resolution to the same size; scales and viewport stay.
    virtual void setFrameSize(float width, float height);
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // A zero width or height changes nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return m_designResolutionSize; }
    // Viewport and scissor box from design points, truncated to whole pixels.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect();
    virtual void setViewName(const std::string& viewname) { m_viewName = viewname; }

    const Rect& getViewPortRect() const { return m_viewPortRect; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return m_resolutionPolicy; }

    // Frees every touch slot, releasing the touches still down.
    static void resetTouchesForTesting();

protected:
    void updateDesignResolutionSize();

private:
    enum class TouchPhase { ENDED, CANCELLED };
    // Calls setBox with the pixel box of a rectangle in design points.
    void setBoxInPoints(void(GL_APIENTRY* setBox)(GLint, GLint, GLsizei, GLsizei), float x, float y, float w,
                        float h) const;
    // Puts a touch at a pixel of the view, converted to design points.
    void setTouchInDesign(Touch* touch, int index, float x, float y) const;
    // The touch of a finger that is down, moved to a pixel of the view; null for any other.
    Touch* moveTrackedTouch(intptr_t id, float x, float y) const;
    void handleTouchesOfEndOrCancel(TouchPhase phase, int num, intptr_t ids[], float xs[], float ys[]);

    Size m_screenSize;
    Size m_designResolutionSize;
    Rect m_viewPortRect;
    std::string m_viewName;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    ResolutionPolicy m_resolutionPolicy = ResolutionPolicy::UNKNOWN;
};

}  // namespace lumo2d
