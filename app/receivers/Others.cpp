/*
 * Rules out screens that the tab bar holds itself, then searches the More controller's screens.
 * Screens are compared by pointer, never by title or class.
 */
#include "app/receivers/Others.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace Others {

bool isInMoreNavigationController(const plat::ui::ViewController& controller) {
    const auto tabs = controller.tabBarController();
    if (!tabs) {
        return false;
    }
    const auto& own = tabs->viewControllers();
    const auto isOwn = [&own](const plat::ui::ViewController* screen) {
        return std::any_of(own.begin(), own.end(), [screen](const auto& item) { return item.get() == screen; });
    };
    const auto navigation = controller.navigationController();
    // Inside a navigation controller it is that controller which would occupy a tab, so it is
    // looked up in the screen's place.
    if (navigation ? isOwn(navigation.get()) : isOwn(&controller)) {
        return false;
    }
    const auto& more = tabs->moreNavigationController();
    if (!more) {
        return false;
    }
    // Here the screen itself is sought, even when it has a navigation controller.
    const auto& listed = more->viewControllers();
    return std::any_of(listed.begin(), listed.end(),
                       [&controller](const auto& item) { return item.get() == &controller; });
}

}  // namespace Others
