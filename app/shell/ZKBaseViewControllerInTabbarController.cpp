/*
 * Runs a drawable feature screen, whose bar items follow the drawing state: each time drawing is
 * switched on or off the bar is rebuilt from leftItems and rightItems. While drawing, the left
 * item opens a More sheet, and its save choice shows a progress display, fetches imageToSend and
 * writes it to the photo album. Every outcome of the save returns through imageDidFinishSaving,
 * which takes the progress display down again. The bar items and the sheet are created on first
 * use and kept in members.
 */
#include "app/shell/ZKBaseViewControllerInTabbarController.h"

#include "app/receivers/Others.h"
#include "app/shell/ZKFeatureScreen.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/media/SavedPhotosAlbum.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"

void ZKBaseViewControllerInTabbarController::init() {
    ZKDrawableViewController::init();
    ZKFeatureScreen::observeBackground(shared_from_this(), [](plat::ui::ViewController& screen) {
        // The callback receives a plain ViewController, so the cast recovers this class before the
        // virtual didEnterBackground is called.
        if (auto* feature = dynamic_cast<ZKBaseViewControllerInTabbarController*>(&screen)) {
            feature->didEnterBackground();
        }
    });
    m_showLogoutButton = true;
}

void ZKBaseViewControllerInTabbarController::viewDidLoad() {
    ZKDrawableViewController::viewDidLoad();
    // Combines with the current flag instead of replacing it, so a back item hidden after init is
    // not brought back here.
    setShowLogoutButton(showLogoutButton() && !Others::isInMoreNavigationController(*this));
}

void ZKBaseViewControllerInTabbarController::viewWillAppear(bool animated) {
    ZKDrawableViewController::viewWillAppear(animated);
    updateNavigationButtons();
}

void ZKBaseViewControllerInTabbarController::viewDidAppear(bool animated) {
    ZKDrawableViewController::viewDidAppear(animated);
    ZKFeatureScreen::castStartImageOnAppearing(*this, *this, startImage());
}

void ZKBaseViewControllerInTabbarController::viewWillDisappear(bool animated) {
    // Reads the member and not actionSheet(), which would create a sheet just to dismiss it.
    if (m_actionSheet) {
        m_actionSheet->dismissWithClickedButtonIndex(0, true);
    }
    ZKDrawableViewController::viewWillDisappear(animated);
}

void ZKBaseViewControllerInTabbarController::didEnterBackground() {
    plat::logDebug("subclass(" + ZKFeatureScreen::className(*this) +
                   ") should implement this messgae(didEnterBackground)");
}

void ZKBaseViewControllerInTabbarController::logout() {
    ZKFeatureScreen::leaveFeature(*this, startImage());
}

ViewControllerBaseCapability::Items ZKBaseViewControllerInTabbarController::leftItems() {
    // Drawing takes precedence: the back item is not offered until drawing is off, even when
    // showLogoutButton() is true.
    if (drawingView()) {
        return {moreActionsItem()};
    }
    if (showLogoutButton()) {
        return {logoutItem()};
    }
    return {};
}

ViewControllerBaseCapability::Items ZKBaseViewControllerInTabbarController::rightItems() {
    return {drawingView() ? disableMarkerButtonItem() : enableMarkerButtonItem()};
}

void ZKBaseViewControllerInTabbarController::updateNavigationButtons() {
    ZKFeatureScreen::updateNavigationButtons(*this, *this);
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKBaseViewControllerInTabbarController::logoutItem() {
    if (!m_logoutItem) {
        m_logoutItem = ZKFeatureScreen::makeLogoutItem(shared_from_this());
    }
    return m_logoutItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKBaseViewControllerInTabbarController::moreActionsItem() {
    if (!m_moreActionsItem) {
        // The screen owns this item, so a strong pointer in its handler would make a cycle and
        // neither would be freed.
        std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
        m_moreActionsItem = plat::ui::BarButtonItem::withSystemItem(
            plat::ui::BarButtonSystemItem::Action, [self](plat::ui::BarButtonItem&) {
                if (auto screen = std::dynamic_pointer_cast<ZKBaseViewControllerInTabbarController>(self.lock())) {
                    screen->moreActions();
                }
            });
    }
    return m_moreActionsItem;
}

const std::shared_ptr<plat::ui::ActionSheet>& ZKBaseViewControllerInTabbarController::actionSheet() {
    if (!m_actionSheet) {
        m_actionSheet = plat::ui::ActionSheet::create(
            plat::localized("More"), std::dynamic_pointer_cast<plat::ui::ActionSheetDelegate>(shared_from_this()), {},
            {}, {plat::localized("Save To Camera Roll"), plat::localized("Cancel")});
        // Cancel must stay the last title, because its index is taken from the button count: with
        // the two buttons here, 2 - 1 gives 1, and Save keeps 0.
        m_actionSheet->setCancelButtonIndex(m_actionSheet->numberOfButtons() - 1);
    }
    return m_actionSheet;
}

void ZKBaseViewControllerInTabbarController::moreActions() {
    const auto& sheet = actionSheet();
    // A second tap on the More item while the sheet is up changes nothing.
    if (sheet->isVisible()) {
        return;
    }
    const auto tabs = tabBarController();
    // The sheet is anchored to the outermost container there is: the tab bar, else the navigation
    // controller's view, else the screen's own view.
    if (tabs && tabs->view()) {
        sheet->showFromTabBar(tabs->tabBar());
    } else if (auto navigation = navigationController()) {
        sheet->showInView(navigation->view());
    } else {
        sheet->showInView(view());
    }
}

void ZKBaseViewControllerInTabbarController::actionSheetClickedButtonAtIndex(plat::ui::ActionSheet& sheet,
                                                                             long buttonIndex) {
    // Every index other than Cancel starts a save, so a further button in the sheet would need its
    // own branch here.
    if (buttonIndex == sheet.cancelButtonIndex()) {
        return;
    }
    // Placed on the navigation controller's view, the same view imageDidSaveToCameraRoll clears;
    // the two must stay in step or the display would remain.
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::showHUDAddedTo(navigation->view(), true)->setLabelText(plat::localized("Saving..."));
    }
    const auto image = imageToSend();
    // With no picture to save, the normal finish path is still taken so that the display shown
    // above is hidden; the empty error only fills the parameter.
    if (!image) {
        imageDidFinishSaving(plat::Error{});
        return;
    }
    // The write may finish after the screen is gone; the weak pointer then makes the completion do
    // nothing and does not keep the screen alive.
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    plat::media::writeImageToSavedPhotosAlbum(*image, [self](const std::optional<plat::Error>& error) {
        if (auto screen = std::dynamic_pointer_cast<ZKBaseViewControllerInTabbarController>(self.lock())) {
            screen->imageDidFinishSaving(error);
        }
    });
}

void ZKBaseViewControllerInTabbarController::imageDidFinishSaving(const std::optional<plat::Error>&) {
    imageDidSaveToCameraRoll();
}

void ZKBaseViewControllerInTabbarController::imageDidSaveToCameraRoll() {
    if (auto navigation = navigationController()) {
        plat::ui::ProgressHUD::hideHUDForView(navigation->view(), true);
    }
}

// Both drawing callbacks rebuild the bar, since leftItems and rightItems choose by asking
// drawingView() at that moment.
void ZKBaseViewControllerInTabbarController::drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>&) {
    updateNavigationButtons();
}

void ZKBaseViewControllerInTabbarController::drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>&) {
    updateNavigationButtons();
}
