#pragma once
// A clipping panel that shows a larger inner container through its own rectangle and lets the
// finger drag it vertically, sideways or both. Children added to the view live in the container,
// which places them by its own layout type. A release carries the drag on as a decelerating
// scroll; with bounce on, the container may be dragged up to a third of the view past its edges
// and springs back in 0.2 s. A press on a widget inside lasts until the finger has moved more than
// 5 points; then the view scrolls instead. The motion runs in the per-frame update, scheduled on
// entering. Main thread only.

#include "engine/base/Vector.h"
#include "engine/ui/Layout.h"

#include <functional>
#include <string>

namespace lumo2d::ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
    };

    using ccScrollViewCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kAutoScrollMaxSpeed = 1000.0f;
    static constexpr float kAutoScrollDeceleration = -1000.0f;
    static constexpr float kMinSlidTimeForInertia = 0.016f;
    static constexpr float kBounceBackDuration = 0.2f;

    static ScrollView* create();

    ~ScrollView() override;

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    std::string getDescription() const override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    // The container's search when it is a column or a row, else the widget's.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // The view is never laid out by a manager; its container is.
    void doLayout() override;
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;

    // The child operations act on the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return m_direction; }
    // Replaces the stored callback.
    virtual void addEventListener(const ccScrollViewCallback& callback);
    // Raised to the view's size; the content's top edge stays where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return m_innerContainer; }
    void setBounceEnabled(bool enabled) { m_bounceEnabled = enabled; }
    bool isBounceEnabled() const { return m_bounceEnabled; }
    bool isInertiaScrollEnabled() const { return m_inertiaScrollEnabled; }

protected:
    ScrollView() = default;

    // Moves the container within the limits (the bounce limits while bounce is on), raising
    // SCROLLING first and an edge event at each limit reached; false when one was reached.
    virtual bool scrollChildren(float offsetX, float offsetY);
    // Starts the inertia of a release, or the bounce back when the container is out of bounds.
    virtual void endRecordSlidAction();
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void moveChildren(float offsetX, float offsetY);
    // Whether the edge moved by the offset stays short of the limit (below it when rising, above it
    // otherwise); if not, the offset that takes the edge to the limit goes to `held` and the event
    // is raised.
    bool holdAtLimit(float edge, float offset, float limit, bool rising, EventType event, float* held);
    void raiseEvent(EventType type);
    void startAttenuatingAutoScroll(const Vec2& direction, float initialSpeed);
    void autoScrollChildren(float dt);
    void stopAutoScrollChildren();
    void checkBounceBoundary();
    bool checkNeedBounce();
    void bounceChildren(float dt);
    void stopBounceChildren();
    bool bounceScrollChildren(float offsetX, float offsetY);

    Layout* m_innerContainer = nullptr;  // a protected child
    Direction m_direction = Direction::VERTICAL;
    Vec2 m_autoScrollDir;
    float m_topBoundary = 0;
    float m_bottomBoundary = 0;
    float m_leftBoundary = 0;
    float m_rightBoundary = 0;
    float m_bounceTopBoundary = 0;
    float m_bounceBottomBoundary = 0;
    float m_bounceLeftBoundary = 0;
    float m_bounceRightBoundary = 0;
    bool m_autoScroll = false;
    float m_autoScrollAddUpTime = 0;
    float m_autoScrollOriginalSpeed = 0;
    float m_autoScrollAcceleration = kAutoScrollDeceleration;
    bool m_isAutoScrollSpeedAttenuated = false;
    bool m_bePressed = false;
    float m_slidTime = 0;
    Vec2 m_moveChildPoint;
    float m_childFocusCancelOffset = 5;
    bool m_leftBounceNeeded = false;
    bool m_topBounceNeeded = false;
    bool m_rightBounceNeeded = false;
    bool m_bottomBounceNeeded = false;
    bool m_bounceEnabled = false;
    bool m_bouncing = false;
    Vec2 m_bounceDir;
    float m_bounceOriginalSpeed = 0;
    bool m_inertiaScrollEnabled = true;
    Vec2 m_touchMovePosition;
    Vec2 m_touchEndPosition;
    ccScrollViewCallback m_eventCallback;
};

}  // namespace lumo2d::ui
