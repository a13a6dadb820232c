/*
 * Supplies the shared screen behaviour, mostly by forwarding to Zorkon and ZKDemoViewOwner; the
 * cleanup on disappearing is its own work.
 */
#include "app/shell/ZKBaseViewController.h"

#include "app/receivers/Zorkon.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

void ZKBaseViewController::viewWillDisappear(bool animated) {
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
    // The navigation controller's view outlives this screen, so a progress display left there
    // would stay over the next one.
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::hideAllHUDsForView(navigation->view(), true);
    }
    ViewController::viewWillDisappear(animated);
}

unsigned ZKBaseViewController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}

void ZKBaseViewController::demoCallback() {
    showDemoOverlayOnMainQueue(shared_from_this());
}

void ZKBaseViewController::demoMore() {
    pushDemoModeSupportPage(*this);
}

void ZKBaseViewController::dismiss() {
    dismissViewControllerAnimated(true);
}
