/*
 * Maps between design coordinates and screen pixels, and turns platform touches into touch events.
 * The frame size, design size and policy give two scales and a centred viewport, and the box and
 * touch methods convert with these, so the sizes must be set before they are used. Touches live in
 * file-level tables shared by all views: a begin takes a slot, moves find it again by the
 * platform's identifier, and an end or cancel frees it.
 */
#include "engine/platform/GLViewProtocol.h"

#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "platform/gl/GLFunctions.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lumo2d {

namespace {

// The process's fingers: slot i holds a touch while bit i of the mask is set, and the id map names
// the slot of every platform identifier that is down.
Touch* g_touches[EventTouch::MAX_TOUCHES] = {};
unsigned int g_indexBitsUsed = 0;
std::map<intptr_t, int> g_touchIdReorderMap;

// Takes the lowest free slot; -1 when all are in use.
int takeUnusedIndex() {
    // Slots are reused from the bottom: with 0 and 1 down, lifting 0 makes the next finger 0
    // again.
    for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
        const unsigned int bit = 1u << i;
        if ((g_indexBitsUsed & bit) == 0) {
            g_indexBitsUsed |= bit;
            return i;
        }
    }
    return -1;
}

void removeUsedIndexBit(int index) {
    // The range test also keeps the shift below within the width of the mask.
    if (index >= 0 && index < EventTouch::MAX_TOUCHES) {
        g_indexBitsUsed &= ~(1u << index);
    }
}

void dispatchTouches(EventTouch& event, EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    event.setEventCode(code);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

void GLViewProtocol::resetTouchesForTesting() {
    for (Touch*& touch : g_touches) {
        if (touch != nullptr) {
            touch->release();
            touch = nullptr;
        }
    }
    g_indexBitsUsed = 0;
    g_touchIdReorderMap.clear();
}

// The scales and the viewport are not worked out here; they follow at the next
// setDesignResolutionSize.
void GLViewProtocol::setFrameSize(float width, float height) {
    m_screenSize = Size(width, height);
    m_designResolutionSize = m_screenSize;
}

Size GLViewProtocol::getVisibleSize() const {
    // Under NO_BORDER the design area can reach past the screen, so only part of it shows. A 1000
    // x 500 screen with a 400 x 400 design has scale 2.5, and 400 x 200 of the design is visible.
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(m_screenSize.width / m_scaleX, m_screenSize.height / m_scaleY);
    }
    return m_designResolutionSize;
}

Vec2 GLViewProtocol::getVisibleOrigin() const {
    if (m_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // Half of what is cut off lies on each side: in the same example (400 - 200) / 2 puts the
        // visible origin at y = 100.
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
    // Keeps the divisions below from meeting a zero; the earlier scales and viewport then stay,
    // and the director is not told.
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
            // The smaller scale fits the whole design on the screen: 1000 x 500 with a 400 x 400
            // design gives 1.25 and a 500 x 500 viewport, leaving 250 pixels on the left and
            // right.
            m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            m_scaleX = m_scaleY;
            // The design width follows from the screen: at scale 1.25, 1000 pixels become 800
            // units. Rounding up avoids a strip at the edge that the viewport would not cover.
            m_designResolutionSize.width = std::ceil(m_screenSize.width / m_scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            m_scaleY = m_scaleX;
            m_designResolutionSize.height = std::ceil(m_screenSize.height / m_scaleY);
            break;
        // The remaining policy, EXACT_FIT, keeps a separate scale for each axis and so may stretch
        // the picture.
        default:
            break;
    }
    float viewPortW = m_designResolutionSize.width * m_scaleX;
    float viewPortH = m_designResolutionSize.height * m_scaleY;
    // Centred on the screen. The origin turns negative when the viewport is larger, as with
    // NO_BORDER: (500 - 1000) / 2 = -250.
    m_viewPortRect =
        Rect((m_screenSize.width - viewPortW) / 2, (m_screenSize.height - viewPortH) / 2, viewPortW, viewPortH);

    Director* director = Director::getInstance();
    director->setWinSize(getDesignResolutionSize());
    director->createStatsLabel();
    director->setGLDefaultValues();
}

void GLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    setBoxInPoints(plat::gl::api().glViewport, x, y, w, h);
}

void GLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    setBoxInPoints(plat::gl::api().glScissor, x, y, w, h);
}

void GLViewProtocol::setBoxInPoints(void(GL_APIENTRY* setBox)(GLint, GLint, GLsizei, GLsizei), float x, float y,
                                    float w, float h) const {
    // Only the position gets the viewport's origin; the size is just scaled. With scale 1.25 and
    // origin 250, x = 100 becomes pixel 375. The casts drop any fraction.
    setBox(static_cast<GLint>(x * m_scaleX + m_viewPortRect.origin.x),
           static_cast<GLint>(y * m_scaleY + m_viewPortRect.origin.y), static_cast<GLsizei>(w * m_scaleX),
           static_cast<GLsizei>(h * m_scaleY));
}

Touch* GLViewProtocol::moveTrackedTouch(intptr_t id, float x, float y) const {
    auto found = g_touchIdReorderMap.find(id);
    // An identifier is unknown when its begin found no free slot or its touch has already ended;
    // the callers skip it.
    if (found == g_touchIdReorderMap.end()) {
        return nullptr;
    }
    Touch* touch = g_touches[found->second];
    setTouchInDesign(touch, found->second, x, y);
    return touch;
}

void GLViewProtocol::setTouchInDesign(Touch* touch, int index, float x, float y) const {
    // The reverse of setBoxInPoints: with origin 250 and scale 1.25, pixel 375 becomes 100.
    touch->setTouchInfo(index, (x - m_viewPortRect.origin.x) / m_scaleX, (y - m_viewPortRect.origin.y) / m_scaleY);
}

bool GLViewProtocol::isScissorEnabled() {
    return plat::gl::api().glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

Rect GLViewProtocol::getScissorRect() {
    // The box is read back from GL in pixels and converted to design units, undoing
    // setScissorInPoints except for the fractions lost there.
    GLfloat box[4] = {};
    plat::gl::api().glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - m_viewPortRect.origin.x) / m_scaleX, (box[1] - m_viewPortRect.origin.y) / m_scaleY,
                box[2] / m_scaleX, box[3] / m_scaleY);
}

void GLViewProtocol::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> began;
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        // A finger that is already down is not begun again; a second slot would overwrite its map
        // entry and leave the first touch unreachable.
        if (g_touchIdReorderMap.count(id) != 0) {
            continue;
        }
        const int unusedIndex = takeUnusedIndex();
        // With every slot taken the finger is dropped, and as it never enters the id map, its
        // later moves and end are ignored too.
        if (unusedIndex == -1) {
            continue;
        }
        // The table holds the reference from new until the touch ends or is cancelled.
        Touch* touch = g_touches[unusedIndex] = new Touch();
        setTouchInDesign(touch, unusedIndex, xs[i], ys[i]);
        g_touchIdReorderMap[id] = unusedIndex;
        began.push_back(touch);
    }
    if (!began.empty()) {
        dispatchTouches(touchEvent, EventTouch::EventCode::BEGAN, began);
    }
}

void GLViewProtocol::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> moved;
    for (int i = 0; i < num; ++i) {
        if (Touch* touch = moveTrackedTouch(ids[i], xs[i], ys[i])) {
            moved.push_back(touch);
        }
    }
    if (!moved.empty()) {
        dispatchTouches(touchEvent, EventTouch::EventCode::MOVED, moved);
    }
}

void GLViewProtocol::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(TouchPhase::ENDED, num, ids, xs, ys);
}

void GLViewProtocol::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(TouchPhase::CANCELLED, num, ids, xs, ys);
}

void GLViewProtocol::handleTouchesOfEndOrCancel(TouchPhase phase, int num, intptr_t ids[], float xs[], float ys[]) {
    EventTouch touchEvent;
    std::vector<Touch*> ended;
    for (int i = 0; i < num; ++i) {
        Touch* touch = moveTrackedTouch(ids[i], xs[i], ys[i]);
        if (touch == nullptr) {
            continue;
        }
        ended.push_back(touch);
        // Slot, bit and map entry must go together: a bit left set would lose the slot for good,
        // and a map entry left behind would lead moveTrackedTouch to a null touch.
        g_touches[touch->getID()] = nullptr;
        removeUsedIndexBit(touch->getID());
        g_touchIdReorderMap.erase(ids[i]);
    }
    if (ended.empty()) {
        return;
    }
    dispatchTouches(touchEvent,
                    phase == TouchPhase::ENDED ? EventTouch::EventCode::ENDED : EventTouch::EventCode::CANCELLED,
                    ended);
    // Released only after the dispatch, because the event hands these touches to its listeners.
    for (Touch* touch : ended) {
        touch->release();
    }
}

}  // namespace lumo2d
