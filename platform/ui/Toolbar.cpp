/*
 * Lays out bar items from the left and turns a finished touch into a tap on the item under it.
 * Item rectangles are not stored: rectForItem works them out from m_items and the bounds on each
 * call. touchesEnded then tests the touch against them in order.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/BarItemGlyphs.h"
#include "platform/ui/Create.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<Toolbar> Toolbar::create(const Rect& frame) {
    return ui::create<Toolbar>(frame);
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    m_items = std::move(items);
    for (const auto& item : m_items) {
        item->setChangeHandler(barItemChangeHandler(weak_from_this()));
    }
    setNeedsDisplay();
}

Rect Toolbar::rectForItem(const std::shared_ptr<BarButtonItem>& item) const {
    auto width = [](const BarButtonItem& i) {
        if (i.systemItem() == BarButtonSystemItem::FlexibleSpace) {
            return 0.0;
        }
        return barItemWidth(i, kItemWidth);
    };
    double fixed = 0;
    long flexible = 0;
    for (const auto& i : m_items) {
        fixed += width(*i);
        flexible += i->systemItem() == BarButtonSystemItem::FlexibleSpace ? 1 : 0;
    }
    // In a bar 320 wide with two 44-point buttons and one flexible space, the space gets 320 - 32
    // - 88 = 200. When the fixed items overflow the bar, the share is 0.
    double share = flexible ? std::max(0.0, bounds().width() - 2 * kEdgeMargin - fixed) / flexible : 0;
    double x = bounds().x() + kEdgeMargin;
    for (const auto& i : m_items) {
        double w = i->systemItem() == BarButtonSystemItem::FlexibleSpace ? share : width(*i);
        if (i == item) {
            return Rect(x, bounds().y(), w, bounds().height());
        }
        x += w;
    }
    return {};
}

void Toolbar::touchesEnded(const Touches& touches, const Event&) {
    Point p = touches.front()->locationInView(this);
    // Copied, as a tap may run code that calls setItems and replaces the list.
    auto items = m_items;
    for (const auto& item : items) {
        if (rectForItem(item).contains(p)) {
            item->tap();
            return;
        }
    }
}

}  // namespace plat::ui
