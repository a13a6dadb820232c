#pragma once
// The pickers' lists and grids fill their navigation controller's view: their content starts
// below the navigation bar.

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"

inline void RXInsetBelowNavigationBar(plat::ui::ScrollView& scroll) {
    scroll.setContentInset({plat::ui::NavigationBar::kHeight, 0, 0, 0});
    scroll.setContentOffset({0, -plat::ui::NavigationBar::kHeight});
}
