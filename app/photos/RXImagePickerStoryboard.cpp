/*
 * Describes the Photos-framework picker's screens as factories, so that they can be opened by
 * storyboard name.
 */
#include "app/photos/RXImagePickerStoryboard.h"

#include "app/photos/AAPLAssetGridViewController.h"
#include "app/photos/AAPLRootListViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

void registerRXImagePickerStoryboard() {
    // Makes repeated calls harmless: the first registration stays in place.
    if (plat::ui::Storyboard::isRegistered(kRXImagePickerStoryboardName)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = "RXImagePickerNavigationController";
    layout.factories["RXImagePickerNavigationController"] = [] {
        auto root = AAPLRootListViewController::create();
        // Both segues lead to the same grid; what it shows is settled by the root screen in
        // prepareForSegue.
        for (const char* segue : {"showAllPhotos", "showCollection"}) {
            root->addSegue(segue, plat::ui::SegueTemplate::push("AAPLAssetGridViewController"));
        }
        return plat::ui::NavigationController::create(root);
    };
    // The factories capture nothing and build a new screen on each call, so one picker's state
    // does not carry over to the next.
    layout.factories["AAPLAssetGridViewController"] = [] { return AAPLAssetGridViewController::create(); };
    plat::ui::Storyboard::registerStoryboard(kRXImagePickerStoryboardName, std::move(layout));
}
