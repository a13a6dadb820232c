#include "platform/ui/NavigationBar.h"

#include "platform/ui/Create.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Touch.h"

namespace plat::ui {

std::shared_ptr<NavigationBar> NavigationBar::create(const Rect& frame) {
    return ui::create<NavigationBar>(frame);
}

bool NavigationBar::showsBackButton() const {
    return m_topItem && m_hasBackItem && !m_topItem->hidesBackButton() && m_topItem->leftBarButtonItems().empty();
}

void NavigationBar::show(NavigationItem* item, bool hasBackItem, std::function<void()> back) {
    m_topItem = item;
    m_hasBackItem = hasBackItem;
    m_back = std::move(back);
    setNeedsDisplay();
}

Rect NavigationBar::rectForItem(const std::shared_ptr<BarButtonItem>& item) const {
    Rect b = bounds();
    if (!item) {
        return showsBackButton() ? Rect(b.x(), b.y(), kBackButtonWidth, b.height()) : Rect();
    }
    if (!m_topItem) {
        return {};
    }
    const auto& left = m_topItem->leftBarButtonItems();
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] == item) {
            return Rect(b.x() + static_cast<double>(i) * kItemWidth, b.y(), kItemWidth, b.height());
        }
    }
    const auto& right = m_topItem->rightBarButtonItems();
    for (size_t i = 0; i < right.size(); ++i) {
        if (right[i] == item) {
            return Rect(b.x() + b.width() - static_cast<double>(i + 1) * kItemWidth, b.y(), kItemWidth, b.height());
        }
    }
    return {};
}

void NavigationBar::touchesEnded(const Touches& touches, const Event&) {
    Point p = touches.front()->locationInView(this);
    if (showsBackButton() && rectForItem(nullptr).contains(p)) {
        if (auto back = m_back) {
            back();
        }
        return;
    }
    if (!m_topItem) {
        return;
    }
    auto items = m_topItem->leftBarButtonItems();
    const auto& right = m_topItem->rightBarButtonItems();
    items.insert(items.end(), right.begin(), right.end());
    for (const auto& item : items) {
        if (rectForItem(item).contains(p)) {
            item->tap();
            return;
        }
    }
}

}  // namespace plat::ui
