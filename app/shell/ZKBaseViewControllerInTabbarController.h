#pragma once
// The base of the feature screens that can be drawn on. On appearing it rebuilds its bar items
// (drawing on: More and Done; off: back, when shown, and sketch) and casts its start image; the
// back item leaves the feature; the More sheet saves imageToSend to the camera roll; on entering
// the background didEnterBackground runs (subclasses stop their work there). A screen reached
// through the tab bar's More list shows no back item.

#include "app/shell/ViewControllerBaseCapability.h"
#include "app/shell/ZKDrawableViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"

#include <memory>
#include <optional>

class ZKBaseViewControllerInTabbarController : public ZKDrawableViewController,
                                               public ViewControllerBaseCapability,
                                               public plat::ui::ActionSheetDelegate {
public:
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void didEnterBackground();

    void logout() override;
    bool showLogoutButton() const override { return m_showLogoutButton; }
    void setShowLogoutButton(bool show) override { m_showLogoutButton = show; }
    // Every feature screen casts its start image on appearing.
    bool conformsToViewControllerBaseCapability() const override { return true; }
    bool respondsToShowStartImage() const override { return true; }
    Items leftItems() override;
    bool respondsToLeftItems() const override { return true; }
    Items rightItems() override;
    bool respondsToRightItems() const override { return true; }
    void updateNavigationButtons();

    const std::shared_ptr<plat::ui::BarButtonItem>& logoutItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& moreActionsItem();
    const std::shared_ptr<plat::ui::ActionSheet>& actionSheet();
    void moreActions();
    void actionSheetClickedButtonAtIndex(plat::ui::ActionSheet& sheet, long buttonIndex) override;
    // The save finished (the error is not shown): hides the "Saving..." display.
    void imageDidFinishSaving(const std::optional<plat::Error>& error);
    void imageDidSaveToCameraRoll();

    bool respondsToDrawingViewDidEnable() const override { return true; }
    void drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>& drawingView) override;
    bool respondsToDrawingViewDidDisable() const override { return true; }
    void drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& drawingView) override;

private:
    bool m_showLogoutButton = true;
    std::shared_ptr<plat::ui::BarButtonItem> m_logoutItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_moreActionsItem;
    std::shared_ptr<plat::ui::ActionSheet> m_actionSheet;
};
