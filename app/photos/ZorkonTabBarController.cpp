#include "app/photos/ZorkonTabBarController.h"

#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

#include <memory>

namespace Zorkon {

namespace {

// Moves every bar (or every other subview) of the controller's view by `dy` and grows it by `dh`.
void shiftSubviews(plat::ui::TabBarController& controller, bool bars, double dy, double dh) {
    for (const auto& subview : controller.view()->subviews()) {
        if ((std::dynamic_pointer_cast<plat::ui::TabBar>(subview) != nullptr) != bars) {
            continue;
        }
        plat::Rect frame = subview->frame();
        frame.origin.y += dy;
        frame.size.height += dh;
        subview->setFrame(frame);
    }
}

double barHeight(plat::ui::TabBarController& controller) {
    controller.view();  // the bar is made with the view
    return controller.tabBar() ? controller.tabBar()->frame().height() : 0;
}

}  // namespace

void hideTabBar(plat::ui::TabBarController& tabBarController) {
    shiftSubviews(tabBarController, true, barHeight(tabBarController), 0);
}

void showTabBar(plat::ui::TabBarController& tabBarController) {
    shiftSubviews(tabBarController, true, -barHeight(tabBarController), 0);
}

void expandTransitionView(plat::ui::TabBarController& tabBarController) {
    shiftSubviews(tabBarController, false, 0, barHeight(tabBarController));
}

void shrinkTransitionView(plat::ui::TabBarController& tabBarController) {
    shiftSubviews(tabBarController, false, 0, -barHeight(tabBarController));
}

}  // namespace Zorkon
