/*
 * Keeps the full controller list and derives the tabs from it, with one navigation controller
 * standing in for the surplus. Bar taps and the public setters meet in select(), which updates the
 * index and lets show() swap the views. Until the view is loaded only the state changes, and
 * loadView then places the selected view. The More controllers are made on first need and kept for
 * later lists.
 */
#include "platform/ui/TabBarController.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Transition.h"

#include <algorithm>

namespace plat::ui {

void MoreListController::select(long index) {
    if (index < 0 || index >= static_cast<long>(m_controllers.size())) {
        return;
    }
    if (auto nav = navigationController()) {
        // Back to the list first, so that a new choice replaces the earlier one instead of
        // stacking on it.
        nav->popToRootViewControllerAnimated(false);
        nav->pushViewController(m_controllers[index], true);
    }
}

std::shared_ptr<TabBarController> TabBarController::create() {
    return ui::create<TabBarController>();
}

TabBarController::TabBarController() : m_tabBar(TabBar::create()), m_contentView(View::create()) {}

void TabBarController::loadView() {
    ViewController::loadView();
    auto v = ViewController::view();
    Rect b = v->bounds();
    // In a view 480 high the content gets 431 and the bar starts at 431.
    m_contentView->setFrame(Rect(0, 0, b.width(), b.height() - TabBar::kHeight));
    m_tabBar->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    v->addSubview(m_contentView);
    v->addSubview(m_tabBar);
    // Catches up with a selection made before loading, when show() did nothing.
    if (auto selected = selectedViewController()) {
        auto selectedView = selected->view();
        selectedView->setFrame(m_contentView->bounds());
        m_contentView->addSubview(selectedView);
    }
}

ViewController::Controllers TabBarController::tabControllers() const {
    if (static_cast<long>(m_controllers.size()) <= kMaxTabs) {
        return m_controllers;
    }
    // With seven controllers the tabs are the first four and m_more; the other three are left to
    // its list.
    Controllers tabs(m_controllers.begin(), m_controllers.begin() + (kMaxTabs - 1));
    tabs.push_back(m_more);
    return tabs;
}

void TabBarController::setViewControllers(Controllers controllers, bool) {
    requireMainThread("TabBarController::setViewControllers");
    // Read before m_controllers changes, because the selected controller is derived from that
    // list.
    auto old = selectedViewController();
    // Loops over a copy, as each removal alters the child list.
    for (auto children = childViewControllers(); const auto& c : children) {
        c->removeFromParentViewController();
    }
    m_controllers = std::move(controllers);
    if (static_cast<long>(m_controllers.size()) > kMaxTabs) {
        if (!m_more) {
            m_moreList = ui::create<MoreListController>();
            m_moreList->setTitle(localized("More"));
            m_more = NavigationController::create(m_moreList);
            m_more->setTitle(localized("More"));
        }
        // Returns More to its list first, so a controller pushed there is off its stack before the
        // lists are dealt out again.
        m_more->popToRootViewControllerAnimated(false);
        m_moreList->setViewControllers(Controllers(m_controllers.begin() + (kMaxTabs - 1), m_controllers.end()));
    } else if (m_more) {
        m_more->popToRootViewControllerAnimated(false);
        m_moreList->setViewControllers({});
    }
    for (const auto& c : tabControllers()) {
        c->removeFromParentViewController();
        addChildViewController(c);
        c->didMoveToParentViewController(this);
    }
    auto tabs = tabControllers();
    // Keeps the index where it still fits: -1 becomes 0 on the first filled list, and 4 becomes 2
    // with three tabs. The empty case is split off because std::clamp needs an upper limit not
    // below the lower.
    m_selectedIndex = tabs.empty() ? -1 : std::clamp(m_selectedIndex, 0L, static_cast<long>(tabs.size()) - 1);
    updateBar();
    show(old, selectedViewController());
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    auto tabs = tabControllers();
    return m_selectedIndex >= 0 && m_selectedIndex < static_cast<long>(tabs.size()) ? tabs[m_selectedIndex] : nullptr;
}

void TabBarController::setSelectedIndex(long index) {
    // Selection from code neither asks nor tells the delegate, and does not pop a tab already
    // selected.
    select(index, false);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto tabs = tabControllers();
    auto found = std::find(tabs.begin(), tabs.end(), controller);
    // A controller listed under More owns no tab, so it is not found and the selection stays.
    if (found != tabs.end()) {
        select(found - tabs.begin(), false);
    }
}

void TabBarController::select(long index, bool fromBar) {
    requireMainThread("TabBarController::setSelectedIndex");
    auto tabs = tabControllers();
    if (index < 0 || index >= static_cast<long>(tabs.size())) {
        return;
    }
    // The locked pointer keeps the delegate alive from the first question to the final notice.
    auto delegate = fromBar ? m_delegate.lock() : nullptr;
    if (delegate && !delegate->tabBarControllerShouldSelectViewController(*this, tabs[index])) {
        return;
    }
    // Must precede the new index, or old and new would be the same and show() would be skipped.
    auto old = selectedViewController();
    m_selectedIndex = index;
    m_tabBar->setSelectedIndex(index);
    if (old != tabs[index]) {
        show(old, tabs[index]);
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(old); nav && fromBar) {
        nav->popToRootViewControllerAnimated(true);  // a second tap on a tab goes back to its root
    }
    if (delegate) {
        delegate->tabBarControllerDidSelectViewController(*this, tabs[index]);
    }
}

// Names the selected tab alone, although all tabs are children.
ViewController::Controllers TabBarController::appearingChildren() const {
    auto selected = selectedViewController();
    return selected ? Controllers{selected} : Controllers{};
}

void TabBarController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to) {
    if (!isViewLoaded() || from == to) {
        return;
    }
    bool onScreen = isAppeared();
    if (from && onScreen) {
        // Told before its view leaves the hierarchy; the matching end call comes in
        // afterTransition below.
        from->beginAppearanceTransition(false, false);
    }
    if (from && from->isViewLoaded()) {
        from->view()->removeFromSuperview();
    }
    if (to) {
        auto toView = to->view();
        toView->setFrame(m_contentView->bounds());
        m_contentView->addSubview(toView);
        if (onScreen) {
            to->beginAppearanceTransition(true, false);
        }
    }
    if (onScreen) {
        // The captured shared pointers keep both controllers alive until their end calls, even if
        // the tab list changes meanwhile.
        afterTransition(false, [from, to] {
            if (to) {
                to->endAppearanceTransition();
            }
            if (from) {
                from->endAppearanceTransition();
            }
        });
    }
}

void TabBarController::updateBar() {
    std::vector<std::string> titles;
    for (const auto& c : tabControllers()) {
        titles.push_back(c->title());
    }
    // The controller owns the bar, which stores this callback, so a strong capture would keep both
    // alive.
    auto weak = std::weak_ptr<ViewController>(shared_from_this());
    m_tabBar->setItems(std::move(titles), m_selectedIndex, [weak](long index) {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) {
            self->select(index, true);
        }
    });
}

}  // namespace plat::ui
