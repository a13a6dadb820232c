#pragma once
// The bar of a tab-bar controller: one item per tab, equally wide; a tap on an item selects it.

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    static std::shared_ptr<TabBar> create(const Rect& frame = {});
    explicit TabBar(const Rect& frame) : View(frame) {}
    std::string className() const override { return "UITabBar"; }

    const std::vector<std::string>& itemTitles() const { return m_titles; }
    long selectedIndex() const { return m_selected; }
    // For the tab-bar controller.
    void setItems(std::vector<std::string> titles, long selected, std::function<void(long)> onSelect);
    void setSelectedIndex(long index) { m_selected = index; }

    Rect rectForItemAtIndex(long index) const;
    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    std::vector<std::string> m_titles;
    long m_selected = -1;
    std::function<void(long)> m_onSelect;
};

}  // namespace plat::ui
