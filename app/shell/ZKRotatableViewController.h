#pragma once
// The navigation controller a feature screen is presented in: it follows every orientation.
// Made with plat::ui::create and given its root with setViewControllers.

#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/NavigationController.h"

class ZKRotatableViewController : public plat::ui::NavigationController {
public:
    unsigned supportedInterfaceOrientations() override { return plat::ui::InterfaceOrientationMaskAll; }
};
