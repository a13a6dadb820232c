#pragma once
// The base of the feature screens that are tables: like the plain feature base it casts its start
// image on appearing and leaves the feature through its back item (hidden when reached through the
// tab bar's More list), but it has no drawing, no sketch item, no More sheet, and ignores the app
// going to the background.

#include "app/shell/ViewControllerBaseCapability.h"
#include "app/shell/ZKBaseTableViewController.h"
#include "platform/ui/BarButtonItem.h"

#include <memory>

class ZKBaseTableViewControllerInTabbarController : public ZKBaseTableViewController,
                                                    public ViewControllerBaseCapability {
public:
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    virtual void didEnterBackground() {}

    void logout() override;
    bool showLogoutButton() const override { return m_showLogoutButton; }
    void setShowLogoutButton(bool show) override { m_showLogoutButton = show; }
    // Every feature screen casts its start image on appearing.
    bool conformsToViewControllerBaseCapability() const override { return true; }
    bool respondsToShowStartImage() const override { return true; }
    Items leftItems() override;
    bool respondsToLeftItems() const override { return true; }
    bool respondsToRightItems() const override { return true; }
    void updateNavigationButtons();

    const std::shared_ptr<plat::ui::BarButtonItem>& logoutItem();

private:
    bool m_showLogoutButton = true;
    std::shared_ptr<plat::ui::BarButtonItem> m_logoutItem;
};
