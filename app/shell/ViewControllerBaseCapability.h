#pragma once
// What a feature screen offers the navigation bar: leaving the feature (the back item), whether
// the back item shows, whether the start image is cast on appearing, and its bar items. A screen
// that declares the capability (conformsToViewControllerBaseCapability) casts its start image on
// appearing.

#include "platform/ui/BarButtonItem.h"

#include <memory>
#include <vector>

class ViewControllerBaseCapability {
public:
    using Items = std::vector<std::shared_ptr<plat::ui::BarButtonItem>>;

    virtual ~ViewControllerBaseCapability() = default;

    virtual void logout() = 0;
    virtual bool showLogoutButton() const = 0;
    virtual void setShowLogoutButton(bool show) = 0;

    virtual bool conformsToViewControllerBaseCapability() const { return false; }
    virtual bool showStartImage() { return true; }
    virtual bool respondsToShowStartImage() const { return false; }
    // Empty means none.
    virtual Items leftItems() { return {}; }
    virtual bool respondsToLeftItems() const { return false; }
    virtual Items rightItems() { return {}; }
    virtual bool respondsToRightItems() const { return false; }
};
