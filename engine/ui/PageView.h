#pragma once
// A clipping panel that shows one page of a horizontal strip of pages, each a panel of the view's
// size. The strip follows the finger, held so that the first page never leaves the left edge and
// the last never leaves the right edge; on release it turns to the neighbouring page when the
// current one has moved half the view's width, else slides back, in 0.2 s of per-frame updates,
// and then reports TURNING. A press on a widget inside a page lasts until the finger has moved more
// than 5 points sideways; then the strip takes over. Main thread only.

#include "engine/base/Vector.h"
#include "engine/ui/Layout.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumo2d::ui {

class PageView : public Layout {
public:
    enum class EventType { TURNING = 0 };
    enum class TouchDirection { LEFT = 0, RIGHT = 1 };
    enum class AutoScrollDirection { LEFT = 0, RIGHT = 1 };

    using PageViewCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kAutoScrollDuration = 0.2f;

    static PageView* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    // Places page i at ((i - current) x width, 0) with the view's size.
    void doLayout() override;
    void setLayoutType(Type) override {}
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    std::string getDescription() const override;

    // Null and pages already present are ignored.
    void addPage(Layout* page);
    const Vector<Layout*>& getPages() const { return m_pages; }
    int64_t getCurPageIndex() const { return m_curPageIdx; }
    bool isAutoScrolling() const { return m_isAutoScrolling; }
    // Called with TURNING at the end of every slide, a slide back included.
    void addEventListener(const PageViewCallback& callback) { m_eventCallback = callback; }

protected:
    PageView();

    // Moves the strip, held at the side the finger last moved toward; false when it was held.
    virtual bool scrollPages(float offset);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void movePages(float offset);
    // Starts a slide that brings the page at the index to the view's left edge.
    void scrollToPage(int64_t index);

    bool m_isAutoScrolling = false;
    float m_autoScrollDistance = 0;  // still to travel, negative leftward
    float m_autoScrollSpeed = 0;     // points per second
    AutoScrollDirection m_autoScrollDirection = AutoScrollDirection::LEFT;
    int64_t m_curPageIdx = 0;
    Vector<Layout*> m_pages;
    TouchDirection m_touchMoveDirection = TouchDirection::LEFT;
    Widget* m_leftBoundaryChild = nullptr;   // the first page
    Widget* m_rightBoundaryChild = nullptr;  // the last page
    float m_leftBoundary = 0;
    float m_rightBoundary = 0;
    float m_childFocusCancelOffset = 5;
    PageViewCallback m_eventCallback;
};

}  // namespace lumo2d::ui
