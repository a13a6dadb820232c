/*
 * Builds storyboard layouts as maps from identifier to factory closure and enters them by name in
 * the toolkit's registry. registerStoryboards is the way in: it lets the other screens register
 * first, then adds the same layout under both entry names and the preference screen under its own.
 * A destination is looked up when its factory runs, not when the layout is built, so the order of
 * registration does not decide what a segue opens. The names added here are checked first, so
 * whoever registered one earlier keeps it.
 */
#include "app/shell/ZKLumoraEntryStoryboards.h"

#include "app/documents/ZKCloudStroageListViewController.h"
#include "app/documents/ZKDocumentViewController.h"
#include "app/documents/ZKDropboxDocListViewController.h"
#include "app/documents/ZKLocalDocListViewController.h"
#include "app/documents/ZKPureWebViewController.h"
#include "app/media/ZKLiveCamViewController.h"
#include "app/media/ZKMediaStreamingViewController.h"
#include "app/media/ZKMusicPlayerStoryboard.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/photos/ZKPhotoViewerController.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/ZKLumoraSettingViewController.h"
#include "app/shell/ZKSplitScreenControlViewController.h"
#include "app/shell/ZKStreamScreen.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "platform/ui/SettingsViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <utility>
#include <vector>

namespace ZKLumoraEntryStoryboards {

namespace {

// Stands where a screen goes that is not built yet: its name, and a button that closes it.
class EntryStandInScreen : public plat::ui::ViewController {
public:
    explicit EntryStandInScreen(std::string name) : m_name(std::move(name)) {}

    void viewDidLoad() override {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(plat::Color::whiteColor());
        const auto bounds = view()->bounds();
        // The frames are worked out once, from the bounds at load. In a 320 by 480 view the label
        // covers y 200 to 240, ending at the middle, and the button starts at x 100, y 250.
        auto title = plat::ui::Label::create(plat::ui::Rect(0, bounds.size.height / 2 - 40, bounds.size.width, 40));
        title->setText(m_name);
        title->setTextAlignment(plat::TextAlignment::Center);
        view()->addSubview(title);
        auto close =
            plat::ui::Button::create(plat::ui::Rect(bounds.size.width / 2 - 60, bounds.size.height / 2 + 10, 120, 44));
        close->setTitle("Close", plat::ui::ControlStateNormal);
        // The button lives in this screen's view, so a strong capture would make the screen keep
        // itself alive through its own button.
        close->addTarget(
            [weak = weak_from_this()](plat::ui::Control&) {
                if (auto screen = weak.lock()) {
                    screen->dismissViewControllerAnimated(true);
                }
            },
            plat::ui::ControlEventTouchUpInside);
        view()->addSubview(close);
    }

private:
    std::string m_name;
};

// The initial screen of the storyboard registered under the identifier, else a stand-in.
plat::ui::Storyboard::Factory destination(const std::string& identifier) {
    return [identifier]() -> std::shared_ptr<plat::ui::ViewController> {
        if (plat::ui::Storyboard::isRegistered(identifier)) {
            return plat::ui::Storyboard::storyboardWithName(identifier)->instantiateInitialViewController();
        }
        return plat::ui::create<EntryStandInScreen>(identifier);
    };
}

}  // namespace

plat::ui::Storyboard::Layout layout(std::function<std::shared_ptr<ZKLumoraGridEntryViewController>()> makeMainScreen) {
    if (!makeMainScreen) {
        makeMainScreen = [] { return plat::ui::create<ZKLumoraGridEntryViewController>(); };
    }
    using Screen = ZKLumoraGridEntryViewController;
    // Each target in this table also needs an entry among the factories filled in further down; a
    // new segue means a change in both places.
    const std::vector<std::pair<std::string, std::string>> segues = {
        {Screen::kSegueGuidance, kGuideIdentifier},
        {Screen::kSegueOptions, kOptionsIdentifier},
        {Screen::kSegueSetting, kSettingIdentifier},
        {Screen::kSegueMusicPlaylist, kMusicPlaylistIdentifier},
        {Screen::kSeguePreference, kPreferenceIdentifier}};
    plat::ui::Storyboard::Layout entry;
    entry.initialViewController = kInitialIdentifier;
    // The closure holds its own copies of the table and the maker, since it runs after layout()
    // has returned. Each run makes a new screen and gives it the segues and the unwind action
    // before handing it out.
    entry.factories[kInitialIdentifier] = [segues, makeMainScreen] {
        auto screen = makeMainScreen();
        for (const auto& [segue, target] : segues) {
            screen->addSegue(segue, plat::ui::SegueTemplate::modal(target));
        }
        // Where the options screen and the receiver list return to.
        screen->addUnwindAction(kUnwindBackToGrid, [](plat::ui::StoryboardSegue&) {});
        return std::static_pointer_cast<plat::ui::ViewController>(screen);
    };
    // Five of these fourteen identifiers are targets of the segues above; the other nine have a
    // factory but no segue in this layout. The braced list compiles only while its elements share
    // one type, so a new identifier has to be a std::string like the rest.
    for (const auto& identifier :
         {kGuideIdentifier, kOptionsIdentifier, kSettingIdentifier, kDeviceListIdentifier, kMusicPlaylistIdentifier,
          kPreferenceIdentifier, Screen::kPhotoIdentifier, Screen::kDocumentIdentifier, ZKStreamScreen::kIdentifier,
          Screen::kCameraIdentifier, Screen::kMediaListIdentifier, Screen::kCloudStorageIdentifier,
          Screen::kDropboxIdentifier, Screen::kSplitScreenIdentifier}) {
        entry.factories[identifier] = destination(identifier);
    }
    return entry;
}

// Each row pairs a title with the defaults key it stands for. The main screen reads the Do Not
// Disturb and Allow Request keys when a guest asks to cast, so a changed key must change there
// too.
std::shared_ptr<plat::ui::SettingsViewController> makePreferenceScreen() {
    using Row = plat::ui::SettingsRow;
    return plat::ui::SettingsViewController::create(
        {{plat::localized("Receiver"),
          {{Row::Kind::Switch, plat::localized("Preferred Device"), kLumoraPreferencePreferredDevice},
           {Row::Kind::Switch, plat::localized("Allow Request"), kLumoraPreferenceAllowRequest},
           {Row::Kind::Switch, plat::localized("Do Not Disturb"), kLumoraPreferenceDoNotDisturb}}},
         {plat::localized("About"), {{Row::Kind::Value, plat::localized("Version"), kZKVersionPreference}}}});
}

// The name serves three times: as the storyboard's name, as its initial identifier and as the key
// of its one factory. If the name is already taken, the factory passed in is dropped.
void registerSingleScreen(const std::string& name, plat::ui::Storyboard::Factory factory) {
    if (!plat::ui::Storyboard::isRegistered(name)) {
        plat::ui::Storyboard::registerStoryboard(name, {name, {{name, std::move(factory)}}});
    }
}

void registerStoryboards() {
    ZKLumoraIntroGuideViewController::registerStoryboards();
    ZKLumoraOptionsViewController::registerStoryboards();
    ZKDeviceListViewController::registerStoryboards();
    ZKPhotoViewerController::registerStoryboard();
    ZKLumoraSettingViewController::registerStoryboard();
    ZKSplitScreenControlViewController::registerStoryboard();
    ZKStreamViewControllerBase::registerStoryboard();
    ZKLiveCamViewController::registerStoryboard();
    ZKMediaStreamingViewController::registerStoryboard();
    ZKPureWebViewController::registerStoryboard();
    ZKDocumentViewController::registerStoryboard();
    ZKLocalDocListViewController::registerStoryboard();
    ZKCloudStroageListViewController::registerStoryboard();
    ZKMusicPlayerStoryboard::registerStoryboard();
    ZKDropboxDocListViewController::registerStoryboard();
    // Both names get a layout of their own with the default main screen. An entry layout with
    // another main screen has to be registered before this runs, because the check leaves an
    // existing one in place.
    for (const auto& name : {kPadStoryboard, kPhoneStoryboard}) {
        if (!plat::ui::Storyboard::isRegistered(name)) {
            plat::ui::Storyboard::registerStoryboard(name, layout());
        }
    }
    registerSingleScreen(kPreferenceIdentifier,
                         [] { return std::shared_ptr<plat::ui::ViewController>(makePreferenceScreen()); });
}

}  // namespace ZKLumoraEntryStoryboards
