#pragma once
// What a controller shows on a navigation bar while it is on top: a title or title view, left and
// right bar items, and whether the back button is hidden. The bar showing it hears of each change.

#include "platform/ui/BarButtonItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class View;

class NavigationItem {
public:
    using Items = std::vector<std::shared_ptr<BarButtonItem>>;

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) {
        m_title = title;
        changed();
    }
    const std::shared_ptr<View>& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> view) {
        m_titleView = std::move(view);
        changed();
    }

    const Items& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(Items items, bool /*animated*/ = false) {
        m_left = std::move(items);
        changed();
    }
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false) {
        setLeftBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
    }
    const Items& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(Items items, bool /*animated*/ = false) {
        m_right = std::move(items);
        changed();
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false) {
        setRightBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
    }

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hidden, bool /*animated*/ = false) {
        m_hidesBackButton = hidden;
        changed();
    }

    // What runs after each change (the bar that shows the item sets it).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed() {
        if (m_changed) {
            m_changed();
        }
    }

    std::string m_title;
    std::shared_ptr<View> m_titleView;
    Items m_left;
    Items m_right;
    bool m_hidesBackButton = false;
    std::function<void()> m_changed;
};

}  // namespace plat::ui
