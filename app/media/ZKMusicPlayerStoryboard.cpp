/*
 * Registers the layout from which the music screens are made and linked. Each factory creates one
 * screen and attaches its segues: a push names the identifier of another factory in the same
 * layout, and an unwind names an action registered on the screen it returns to. Those strings must
 * match on both ends, so they are shared constants.
 */
#include "app/media/ZKMusicPlayerStoryboard.h"

#include "app/media/ZKMusicPlayerAddingViewController.h"
#include "app/media/ZKMusicPlayerEditingViewController.h"
#include "app/media/ZKMusicPlayerMainViewController.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace ZKMusicPlayerStoryboard {

namespace {

// Serves both as the navigation controller's root and as the factory for the main identifier;
// every call makes a new player.
std::shared_ptr<plat::ui::ViewController> makeMusicPlayerMain() {
    auto main = plat::ui::create<ZKMusicPlayerMainViewController>();
    main->addSegue(kMainToEditSegue, plat::ui::SegueTemplate::push(kEditingIdentifier));
    // The action is stored on the screen itself, so a strong capture would keep the screen alive
    // and its playback would not be stopped on release.
    main->addUnwindAction(kReturnedToPlaylist, [weak = std::weak_ptr(main)](plat::ui::StoryboardSegue&) {
        if (auto screen = weak.lock()) {
            screen->returnedToPlaylist();
        }
    });
    return main;
}

}  // namespace

void registerStoryboard() {
    const auto& name = ZKLumoraEntryStoryboards::kMusicPlaylistIdentifier;
    // Makes repeated calls harmless: the first layout stays in place.
    if (plat::ui::Storyboard::isRegistered(name)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kNavigationIdentifier;
    layout.factories[kNavigationIdentifier] = [] {
        return std::static_pointer_cast<plat::ui::ViewController>(
            plat::ui::NavigationController::create(makeMusicPlayerMain()));
    };
    layout.factories[kMainIdentifier] = makeMusicPlayerMain;
    layout.factories[kEditingIdentifier] = [] {
        auto edit = plat::ui::create<ZKMusicPlayerEditingViewController>();
        edit->addSegue(kEditToAddSegue, plat::ui::SegueTemplate::push(kAddingIdentifier));
        // Unwinds to the action that makeMusicPlayerMain registers under the same name.
        edit->addSegue(kEditToMainSegue, plat::ui::SegueTemplate::unwind(kReturnedToPlaylist));
        edit->addUnwindAction(kReturnedToEdit, [weak = std::weak_ptr(edit)](plat::ui::StoryboardSegue&) {
            if (auto screen = weak.lock()) {
                screen->returnedToEdit();
            }
        });
        return std::static_pointer_cast<plat::ui::ViewController>(edit);
    };
    layout.factories[kAddingIdentifier] = [] {
        auto adding = plat::ui::create<ZKMusicPlayerAddingViewController>();
        adding->addSegue(kAddToEditSegue, plat::ui::SegueTemplate::unwind(kReturnedToEdit));
        return std::static_pointer_cast<plat::ui::ViewController>(adding);
    };
    plat::ui::Storyboard::registerStoryboard(name, layout);
}

}  // namespace ZKMusicPlayerStoryboard
