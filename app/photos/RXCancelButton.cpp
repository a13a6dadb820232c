/*
 * Puts the Cancel button on a picker screen, replacing its right bar item, and leaves pads
 * untouched.
 */
#include "app/photos/RXCancelButton.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

void RXAddCancelButtonOnPhones(plat::ui::ViewController& screen, std::function<void()> action) {
    if (plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad) {
        return;
    }
    // The button keeps the action for as long as it exists, so callers should capture their screen
    // weakly.
    screen.navigationItem().setRightBarButtonItem(
        plat::ui::BarButtonItem::withTitle(plat::localized("Cancel"), plat::ui::BarButtonItemStyle::Bordered,
                                           [action = std::move(action)](plat::ui::BarButtonItem&) { action(); }));
}
