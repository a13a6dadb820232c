#pragma once
// Moving a tab-bar controller's bar out of the way while the user draws, and giving its room to
// the content. Each call moves by the bar's height with no guard: calling one twice moves twice.
// Main thread only.

namespace plat::ui {
class TabBarController;
}

namespace Zorkon {

// The bar down (hide) or up (show) by its height.
void hideTabBar(plat::ui::TabBarController& tabBarController);
void showTabBar(plat::ui::TabBarController& tabBarController);
// Every other direct subview of the controller's view taller (expand) or shorter (shrink) by the
// bar's height, its origin kept.
void expandTransitionView(plat::ui::TabBarController& tabBarController);
void shrinkTransitionView(plat::ui::TabBarController& tabBarController);

}  // namespace Zorkon
