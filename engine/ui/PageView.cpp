// The page view: placing the pages, the strip that follows the finger, the slide after release,
// and cloning with its pages.

#include "engine/ui/PageView.h"

#include "engine/2d/Autoreleased.h"
#include "engine/base/Touch.h"
#include "engine/ui/ClassRegistration.h"

#include <cmath>
#include <new>

namespace lumo2d::ui {

namespace {

// Registration is a side effect of initialising this constant at start-up; nothing else in the
// file reads it, yet removing it would leave the class unregistered.
const ObjectFactory::TInfo pageViewType = registerClass<PageView>("PageView");

}  // namespace

PageView* PageView::create() {
    return autoreleasedIfInit(new (std::nothrow) PageView(), [](PageView* view) { return view->init(); });
}

PageView::PageView() {
    setTouchEnabled(true);
}

bool PageView::init() {
    if (!Layout::init()) {
        return false;
    }
    // The neighbouring pages lie outside the view's rectangle, so without clipping they would be
    // drawn beside the current one.
    setClippingEnabled(true);
    return true;
}

std::string PageView::getDescription() const {
    return "PageView";
}

void PageView::onEnter() {
    Layout::onEnter();
    // Slides advance in update(), so the view has to be scheduled for per-frame calls.
    scheduleUpdate();
}

void PageView::addPage(Layout* page) {
    if (page == nullptr) {
        return;
    }
    // A page held twice in m_pages would be shifted twice by each movePages() call and would take
    // up two places in the strip.
    for (Layout* existing : m_pages) {
        if (existing == page) {
            return;
        }
    }
    addChild(page);
    m_pages.pushBack(page);
    // The new page gets its place and size, and becomes the right boundary child, in the next
    // doLayout().
    m_doLayoutDirty = true;
}

void PageView::doLayout() {
    if (!m_doLayoutDirty) {
        return;
    }
    const auto count = static_cast<int64_t>(m_pages.size());
    if (count == 0) {
        m_curPageIdx = 0;
    } else {
        if (m_curPageIdx >= count) {
            m_curPageIdx = count - 1;
        }
        const float width = getContentSize().width;
        for (int64_t i = 0; i < count; ++i) {
            Layout* page = m_pages[static_cast<size_t>(i)];
            // With a width of 400 and page 1 current, pages 0, 1 and 2 go to x = -400, 0 and 400.
            // Any offset left by a drag is dropped here.
            page->setPosition(Vec2(static_cast<float>(i - m_curPageIdx) * width, 0.0f));
        }
    }
    for (Layout* page : m_pages) {
        page->setContentSize(getContentSize());
    }
    // scrollPages() measures against these two, so they must be renewed whenever the list of pages
    // changes; with no pages they become null and scrolling stops.
    m_leftBoundaryChild = count > 0 ? m_pages[0] : nullptr;
    m_rightBoundaryChild = count > 0 ? m_pages[static_cast<size_t>(count - 1)] : nullptr;
    m_doLayoutDirty = false;
}

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    // The left boundary stays 0, so the right one equals the width. The pages still have the old
    // size and spacing, hence the new layout.
    m_rightBoundary = getContentSize().width;
    m_doLayoutDirty = true;
}

void PageView::movePages(float offset) {
    for (Layout* page : m_pages) {
        page->setPosition(Vec2(page->getPosition().x + offset, page->getPosition().y));
    }
}

// Holds one end of the strip, chosen by the finger's last direction and not by the sign of the
// offset. If the first page's left edge is at -30 and the finger moves right by 50, the strip
// would pass the boundary at 0, so it moves by 30 and the answer is false.
bool PageView::scrollPages(float offset) {
    if (m_pages.empty() || m_leftBoundaryChild == nullptr || m_rightBoundaryChild == nullptr) {
        return false;
    }
    if (m_touchMoveDirection == TouchDirection::RIGHT) {
        const float left = m_leftBoundaryChild->getLeftBoundary();
        if (left + offset >= m_leftBoundary) {
            movePages(m_leftBoundary - left);
            return false;
        }
    } else {
        const float right = m_rightBoundaryChild->getRightBoundary();
        if (right + offset <= m_rightBoundary) {
            movePages(m_rightBoundary - right);
            return false;
        }
    }
    movePages(offset);
    return true;
}

void PageView::scrollToPage(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(m_pages.size())) {
        return;
    }
    // The index changes when the slide starts, so getCurPageIndex() already names the target page
    // while the strip is still moving.
    m_curPageIdx = index;
    const float x = m_pages[static_cast<size_t>(index)]->getPosition().x;
    m_autoScrollDistance = -x;
    // The speed follows from the distance, so long and short slides take the same time: a page at
    // x = 150 gets a distance of -150 and a speed of 750 points per second. A page already at 0
    // gets speed 0 and arrives in the next update, which also reports TURNING.
    m_autoScrollSpeed = std::fabs(m_autoScrollDistance) / kAutoScrollDuration;
    m_autoScrollDirection = x < 0 ? AutoScrollDirection::RIGHT : AutoScrollDirection::LEFT;
    m_isAutoScrolling = true;
}

void PageView::update(float dt) {
    if (!m_isAutoScrolling) {
        return;
    }
    const float step = m_autoScrollSpeed * dt;
    bool arrived = false;
    if (m_autoScrollDirection == AutoScrollDirection::LEFT) {
        // When this frame's step would reach or pass the target, only the remaining distance is
        // travelled, so the page lands on the edge whatever the frame time.
        if (m_autoScrollDistance + step >= 0) {
            scrollPages(m_autoScrollDistance);
            arrived = true;
        } else {
            m_autoScrollDistance += step;
            scrollPages(-step);
        }
    } else {
        if (m_autoScrollDistance - step <= 0) {
            scrollPages(m_autoScrollDistance);
            arrived = true;
        } else {
            m_autoScrollDistance -= step;
            scrollPages(step);
        }
    }
    if (arrived) {
        // The slide is closed before the callback runs, so a listener sees isAutoScrolling() as
        // false, and a slide it starts is not cancelled afterwards.
        m_autoScrollDistance = 0;
        m_isAutoScrolling = false;
        if (m_eventCallback) {
            m_eventCallback(this, EventType::TURNING);
        }
    }
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    return Widget::onTouchBegan(touch, event);
}

void PageView::onTouchMoved(Touch* touch, Event*) {
    handleMoveLogic(touch);
    // The strip moves first, then an enclosing widget is told, so a container around this view can
    // react to the same drag.
    if (Widget* parent = getWidgetParent()) {
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    }
    moveEvent();
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    // A cancelled touch settles the strip just as a release does; otherwise it could stay between
    // two pages.
    handleReleaseLogic(touch);
}

void PageView::handleMoveLogic(Touch* touch) {
    // The offset covers the last event alone, not the whole drag. A purely vertical move gives 0
    // and keeps the earlier direction.
    const float offset = touch->getLocation().x - touch->getPreviousLocation().x;
    if (offset < 0) {
        m_touchMoveDirection = TouchDirection::LEFT;
    } else if (offset > 0) {
        m_touchMoveDirection = TouchDirection::RIGHT;
    }
    scrollPages(offset);
}

void PageView::handleReleaseLogic(Touch*) {
    if (m_curPageIdx < 0 || m_curPageIdx >= static_cast<int64_t>(m_pages.size())) {
        return;
    }
    const float x = m_pages[static_cast<size_t>(m_curPageIdx)]->getPosition().x;
    const float width = getContentSize().width;
    // With a width of 400, a current page at x = -200 or further left turns to the next page, x =
    // 200 or more turns to the previous one, and anything between slides back.
    if (x <= -0.5f * width) {
        if (m_curPageIdx + 1 < static_cast<int64_t>(m_pages.size())) {
            scrollToPage(m_curPageIdx + 1);
        } else {
            // There is no page to turn to, so the strip jumps back by the page's offset at once,
            // without a slide or a TURNING event.
            scrollPages(-x);
        }
    } else if (x >= 0.5f * width) {
        if (m_curPageIdx == 0) {
            scrollPages(-x);
        } else {
            scrollToPage(m_curPageIdx - 1);
        }
    } else {
        scrollToPage(m_curPageIdx);
    }
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    switch (event) {
        case TouchEventType::MOVED:
            // Only the sideways distance from where the press began counts.
            if (std::fabs(sender->getTouchBeganPosition().x - touch->getLocation().x) > m_childFocusCancelOffset) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            // The release came to the widget inside the page, so the strip has to be settled from
            // here.
            handleReleaseLogic(touch);
            break;
        case TouchEventType::BEGAN:
            break;
    }
}

Widget* PageView::createCloneInstance() {
    return PageView::create();
}

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr) {
        return;
    }
    Layout::copySpecialProperties(model);
    // The callback is shared with the clone, but the current page index is not copied, so a clone
    // starts at page 0.
    m_eventCallback = model->m_eventCallback;
}

void PageView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr) {
        return;
    }
    const Vector<Layout*> pages = model->m_pages;  // a retained copy
    for (Layout* page : pages) {
        // Going through addPage() puts each clone into m_pages as well as among the children. A
        // clone that is not a Layout becomes null in the cast and is ignored.
        addPage(dynamic_cast<Layout*>(page->clone()));
    }
}

}  // namespace lumo2d::ui
