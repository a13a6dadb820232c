#pragma once
// The bar at the top of a navigation controller: the top controller's navigation item, with a
// back button (when something lies below and the item does not hide it) or the left items from
// the left edge, and the right items from the right edge, each at least kItemWidth wide and wide
// enough for its title. The item's title view, when it has one, stands in for the title: centred
// on the bar, narrowed to the room between the items. A tap on the back button pops.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace plat::ui {

class NavigationItem;

enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kItemWidth = 44;
    static constexpr double kBackButtonWidth = 80;

    static std::shared_ptr<NavigationBar> create(const Rect& frame = {});
    explicit NavigationBar(const Rect& frame) : View(frame) {}
    std::string className() const override { return "UINavigationBar"; }

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style) { m_barStyle = style; }

    // What the bar shows; the navigation controller keeps it current.
    NavigationItem* topItem() const { return m_topItem; }
    bool showsBackButton() const;
    void show(NavigationItem* item, bool hasBackItem, std::function<void()> back);

    // Where an item of the top item, or the back button (null), sits on the bar; empty when it is
    // not shown.
    Rect rectForItem(const std::shared_ptr<BarButtonItem>& item) const;

    void touchesEnded(const Touches& touches, const Event& event) override;
    void layoutSubviews() override;

private:
    void itemChanged();

    BarStyle m_barStyle = BarStyle::Default;
    NavigationItem* m_topItem = nullptr;
    bool m_hasBackItem = false;
    std::function<void()> m_back;
    std::shared_ptr<View> m_titleView;  // the top item's, while it is a subview
};

}  // namespace plat::ui
