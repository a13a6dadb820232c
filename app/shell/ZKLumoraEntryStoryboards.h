#pragma once
// The two entry storyboards, "ZKLumoraEntryViewController_iPad" and "_iPhone". Their initial
// screen is the main screen, with its segues. Each segue's destination is the initial screen of
// the storyboard registered under the destination's identifier (the screen that owns it registers
// it); until one is, a plain screen naming it stands in, with a button that closes it.

#include "platform/ui/Storyboard.h"

#include <functional>
#include <memory>
#include <string>

class ZKLumoraGridEntryViewController;
namespace plat::ui {
class SettingsViewController;
}
namespace ZKLumoraEntryStoryboards {

inline const std::string kPadStoryboard = "ZKLumoraEntryViewController_iPad";
inline const std::string kPhoneStoryboard = "ZKLumoraEntryViewController_iPhone";
inline const std::string kInitialIdentifier = "ZKLumoraGridEntryViewController";

// Destination identifiers of the main screen's segues.
inline const std::string kGuideIdentifier = "ZKLumoraIntroGuideViewController";
inline const std::string kOptionsIdentifier = "ZKLumoraOptionsViewController";
inline const std::string kSettingIdentifier = "ZKLumoraSettingViewController";
inline const std::string kDeviceListIdentifier = "ZKDeviceListViewController";
inline const std::string kMusicPlaylistIdentifier = "ZKMusicPlayerMainViewController";
inline const std::string kPreferenceIdentifier = "ZKLumoraPreferenceViewController";

// The unwind action of the main screen that the screens it opened return through.
inline const std::string kUnwindBackToGrid = "backToGrid";

// The entry layout around a main screen made by `makeMainScreen` (the main screen itself when
// none is given); the layout adds the segues.
plat::ui::Storyboard::Layout layout(
    std::function<std::shared_ptr<ZKLumoraGridEntryViewController>()> makeMainScreen = nullptr);

// The settings screen of "showPreference": the three receiver switches and the app's version.
std::shared_ptr<plat::ui::SettingsViewController> makePreferenceScreen();

// Registers, once, a storyboard of one screen under the name, which is also its identifier.
void registerSingleScreen(const std::string& name, plat::ui::Storyboard::Factory factory);

// Registers each of the two that is not registered yet, the settings screen's storyboard, and the
// guide, options screen and receiver list that the main screen leads to.
void registerStoryboards();

}  // namespace ZKLumoraEntryStoryboards
