#pragma once
// A bar of items laid out from the left, kEdgeMargin in from either end: each button takes
// kItemWidth points, or its title's width when wider (a fixed space its width), and flexible spaces
// share what is left. An item's picture wider than its item may spill into the margins, never past
// the bar. A tap on an item's rectangle taps the item.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace plat::ui {

class Toolbar : public View {
public:
    static constexpr double kItemWidth = 44;
    static constexpr double kEdgeMargin = 16;
    static std::shared_ptr<Toolbar> create(const Rect& frame = {});

    using View::View;
    std::string className() const override { return "UIToolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // The item's rectangle in own coordinates; empty when it is not on the bar.
    Rect rectForItem(const std::shared_ptr<BarButtonItem>& item) const;

    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> m_items;
};

}  // namespace plat::ui
