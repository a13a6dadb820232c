// The scroll view: the inner container and its size, drags within the limits, the inertia after a
// release, the bounce back from the edges, presses given up to a drag, and cloning.

#include "engine/ui/ScrollView.h"

#include "engine/2d/Autoreleased.h"
#include "engine/base/Touch.h"
#include "engine/ui/ClassRegistration.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace lumo2d::ui {

namespace {

// The registration is a side effect of initialising this constant; nothing below reads the value,
// so it must not be dropped as unused.
const ObjectFactory::TInfo scrollViewType = registerClass<ScrollView>("ScrollView");

// Unit vectors for the way the container moves, y pointing up. endRecordSlidAction picks one from
// the sign of the slide and passes the speed separately as a positive number.
constexpr Vec2 kScrollViewUp{0.0f, 1.0f};
constexpr Vec2 kScrollViewDown{0.0f, -1.0f};
constexpr Vec2 kScrollViewLeft{-1.0f, 0.0f};
constexpr Vec2 kScrollViewRight{1.0f, 0.0f};

constexpr int kInnerContainerZOrder = 1;
constexpr int kInnerContainerTag = 1;

}  // namespace

ScrollView* ScrollView::create() {
    return autoreleasedIfInit(new (std::nothrow) ScrollView(), [](ScrollView* view) { return view->init(); });
}

ScrollView::~ScrollView() = default;

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    setClippingEnabled(true);
    // Relies on Layout::init having reached initRenderer, the one place that creates the
    // container; the pointer is used here without a test.
    m_innerContainer->setTouchEnabled(false);
    return true;
}

// The container goes in as a protected child because addChild is redirected to the container
// itself: a plain addChild here would try to add the container to itself. It also keeps the
// container out of getChildren and beyond the reach of removeAllChildren.
void ScrollView::initRenderer() {
    Layout::initRenderer();
    m_innerContainer = Layout::create();
    addProtectedChild(m_innerContainer, kInnerContainerZOrder, kInnerContainerTag);
}

std::string ScrollView::getDescription() const {
    return "ScrollView";
}

// The scheduled update drives everything that depends on time: inertia, the bounce back, and the
// press duration from which the release speed is worked out.
void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // The size can be set before initRenderer has made the container; there is nothing to fit or
    // place yet.
    if (m_innerContainer == nullptr) {
        return;
    }
    const Size size = getContentSize();
    m_topBoundary = size.height;
    m_rightBoundary = size.width;
    // With bouncing on, a container edge may be pulled inward by a third of the view. For a view
    // of 300 by 150, px is 100 and py is 50, so the left edge may reach x = 100, the right edge x
    // = 200, the bottom edge y = 50 and the top edge y = 100.
    const float px = size.width / 3.0f;
    const float py = size.height / 3.0f;
    m_bounceTopBoundary = size.height - py;
    m_bounceBottomBoundary = py;
    m_bounceLeftBoundary = px;
    m_bounceRightBoundary = size.width - px;
    const Size inner = m_innerContainer->getContentSize();
    // The container is kept at least as large as the view on both axes. The limit tests depend on
    // this: with a smaller container, opposite edges could both be out of place at once.
    const Size fitted(std::max(inner.width, size.width), std::max(inner.height, size.height));
    m_innerContainer->setContentSize(fitted);
    // Lines up the top edges, so content starts at its top: a view 150 high with a container 400
    // high gives y = -250. Any scroll offset reached before the resize is lost.
    m_innerContainer->setPosition(Vec2(0.0f, size.height - fitted.height));
}

// Only clears the flag. The children live in the container, which has its own layout type, so the
// panel has nothing of its own to arrange.
void ScrollView::doLayout() {
    m_doLayoutDirty = false;
}

void ScrollView::setLayoutType(Type type) {
    // Kept here as well, so that a clone's copy of the panel hands the container's type on.
    m_layoutType = type;
    m_innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const {
    return m_innerContainer->getLayoutType();
}

// This and the child methods that follow act on the container, so callers see its children as
// those of the scroll view. A null child is not read here, only passed on with default order and
// tag.
void ScrollView::addChild(Node* child) {
    addChild(child, child != nullptr ? child->getLocalZOrder() : 0, child != nullptr ? child->getTag() : -1);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    m_innerContainer->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    m_innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    m_innerContainer->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    m_innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    m_innerContainer->removeAllChildrenWithCleanup(cleanup);
}

Node* ScrollView::getChildByTag(int tag) const {
    return m_innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return m_innerContainer->getChildByName(name);
}

Vector<Node*>& ScrollView::getChildren() {
    return m_innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const {
    // The cast selects the const overload. In a const method the pointer is const but the Layout
    // it points to is not, so a plain call would choose the non-const getChildren.
    return static_cast<const Layout*>(m_innerContainer)->getChildren();
}

ssize_t ScrollView::getChildrenCount() const {
    return m_innerContainer->getChildrenCount();
}

// Does not move the container; the new direction counts from the next scroll or size change. An
// inertia run or bounce already under way keeps its stored direction vector.
void ScrollView::setDirection(Direction direction) {
    m_direction = direction;
}

void ScrollView::addEventListener(const ccScrollViewCallback& callback) {
    m_eventCallback = callback;
}

const Size& ScrollView::getInnerContainerSize() const {
    return m_innerContainer->getContentSize();
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size view = getContentSize();
    // A request smaller than the view is raised to the view's size, axis by axis: 100 by 500 in a
    // view of 300 by 200 becomes 300 by 500.
    const Size fitted(std::max(size.width, view.width), std::max(size.height, view.height));
    // Taken as a copy, not a reference, because the next call changes the container's size and the
    // shifts below need the old one.
    const Size old = m_innerContainer->getContentSize();
    m_innerContainer->setContentSize(fitted);

    // The top edge stays, and the right edge too while it is at or inside the view's.
    const bool rightInside = m_innerContainer->getRightBoundary() <= view.width;
    switch (m_direction) {
        case Direction::VERTICAL:
            // Growing the container pushes its top edge up, and this shift takes it down again.
            // With anchor 0, a view 100 high and y = -200, growing from 300 to 400 puts the top
            // edge at 200; the offset of -100 gives y = -300 and the top edge back at 100. Going
            // through scrollChildren means the listener gets scroll events for a size change too.
            scrollChildren(0.0f, old.height - fitted.height);
            break;
        case Direction::HORIZONTAL:
            // The test sees the new width at the old position. With anchor 0, a view 200 wide and
            // x = -200, shrinking from 500 to 300 leaves the right edge at 100, so the container
            // moves by +200 to x = 0. Growing to 600 instead puts the right edge at 400, and the
            // container stays where it is.
            if (rightInside) {
                scrollChildren(old.width - fitted.width, 0.0f);
            }
            break;
        case Direction::BOTH:
            scrollChildren(rightInside ? old.width - fitted.width : 0.0f, old.height - fitted.height);
            break;
        case Direction::NONE:
            break;
    }

    // Back inside the view, each step from the position the one before left.
    const Vec2 anchor = m_innerContainer->getAnchorPoint();
    // Needed because scrollChildren may stop in the bounce zone, or not move the container at all.
    // With anchor 0, bouncing on, a view 100 high and y = -100, shrinking the height from 400 to
    // 150 asks for +250, is held at y = 33.3, and the bottom-edge step below then brings it to 0.
    if (m_innerContainer->getLeftBoundary() > 0.0f) {
        m_innerContainer->setPosition(Vec2(anchor.x * fitted.width, m_innerContainer->getPosition().y));
    }
    // Cannot undo the step above, as the container is at least as wide as the view: with anchor 0,
    // a view of 100 and a width of 250 give x = -150, which leaves the left edge at or beyond the
    // view's.
    if (m_innerContainer->getRightBoundary() < view.width) {
        m_innerContainer->setPosition(
            Vec2(view.width - (1.0f - anchor.x) * fitted.width, m_innerContainer->getPosition().y));
    }
    if (m_innerContainer->getPosition().y > 0.0f) {
        m_innerContainer->setPosition(Vec2(m_innerContainer->getPosition().x, anchor.y * fitted.height));
    }
    if (m_innerContainer->getTopBoundary() < view.height) {
        m_innerContainer->setPosition(
            Vec2(m_innerContainer->getPosition().x, view.height - (1.0f - anchor.y) * fitted.height));
    }
}

void ScrollView::raiseEvent(EventType type) {
    if (m_eventCallback) {
        m_eventCallback(this, type);
    }
}

void ScrollView::moveChildren(float offsetX, float offsetY) {
    const Vec2 position = m_innerContainer->getPosition();
    m_moveChildPoint = Vec2(position.x + offsetX, position.y + offsetY);
    m_innerContainer->setPosition(m_moveChildPoint);
}

// Tests whether an edge moved by the offset reaches the limit; `rising` means that it approaches
// from below. If so, it stores the shorter offset that lands exactly on the limit, raises the
// event and returns false. An edge at 20 moved by 15 toward a limit of 30 gets 10. Reaching the
// limit exactly counts as held, even with a zero offset. Otherwise `held` is left untouched, so
// callers must preset it to the full offset.
bool ScrollView::holdAtLimit(float edge, float offset, float limit, bool rising, EventType event, float* held) {
    if (rising ? edge + offset >= limit : edge + offset <= limit) {
        *held = limit - edge;
        raiseEvent(event);
        return false;
    }
    return true;
}

// Moves the container by the offset, cut short at the limits for the current direction. Returns
// false once an edge is held, which autoScrollChildren takes as the signal to end the inertia.
bool ScrollView::scrollChildren(float offsetX, float offsetY) {
    // Raised before the move, so a listener that reads the container's position gets the old one.
    // The edges are read afterwards and so include anything the listener changed.
    raiseEvent(EventType::SCROLLING);
    const float bottomLimit = m_bounceEnabled ? m_bounceBottomBoundary : m_bottomBoundary;
    const float topLimit = m_bounceEnabled ? m_bounceTopBoundary : m_topBoundary;
    const float leftLimit = m_bounceEnabled ? m_bounceLeftBoundary : m_leftBoundary;
    const float rightLimit = m_bounceEnabled ? m_bounceRightBoundary : m_rightBoundary;
    const float bottom = m_innerContainer->getBottomBoundary();
    const float top = m_innerContainer->getTopBoundary();
    const float left = m_innerContainer->getLeftBoundary();
    const float right = m_innerContainer->getRightBoundary();
    float dx = offsetX;
    float dy = offsetY;
    bool free = true;
    switch (m_direction) {
        case Direction::NONE:
            return true;
        case Direction::VERTICAL:
            // Both edges are tested with the offset asked for.
            free = holdAtLimit(bottom, offsetY, bottomLimit, true, EventType::SCROLL_TO_BOTTOM, &dy);
            // The call stands before `&& free` on purpose: the other way round, an edge already
            // held would short-circuit this test, and its event and its shortened offset would be
            // lost. The same order is kept wherever two results are joined.
            free = holdAtLimit(top, offsetY, topLimit, false, EventType::SCROLL_TO_TOP, &dy) && free;
            moveChildren(0.0f, dy);
            return free;
        case Direction::HORIZONTAL:
            free = holdAtLimit(right, offsetX, rightLimit, false, EventType::SCROLL_TO_RIGHT, &dx);
            free = holdAtLimit(left, offsetX, leftLimit, true, EventType::SCROLL_TO_LEFT, &dx) && free;
            moveChildren(dx, 0.0f);
            return free;
        case Direction::BOTH:
            // Only the edges moving toward a limit.
            if (offsetX > 0.0f) {
                free = holdAtLimit(left, offsetX, leftLimit, true, EventType::SCROLL_TO_LEFT, &dx);
            } else if (offsetX < 0.0f) {
                free = holdAtLimit(right, offsetX, rightLimit, false, EventType::SCROLL_TO_RIGHT, &dx);
            }
            if (offsetY > 0.0f) {
                free = holdAtLimit(bottom, offsetY, bottomLimit, true, EventType::SCROLL_TO_BOTTOM, &dy) && free;
            } else if (offsetY < 0.0f) {
                free = holdAtLimit(top, offsetY, topLimit, false, EventType::SCROLL_TO_TOP, &dy) && free;
            }
            moveChildren(dx, dy);
            return free;
    }
    return free;
}

// Inertia runs before the bounce, so when autoScrollChildren ends past an edge and starts a
// bounce, the first bounce step falls in the same frame.
void ScrollView::update(float dt) {
    if (m_autoScroll) {
        autoScrollChildren(dt);
    }
    if (m_bouncing) {
        bounceChildren(dt);
    }
    if (m_bePressed) {
        m_slidTime += dt;
    }
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& direction, float initialSpeed) {
    m_autoScrollAddUpTime = 0;
    m_autoScrollDir = direction;
    m_isAutoScrollSpeedAttenuated = true;
    m_autoScrollOriginalSpeed = initialSpeed;
    m_autoScroll = true;
    m_autoScrollAcceleration = kAutoScrollDeceleration;
}

// Advances the inertia by one frame. It ends when the speed runs out or scrollChildren reports a
// held edge, and then checks for a bounce, since the container may have come to rest in the bounce
// zone.
void ScrollView::autoScrollChildren(float dt) {
    const float t0 = m_autoScrollAddUpTime;
    m_autoScrollAddUpTime += dt;
    bool going = true;
    if (m_isAutoScrollSpeedAttenuated) {
        // The speed at the end of this frame decides whether to go on; a frame in which it would
        // reach zero moves nothing. As an illustration, a start of 1000 with an acceleration of
        // -1000 and frames of 0.1 s gives steps of 95, then 85.
        const float speed = m_autoScrollOriginalSpeed + m_autoScrollAcceleration * (t0 + dt);
        if (speed <= 0.0f) {
            going = false;
        } else {
            // What uniformly decelerated motion covers over this step.
            const float distance =
                (m_autoScrollOriginalSpeed + m_autoScrollAcceleration * (2.0f * t0 + dt) * 0.5f) * dt;
            going = scrollChildren(distance * m_autoScrollDir.x, distance * m_autoScrollDir.y);
        }
    } else {
        going = scrollChildren(m_autoScrollDir.x * dt * m_autoScrollOriginalSpeed,
                               m_autoScrollDir.y * dt * m_autoScrollOriginalSpeed);
    }
    if (!going) {
        stopAutoScrollChildren();
        checkNeedBounce();
    }
}

void ScrollView::stopAutoScrollChildren() {
    m_autoScroll = false;
    m_autoScrollAddUpTime = 0;
    m_autoScrollOriginalSpeed = 0;
}

// Flags each edge that has come inside the view and tells the listener. The comparisons are
// strict, so a container lying exactly on the boundary needs no bounce.
void ScrollView::checkBounceBoundary() {
    m_bottomBounceNeeded = m_innerContainer->getBottomBoundary() > m_bottomBoundary;
    if (m_bottomBounceNeeded) {
        raiseEvent(EventType::SCROLL_TO_BOTTOM);
    }
    m_topBounceNeeded = m_innerContainer->getTopBoundary() < m_topBoundary;
    if (m_topBounceNeeded) {
        raiseEvent(EventType::SCROLL_TO_TOP);
    }
    m_rightBounceNeeded = m_innerContainer->getRightBoundary() < m_rightBoundary;
    if (m_rightBounceNeeded) {
        raiseEvent(EventType::SCROLL_TO_RIGHT);
    }
    m_leftBounceNeeded = m_innerContainer->getLeftBoundary() > m_leftBoundary;
    if (m_leftBounceNeeded) {
        raiseEvent(EventType::SCROLL_TO_LEFT);
    }
}

// Starts a bounce if an edge is out of place and returns whether it did; endRecordSlidAction uses
// the result to skip inertia. With bouncing off it returns before touching the flags or raising
// events.
bool ScrollView::checkNeedBounce() {
    if (!m_bounceEnabled) {
        return false;
    }
    checkBounceBoundary();
    const Size size = getContentSize();
    const float left = m_innerContainer->getLeftBoundary();
    const float right = m_innerContainer->getRightBoundary();
    const float top = m_innerContainer->getTopBoundary();
    const float bottom = m_innerContainer->getBottomBoundary();
    // From the container's corner or edge to where it belongs.
    Vec2 v;
    // Corners must be tested before single edges. A corner sets two flags, and a single-edge
    // branch reached first would bring back one axis and leave the other displaced.
    if (m_topBounceNeeded && m_leftBounceNeeded) {
        v = Vec2(0.0f - left, size.height - top);
    } else if (m_topBounceNeeded && m_rightBounceNeeded) {
        v = Vec2(size.width - right, size.height - top);
    } else if (m_bottomBounceNeeded && m_leftBounceNeeded) {
        v = Vec2(0.0f - left, 0.0f - bottom);
    } else if (m_bottomBounceNeeded && m_rightBounceNeeded) {
        v = Vec2(size.width - right, 0.0f - bottom);
    } else if (m_topBounceNeeded) {
        v = Vec2(0.0f, size.height - top);
    } else if (m_bottomBounceNeeded) {
        v = Vec2(0.0f, 0.0f - bottom);
    } else if (m_leftBounceNeeded) {
        v = Vec2(0.0f - left, 0.0f);
    } else if (m_rightBounceNeeded) {
        v = Vec2(size.width - right, 0.0f);
    } else {
        return false;
    }
    // Splits the gap into direction and constant speed, so that the whole way takes
    // kBounceBackDuration whatever its length. With the left edge at 30 and the top edge 40 below
    // the view's top, v is (-30, 40), the direction (-0.6, 0.8) and the speed 50 /
    // kBounceBackDuration.
    m_bounceDir = v.getNormalized();
    m_bounceOriginalSpeed = v.length() / kBounceBackDuration;
    m_bouncing = true;
    return true;
}

void ScrollView::bounceChildren(float dt) {
    const float speed = m_bounceOriginalSpeed;
    if (speed <= 0.0f || !bounceScrollChildren(m_bounceDir.x * dt * speed, m_bounceDir.y * dt * speed)) {
        stopBounceChildren();
    }
}

void ScrollView::stopBounceChildren() {
    m_bouncing = false;
    m_bounceOriginalSpeed = 0;
    m_leftBounceNeeded = false;
    m_rightBounceNeeded = false;
    m_topBounceNeeded = false;
    m_bottomBounceNeeded = false;
}

bool ScrollView::bounceScrollChildren(float offsetX, float offsetY) {
    // A zero step, as from a frame with dt = 0, counts as still moving; returning false would make
    // bounceChildren end the bounce early.
    if (offsetX == 0.0f && offsetY == 0.0f) {
        return true;
    }
    float dx = offsetX;
    float dy = offsetY;
    bool free = true;
    // Back to the plain boundaries, from the far side.
    if (offsetX > 0.0f) {
        // A container moving right closes a gap on its right side, so the right edge is the one
        // stopped, at the view's plain boundary. The last step is shortened to land there exactly:
        // with the right edge at 290, a boundary of 300 and an offset of 15, it moves by 10.
        free = holdAtLimit(m_innerContainer->getRightBoundary(), offsetX, m_rightBoundary, true,
                           EventType::BOUNCE_RIGHT, &dx);
    } else if (offsetX < 0.0f) {
        free = holdAtLimit(m_innerContainer->getLeftBoundary(), offsetX, m_leftBoundary, false, EventType::BOUNCE_LEFT,
                           &dx);
    }
    if (offsetY > 0.0f) {
        free =
            holdAtLimit(m_innerContainer->getTopBoundary(), offsetY, m_topBoundary, true, EventType::BOUNCE_TOP, &dy) &&
            free;
    } else if (offsetY < 0.0f) {
        free = holdAtLimit(m_innerContainer->getBottomBoundary(), offsetY, m_bottomBoundary, false,
                           EventType::BOUNCE_BOTTOM, &dy) &&
               free;
    }
    moveChildren(dx, dy);
    return free;
}

void ScrollView::endRecordSlidAction() {
    // Bouncing back takes priority: a release with an edge out of place starts no inertia. The
    // check comes first in the condition so that the bounce also starts when inertia is disabled.
    if (checkNeedBounce() || !m_inertiaScrollEnabled) {
        return;
    }
    // A very short press gives no inertia, which also keeps tiny times out of the division below.
    if (m_slidTime <= kMinSlidTimeForInertia) {
        return;
    }
    double distance = 0;
    Vec2 direction;
    switch (m_direction) {
        case Direction::BOTH: {
            const Vec2 v(m_touchEndPosition.x - m_touchBeganPosition.x, m_touchEndPosition.y - m_touchBeganPosition.y);
            distance = v.length();
            direction = v.getNormalized();
            break;
        }
        case Direction::VERTICAL:
            distance = m_touchEndPosition.y - m_touchBeganPosition.y;
            direction = distance < 0 ? kScrollViewDown : kScrollViewUp;
            break;
        case Direction::HORIZONTAL:
            distance = m_touchEndPosition.x - m_touchBeganPosition.x;
            direction = distance < 0 ? kScrollViewLeft : kScrollViewRight;
            break;
        case Direction::NONE:
            break;
    }
    // Average speed over the whole press, from the straight distance between its start and end, so
    // resting the finger before release lowers it. A vertical slide of -150 in 0.5 s gives
    // kScrollViewDown at 300 per second, unless the cap is lower. For NONE the speed is 0, and the
    // run ends without moving the container.
    const double speed = std::min(std::fabs(distance) / m_slidTime, static_cast<double>(kAutoScrollMaxSpeed));
    startAttenuatingAutoScroll(direction, static_cast<float>(speed));
    m_slidTime = 0;
}

// A new press freezes the container where it is, even halfway through a bounce; the release then
// calls checkNeedBounce, which starts the rest of the way back. The slide time restarts at 0 and
// grows in update while m_bePressed is set.
void ScrollView::handlePressLogic(Touch*) {
    stopAutoScrollChildren();
    stopBounceChildren();
    m_slidTime = 0;
    m_bePressed = true;
}

void ScrollView::handleMoveLogic(Touch* touch) {
    const Vec2 location = touch->getLocation();
    const Vec2 previous = touch->getPreviousLocation();
    // Uses the step since the last touch position, not since the start of the press, so the
    // container keeps pace with the finger and distance cut off at a limit is not made up later.
    const Vec2 delta(location.x - previous.x, location.y - previous.y);
    switch (m_direction) {
        case Direction::VERTICAL:
            scrollChildren(0.0f, delta.y);
            break;
        case Direction::HORIZONTAL:
            scrollChildren(delta.x, 0.0f);
            break;
        case Direction::BOTH:
            scrollChildren(delta.x, delta.y);
            break;
        case Direction::NONE:
            break;
    }
}

void ScrollView::handleReleaseLogic(Touch*) {
    endRecordSlidAction();
    m_bePressed = false;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    // Layout's handler has to run first, as m_hit is read after it. The press is handled only on a
    // hit, while the returned claim stays whatever Layout decided.
    if (m_hit) {
        handlePressLogic(touch);
    }
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    m_touchMovePosition = touch->getLocation();
    Layout::onTouchMoved(touch, event);
    handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    // Must be stored before handleReleaseLogic, which measures the slide from this position. A
    // cancelled touch is treated the same way, so it too can end in inertia or a bounce.
    m_touchEndPosition = touch->getLocation();
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    m_touchEndPosition = touch->getLocation();
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
}

// Handles a touch that belongs to another widget, `sender`, so that a drag begun on it can still
// scroll the view. It stores the start and end positions itself, because the inertia is worked out
// from them.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    const Vec2 location = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            m_touchBeganPosition = location;
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED: {
            const Vec2 began = sender->getTouchBeganPosition();
            const float moved = Vec2(location.x - began.x, location.y - began.y).length();
            // Up to this distance the touch remains a press on the sender; beyond it the sender
            // loses its highlight and the view scrolls. The distance already covered is not caught
            // up: with an offset of 5 and the finger going from 0 to 4 to 7, the container moves
            // only by the last 3.
            if (moved > m_childFocusCancelOffset) {
                sender->setHighlighted(false);
                m_touchMovePosition = location;
                handleMoveLogic(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            m_touchEndPosition = location;
            handleReleaseLogic(touch);
            break;
    }
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    // In a linear layout the container holds the ordered children and so does the search. For
    // other types Widget's version is called directly, passing over Layout's.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return m_innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

Widget* ScrollView::createCloneInstance() {
    return ScrollView::create();
}

void ScrollView::copySpecialProperties(Widget* widget) {
    // A model that is not a scroll view copies nothing, not even the properties Layout would
    // handle.
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (model == nullptr) {
        return;
    }
    Layout::copySpecialProperties(model);
    // Runs while the clone still has its own direction and bounce setting, since both are copied
    // afterwards. The model's scroll position is not among the values copied here.
    setInnerContainerSize(model->getInnerContainerSize());
    setDirection(model->m_direction);
    m_bounceEnabled = model->m_bounceEnabled;
    m_inertiaScrollEnabled = model->m_inertiaScrollEnabled;
    // Clone and model end up with equal callbacks; raiseEvent passes `this`, so the listener can
    // tell which of the two is scrolling.
    m_eventCallback = model->m_eventCallback;
}

void ScrollView::copyClonedWidgetChildren(Widget* model) {
    Widget::copyClonedWidgetChildren(model);
}

}  // namespace lumo2d::ui
