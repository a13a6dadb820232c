/*
 * Joins a table screen to the shared feature-screen behaviour: init subscribes to the background
 * notice, viewDidLoad settles whether the back item shows, and the appearing methods rebuild the
 * bar and then cast the start image. Most of the work is done in ZKFeatureScreen, which receives
 * this object both as a screen and as a capability.
 */
#include "app/shell/ZKBaseTableViewControllerInTabbarController.h"

#include "app/receivers/Others.h"
#include "app/shell/ZKFeatureScreen.h"

void ZKBaseTableViewControllerInTabbarController::init() {
    ZKBaseTableViewController::init();
    ZKFeatureScreen::observeBackground(shared_from_this(), [](plat::ui::ViewController& screen) {
        // The callback receives a plain ViewController, so the cast recovers this class and the
        // virtual call reaches a subclass's override.
        if (auto* feature = dynamic_cast<ZKBaseTableViewControllerInTabbarController*>(&screen)) {
            feature->didEnterBackground();
        }
    });
    m_showLogoutButton = true;
}

void ZKBaseTableViewControllerInTabbarController::viewDidLoad() {
    ZKBaseTableViewController::viewDidLoad();
    // This can only turn the flag off: a back item hidden between init and here stays hidden.
    setShowLogoutButton(showLogoutButton() && !Others::isInMoreNavigationController(*this));
    setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
}

void ZKBaseTableViewControllerInTabbarController::viewWillAppear(bool animated) {
    ZKBaseTableViewController::viewWillAppear(animated);
    updateNavigationButtons();
}

void ZKBaseTableViewControllerInTabbarController::viewDidAppear(bool animated) {
    ZKBaseTableViewController::viewDidAppear(animated);
    ZKFeatureScreen::castStartImageOnAppearing(*this, *this, startImage());
}

void ZKBaseTableViewControllerInTabbarController::logout() {
    ZKFeatureScreen::leaveFeature(*this, startImage());
}

ViewControllerBaseCapability::Items ZKBaseTableViewControllerInTabbarController::leftItems() {
    if (showLogoutButton()) {
        return {logoutItem()};
    }
    return {};
}

void ZKBaseTableViewControllerInTabbarController::updateNavigationButtons() {
    ZKFeatureScreen::updateNavigationButtons(*this, *this);
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKBaseTableViewControllerInTabbarController::logoutItem() {
    // Made on first use and then kept, so each bar rebuild reuses the same item.
    if (!m_logoutItem) {
        m_logoutItem = ZKFeatureScreen::makeLogoutItem(shared_from_this());
    }
    return m_logoutItem;
}
