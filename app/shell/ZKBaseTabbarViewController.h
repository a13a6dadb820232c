#pragma once
// The tab-bar controller the storyboards use: it rotates by the app's orientation rule.

#include "platform/ui/TabBarController.h"

class ZKBaseTabbarViewController : public plat::ui::TabBarController {
public:
    bool shouldAutorotate() override { return true; }
    unsigned supportedInterfaceOrientations() override;
};
