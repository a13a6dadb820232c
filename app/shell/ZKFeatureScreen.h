#pragma once
// What both feature base screens (plain and table) do alike: watch the app going to the
// background, cast the start image on appearing, leave the feature through the back item, and
// put their bar items into the navigation item.

#include "app/shell/ViewControllerBaseCapability.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZKFeatureScreen {

// Calls `didEnterBackground` on the main thread each time the shared application enters the
// background, while the screen lives.
void observeBackground(const std::shared_ptr<plat::ui::ViewController>& screen,
                       std::function<void(plat::ui::ViewController&)> didEnterBackground);

// Casts the start image when the screen declares the capability, wants it cast and has one.
void castStartImageOnAppearing(plat::ui::ViewController& screen, ViewControllerBaseCapability& capability,
                               const std::optional<plat::Image>& startImage);

// Casts the start image again on a professional receiver, else stops the receiver's display;
// then closes the feature when something presented it.
void leaveFeature(plat::ui::ViewController& screen, const std::optional<plat::Image>& startImage);

// The back item: titled with the app's display name ("BACK" without one), leaving the feature.
std::shared_ptr<plat::ui::BarButtonItem> makeLogoutItem(const std::shared_ptr<plat::ui::ViewController>& screen);

// The left and right items of the screen's navigation item from its capability.
void updateNavigationButtons(plat::ui::ViewController& screen, ViewControllerBaseCapability& capability);

// The screen's class name, as the console shows it.
std::string className(const plat::ui::ViewController& screen);

}  // namespace ZKFeatureScreen
