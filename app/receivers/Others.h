#pragma once
// Where a screen sits among the tab bar's screens.

namespace plat::ui {
class ViewController;
}

namespace Others {

// True when the screen is shown through the tab bar's More list: it is under a tab-bar controller,
// neither it (outside a navigation controller) nor its navigation controller is one of the tab bar
// controller's screens, and it is among the screens of the More navigation controller.
bool isInMoreNavigationController(const plat::ui::ViewController& controller);

}  // namespace Others
