/*
 * Finds the item under a lifted finger and reports its index through the callback from setItems. A
 * tap leaves m_selected alone; the callback's owner decides and sets it.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Create.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

std::shared_ptr<TabBar> TabBar::create(const Rect& frame) {
    return ui::create<TabBar>(frame);
}

void TabBar::setItems(std::vector<std::string> titles, long selected, std::function<void(long)> onSelect) {
    m_titles = std::move(titles);
    m_selected = selected;
    m_onSelect = std::move(onSelect);
    setNeedsDisplay();
}

Rect TabBar::rectForItemAtIndex(long index) const {
    long count = static_cast<long>(m_titles.size());
    if (index < 0 || index >= count) {
        return {};
    }
    Rect b = bounds();
    double width = b.width() / static_cast<double>(count);
    // Five items in a bar 320 wide get 64 each, so item 2 starts at 128.
    return Rect(b.x() + width * static_cast<double>(index), b.y(), width, b.height());
}

void TabBar::touchesEnded(const Touches& touches, const Event&) {
    Point p = touches.front()->locationInView(this);
    for (long i = 0; i < static_cast<long>(m_titles.size()); ++i) {
        if (rectForItemAtIndex(i).contains(p)) {
            // Calls a copy, since the callback may lead to setItems, which replaces m_onSelect
            // while it runs.
            if (auto onSelect = m_onSelect) {
                onSelect(i);
            }
            return;
        }
    }
}

}  // namespace plat::ui
