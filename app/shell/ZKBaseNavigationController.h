#pragma once
// The navigation controller of web pages and of the camera's sketch: the app's orientation rule.

#include "platform/ui/NavigationController.h"

class ZKBaseNavigationController : public plat::ui::NavigationController {
public:
    unsigned supportedInterfaceOrientations() override;
};
