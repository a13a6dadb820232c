/*
 * Holds a current page within the page count and moves it one step per tap: forward from the
 * middle of the bounds rightwards, back from the left half.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/Create.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<PageControl> PageControl::create(const Rect& frame) {
    return ui::create<PageControl>(frame);
}

void PageControl::setNumberOfPages(long pages) {
    m_pages = std::max(0L, pages);
    setCurrentPage(m_current);
}

void PageControl::setCurrentPage(long page) {
    // With no pages the upper bound stays 0, so clamp never gets reversed limits.
    m_current = std::clamp(page, 0L, std::max(0L, m_pages - 1));
    setNeedsDisplay();
}

void PageControl::endTracking(const Point& point) {
    if (!pointInside(point)) {
        return;
    }
    long before = m_current;
    setCurrentPage(m_current + (point.x >= bounds().midX() ? 1 : -1));
    if (m_current != before) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

}  // namespace plat::ui
