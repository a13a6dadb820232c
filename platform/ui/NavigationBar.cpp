/*
 * Shows one navigation item at a time, with its title view, bar items and an optional back button.
 * show() sets the item and hooks its change handler, itemChanged() hooks the bar items and asks
 * for drawing and layout, and layoutSubviews() places the title view. Layout and touch handling
 * both take button positions from rectForItem(), so they agree on where a button is.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/BarItemGlyphs.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace plat::ui {

namespace {
constexpr double kTitleViewMargin = 8;
}

std::shared_ptr<NavigationBar> NavigationBar::create(const Rect& frame) {
    return ui::create<NavigationBar>(frame);
}

bool NavigationBar::showsBackButton() const {
    // Left items take the back button's place, as both start at the left edge.
    return m_topItem && m_hasBackItem && !m_topItem->hidesBackButton() && m_topItem->leftBarButtonItems().empty();
}

void NavigationBar::show(NavigationItem* item, bool hasBackItem, std::function<void()> back) {
    m_topItem = item;
    m_hasBackItem = hasBackItem;
    m_back = std::move(back);
    if (item) {
        // A handler left on an item no longer shown finds another item on top and does nothing.
        item->setChangeHandler([weak = weak_from_this(), item] {
            // The item pointer is only compared, not followed, and the bar is held weakly, so a
            // late call, even one queued from another thread, uses neither after it is gone.
            auto refresh = [weak, item] {
                auto bar = std::static_pointer_cast<NavigationBar>(weak.lock());
                if (bar && bar->m_topItem == item) {
                    bar->itemChanged();
                }
            };
            if (RunLoop::isMainThread()) {
                refresh();
            } else {
                DispatchQueue::main().async(refresh);
            }
        });
    }
    itemChanged();
}

void NavigationBar::itemChanged() {
    if (m_topItem) {
        // Runs on each change, as the item may have gained bar items that have no handler yet.
        for (const auto& items : {m_topItem->leftBarButtonItems(), m_topItem->rightBarButtonItems()}) {
            for (const auto& barItem : items) {
                barItem->setChangeHandler(barItemChangeHandler(weak_from_this()));
            }
        }
    }
    setNeedsDisplay();
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    const auto wanted = m_topItem ? m_topItem->titleView() : nullptr;
    if (m_titleView != wanted) {
        // The title view may have been moved under another view since; then it is no longer this
        // bar's to remove.
        if (m_titleView && m_titleView->superview().get() == this) {
            m_titleView->removeFromSuperview();
        }
        m_titleView = wanted;
        if (m_titleView) {
            addSubview(m_titleView);
        }
    }
    // Past this point m_topItem is set, because the wanted title view comes only from it.
    if (!m_titleView) {
        return;
    }
    // The room between the back button or left items and the right items.
    const Rect b = bounds();
    double left = showsBackButton() ? rectForItem(nullptr).maxX() : b.x();
    for (const auto& item : m_topItem->leftBarButtonItems()) {
        left = std::max(left, rectForItem(item).maxX());
    }
    double right = b.maxX();
    for (const auto& item : m_topItem->rightBarButtonItems()) {
        right = std::min(right, rectForItem(item).x());
    }
    left += kTitleViewMargin;
    right -= kTitleViewMargin;
    const Size size = m_titleView->frame().size;
    const double width = std::max(0.0, std::min(size.width, right - left));
    const double height = std::min(size.height, b.height());
    // In a bar 320 wide with only a right item of 100, left is 8 and right is 212; a title view of
    // 150 would be centred at x 85 but is moved to 62, so it ends at 212. The inner max keeps the
    // clamp's limits in order when there is no room.
    const double x = std::clamp(b.midX() - width / 2, left, std::max(left, right - width));
    m_titleView->setFrame(Rect(x, b.midY() - height / 2, width, height));
}

Rect NavigationBar::rectForItem(const std::shared_ptr<BarButtonItem>& item) const {
    Rect b = bounds();
    if (!item) {
        return showsBackButton() ? Rect(b.x(), b.y(), kBackButtonWidth, b.height()) : Rect();
    }
    if (!m_topItem) {
        return {};
    }
    // Left items from the left edge, right items from the right edge, each as wide as its title.
    double x = b.x();
    for (const auto& left : m_topItem->leftBarButtonItems()) {
        const double width = barItemWidth(*left, kItemWidth);
        if (left == item) {
            return Rect(x, b.y(), width, b.height());
        }
        x += width;
    }
    x = b.maxX();
    // Items run inward from the edge: widths of 50 and 60 in a bar 320 wide give x 270 and 210.
    for (const auto& right : m_topItem->rightBarButtonItems()) {
        const double width = barItemWidth(*right, kItemWidth);
        x -= width;
        if (right == item) {
            return Rect(x, b.y(), width, b.height());
        }
    }
    return {};
}

void NavigationBar::touchesEnded(const Touches& touches, const Event&) {
    Point p = touches.front()->locationInView(this);
    if (showsBackButton() && rectForItem(nullptr).contains(p)) {
        // Called through a copy, since the callback may lead to show(), which replaces m_back
        // while it runs.
        if (auto back = m_back) {
            back();
        }
        return;
    }
    if (!m_topItem) {
        return;
    }
    // Copied so that the right items can be appended without changing the navigation item's own
    // list.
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
