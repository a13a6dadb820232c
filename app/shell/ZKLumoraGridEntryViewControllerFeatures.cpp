// The main screen opening feature screens: the tiles' actions, the feature start on the receiver,
// the wrappers and presentations, and the supported-app lists.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/receivers/DiscoveryNotices.h"
#include "app/receivers/ImageLookup.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKChromecastDataTransmitter.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "app/shell/ZKBaseNavigationController.h"
#include "app/shell/ZKBaseTableViewController.h"
#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKHostControlController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraSupportListTableViewController.h"
#include "app/shell/ZKPartyGameEntry.h"
#include "app/shell/ZKRemotePadScreen.h"
#include "app/shell/ZKRotatableViewController.h"
#include "app/shell/ZKWebPageScreen.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Create.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

#include <cstdlib>

namespace {

// Null when the current device has no transmitter; subFunctionCommonPart then opens nothing.
std::shared_ptr<ZKDataTransmitter> featureTransmitter() {
    return ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
}

bool featurePad() {
    return plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad;
}

// Without an app-info record this is a null value, so the page builders can be called either way.
plat::Value featureAppInfo() {
    return ZKSchemaPushController::sharedInstance()->appInfo().value_or(plat::Value());
}

// A page of the maker's site with no host set: the setting's alert instead, and nothing is sent.
bool siteHostMissing() {
    const auto key = ZKFunctionURLs::missingSiteSetting();
    if (key) {
        DiscoveryNotices::showMissingSetting(*key);
    }
    return key.has_value();
}

// Screens that take a start image.
void featureSetStartImage(const std::shared_ptr<plat::ui::ViewController>& screen,
                          const std::optional<plat::Image>& image) {
    // The two base classes are tried in turn. Any other screen, and a null one, is passed over
    // without effect.
    if (auto base = std::dynamic_pointer_cast<ZKBaseViewController>(screen)) {
        base->setStartImage(image);
    } else if (auto table = std::dynamic_pointer_cast<ZKBaseTableViewController>(screen)) {
        table->setStartImage(image);
    }
}

// Looks through a navigation wrapper to its root screen. A controller that is no navigation
// controller is returned itself, and an empty wrapper gives null.
std::shared_ptr<plat::ui::ViewController> featureFirstScreen(
    const std::shared_ptr<plat::ui::ViewController>& controller) {
    auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(controller);
    if (!navigation) {
        return controller;
    }
    const auto& screens = navigation->viewControllers();
    return screens.empty() ? nullptr : screens.front();
}

}  // namespace

// Turns a tile's key into the action run when it is tapped. The actions hold the screen weakly, so
// a block kept after the screen has gone does nothing.
ZKLumoraGridEntryCellData::Block ZKLumoraGridEntryViewController::tileBlock(const std::string& key) {
    using URLs = ZKFunctionURLs;
    using Screen = ZKLumoraGridEntryViewController;
    // A block that runs `body` on this screen while it lives.
    auto run = [weak = weakSelf()](auto body) -> ZKLumoraGridEntryCellData::Block {
        return [weak, body] {
            if (auto screen = weak.lock()) {
                body(*screen);
            }
        };
    };
    // The feature screen is created at the tap, not when the block is built, so every tap gets a
    // new one and the storyboard is looked up at that moment.
    auto feature = [run](unsigned index) {
        return run(
            [index](Screen& screen) { screen.subFunctionCommonPart(screen.createFeatureViewController(index)); });
    };
    // A page of the maker's site.
    auto page = [run](int kind, auto builder) {
        // The host is tested at each tap, so a setting filled in later takes effect without
        // building the tiles again.
        return run([kind, builder](Screen& screen) {
            if (!siteHostMissing()) {
                screen.openWebPage(kind, builder);
            }
        });
    };
    // These builders need only the receiver, while openWebPage expects one that also takes the app
    // info; the inner lambda drops that second argument. No site host is involved, so none is
    // tested.
    auto receiverPage = [run](int kind, std::optional<plat::URL> (*builder)(const URLs::Device&)) {
        return run([kind, builder](Screen& screen) {
            screen.openWebPage(kind,
                               [builder](const URLs::Device& device, const plat::Value&) { return builder(device); });
        });
    };
    auto supportList = [run](const std::string& type) {
        return run([type](Screen& screen) { screen.displaySupportListTableViewControllerWithType(type); });
    };

    if (key == "photo")
        return feature(kFeaturePhoto);
    if (key == "camera")
        return feature(kFeatureCamera);
    if (key == "music")
        return feature(kFeatureMusic);
    if (key == "video")
        return feature(kFeatureMediaList);
    if (key == "document")
        return feature(kFeatureDocument);
    if (key == "cloud_storage")
        return feature(kFeatureCloudStorage);
    if (key == "dlna")
        return supportList("DLNA");
    if (key == "lumoair")
        return supportList("LumoAir");
    if (key == "setting")
        return run([](Screen& screen) { screen.settingButtonClicked(); });
    // This tile has an action that does nothing, which differs from the nullptr an unknown key
    // gets.
    if (key == "lumomirror")
        return [] {};
    if (key == "web")
        return page(0, &URLs::webEntryURLWithDevice);
    if (key == "map")
        return page(1, &URLs::mapURLWithDevice);
    if (key == "social")
        return page(1, &URLs::socialityURLWithDevice);
    if (key == "cloud_video")
        return page(2, &URLs::cloudVideoURLWithDevice);
    if (key == "tv")
        return page(3, &URLs::tvURLWithDevice);
    // The number is the web view type, and it steers more than the browser: subFunctionCommonPart
    // asks for internet access on type 5 unless the receiver is a Chromecast, and
    // pushFunctionController gives types 5 and 6 another navigation wrapper.
    if (key == "comment")
        return page(5, &URLs::commentURLWithDevice);
    if (key == "update")
        return page(5, &URLs::updateURLWithDevice);
    if (key == "aircontrol")
        return receiverPage(6, &URLs::airControlURLWithDevice);
    if (key == "airdisk")
        return receiverPage(6, &URLs::airDiskURLWithDevice);
    if (key == "airsetup")
        return receiverPage(6, &URLs::airSetupURLWithDevice);
    if (key == "radio") {
        // The page comes from the browser's own page server.
        return run([](Screen& screen) {
            if (siteHostMissing()) {
                return;
            }
            // The browser has to exist before the address can be built, because the address
            // contains that browser's own server URL. openWebPage cannot do this, since its
            // builders see only the device and the app info.
            auto browser = screen.createFeatureViewController(kFeatureWebBrowser);
            if (auto stream = std::dynamic_pointer_cast<ZKStreamScreen>(browser)) {
                stream->setWebViewType(7);
                stream->setDocURL(URLs::radioURL(stream->getServerUrl(), screen.m_connectedDevice, featureAppInfo()));
            }
            screen.subFunctionCommonPart(browser);
        });
    }
    if (key == "split_screen") {
        return run([](Screen& screen) {
            if (screen.storyboard()) {
                screen.subFunctionCommonPart(
                    screen.storyboard()->instantiateViewControllerWithIdentifier(kSplitScreenIdentifier));
            }
        });
    }
    if (key == "preference")
        return run([](Screen& screen) { screen.performSegueWithIdentifier(kSeguePreference); });
    if (key == "game")
        return run([](Screen& screen) { screen.openGame(); });
    if (key == "airview") {
        return run([](Screen& screen) {
            // This page is presented directly, with no key sent to the receiver. Passing no type
            // leaves the page screen's web view type as it is.
            screen.openPureWebPage(URLs::airViewURLWithDevice(screen.m_connectedDevice), std::nullopt);
        });
    }
    if (key == "help") {
        return run([](Screen& screen) {
            if (siteHostMissing()) {
                return;
            }
            screen.openPureWebPage(URLs::helpURLWithDevice(screen.m_connectedDevice, featureAppInfo()), 4);
        });
    }
    // An unknown key ends here without an action.
    return nullptr;
}

void ZKLumoraGridEntryViewController::openWebPage(
    int kind,
    const std::function<std::optional<plat::URL>(const std::shared_ptr<ZKPrototypeDevice>&, const plat::Value&)>&
        page) {
    // The type and address must be set before subFunctionCommonPart, which reads the type to
    // decide on the internet check and, later, on the wrapper.
    auto browser = createFeatureViewController(kFeatureWebBrowser);
    if (auto stream = std::dynamic_pointer_cast<ZKStreamScreen>(browser)) {
        stream->setWebViewType(kind);
        stream->setDocURL(page(m_connectedDevice, featureAppInfo()));
    }
    subFunctionCommonPart(browser);
}

void ZKLumoraGridEntryViewController::mainViewHelpButtonClicked() {
    if (siteHostMissing()) {
        return;
    }
    openWebPage(1, &ZKFunctionURLs::lumoraHelpURLWithDevice);
}

void ZKLumoraGridEntryViewController::openPureWebPage(const std::optional<plat::URL>& url,
                                                      std::optional<int> webViewType) {
    // The page's storyboard may not be registered; testing first turns the tap into a log line
    // instead of asking for a storyboard that is not there.
    if (!plat::ui::Storyboard::isRegistered(ZKWebPageScreen::kStoryboardName)) {
        plat::log("ZKLumoraGridEntryViewController: no web page screen");
        return;
    }
    auto screen =
        plat::ui::Storyboard::storyboardWithName(ZKWebPageScreen::kStoryboardName)->instantiateInitialViewController();
    if (auto page = std::dynamic_pointer_cast<ZKWebPageScreen>(screen)) {
        page->setUrl(url);
        if (webViewType) {
            page->setWebViewType(*webViewType);
        }
    }
    auto wrapper = plat::ui::create<ZKRotatableViewController>();
    wrapper->setViewControllers({screen});
    presentViewController(wrapper, true);
}

void ZKLumoraGridEntryViewController::openGame() {
    m_tavroMainViewController = ZKPartyGameEntry::createDuvoReve();
}

std::shared_ptr<plat::ui::ViewController> ZKLumoraGridEntryViewController::createFeatureViewController(
    unsigned index, const std::shared_ptr<void>&) {
    // Music opens through a segue right here, and only if nothing is presented yet. The null
    // result still travels through subFunctionCommonPart, so the receiver is told about the
    // feature, and pushFunctionController then has nothing to present.
    if (index == kFeatureMusic) {
        if (!presentedViewController()) {
            performSegueWithIdentifier(kSegueMusicPlaylist);
        }
        return nullptr;
    }
    std::string identifier;
    switch (index) {
        case kFeaturePhoto:
            identifier = kPhotoIdentifier;
            break;
        case kFeatureDocument:
            identifier = kDocumentIdentifier;
            break;
        case kFeatureWebBrowser:
            identifier = ZKStreamScreen::kIdentifier;
            break;
        case kFeatureCamera:
            identifier = kCameraIdentifier;
            break;
        case kFeatureMediaList:
            identifier = kMediaListIdentifier;
            break;
        case kFeatureCloudStorage:
            // System version 8.0 itself already gets the cloud storage screen; a version such as
            // 7.1.2 is read as 7.1 and gets the Dropbox one.
            identifier = systemVersionNumber() >= 8.0 ? kCloudStorageIdentifier : kDropboxIdentifier;
            break;
        default:
            return nullptr;
    }
    if (!storyboard()) {
        return nullptr;
    }
    auto screen = storyboard()->instantiateViewControllerWithIdentifier(identifier);
    // Any screen of the stream kind gets this setup, whichever index it was created for. The
    // delegate is passed as a weak reference to this screen.
    if (auto stream = std::dynamic_pointer_cast<ZKStreamScreen>(screen)) {
        stream->setEnableHTTPStreaming(true);
        stream->setDelegate(weakSelf());
    }
    return screen;
}

// Opens a feature in steps: the feature key goes to the receiver, then the selected device's
// transmitter starts the display, and only its success callback presents the screen. Each step
// waits for the one before, so a screen never appears here for a receiver that has not answered.
// Without a transmitter nothing happens, not even a message.
void ZKLumoraGridEntryViewController::subFunctionCommonPart(const std::shared_ptr<plat::ui::ViewController>& screen) {
    auto transmitter = featureTransmitter();
    if (!transmitter) {
        return;
    }
    const auto connected = transmitter->connectedDevice();
    const bool chromecast = connected && connected->isKindOfClass(ZKChromecastDevice::kClassName);
    // A Chromecast skips this test. For other receivers a type 5 page is refused with a warning
    // unless the last check found the internet reachable; other types pass.
    if (!chromecast) {
        const auto stream = std::dynamic_pointer_cast<ZKStreamScreen>(screen);
        if (stream && stream->webViewType() == 5 &&
            m_networkReachableValidator->reachableReturn() != ZKLumoraReachable::kReachable) {
            showInternetWarning();
            return;
        }
    }
    auto weak = weakSelf();
    // The number ties the callbacks below to this one start. Each way out calls `waited`: key not
    // sent, no transmitter, started, failed or ended. A second or late call does no harm, because
    // endDisplayWait ignores a number that is no longer current.
    const unsigned wait = beginDisplayWait();
    // The wait ends with the start, on the main queue.
    auto waited = [weak, wait] {
        plat::DispatchQueue::main().async([weak, wait] {
            if (auto owner = weak.lock()) {
                owner->endDisplayWait(wait);
            }
        });
    };
    // On the main queue: the host controller is read there.
    auto keySentOnMain = [weak, screen, waited] {
        auto registry = ZKDeviceController::sharedDeviceController();
        // The selection is read again, since it may have changed while the key was on its way. The
        // transmitter is looked up by the class of the device selected now, which may not be the
        // one that sent the key.
        const auto selected = registry->selectedDevice();
        auto display = selected ? registry->dataTransmitterForClass(selected->className()) : nullptr;
        auto owner = weak.lock();
        if (!display || !owner) {
            waited();
            return;
        }
        // The value stays null unless the host controller has a role; only then does it become an
        // object with a "role" member.
        plat::Value userInfo;
        if (auto host = owner->hostController(); host && !host->role().empty()) {
            userInfo = plat::Value(Json::objectValue);
            userInfo["role"] = host->role();
        }
        // The strong reference is let go before the start, so the screen is not kept alive by this
        // block while the transmitter works.
        owner.reset();
        auto started = [weak, screen, waited] {
            // `waited` queues its block on the main queue before the one below, so the waiting
            // notice is taken down before the feature is presented.
            waited();
            ZKDeviceController::sharedDeviceController()->stopScan();
            plat::DispatchQueue::main().async([weak, screen] {
                auto owner = weak.lock();
                if (!owner) {
                    return;
                }
                // The wait alert is closed first so that it does not remain over the feature
                // screen.
                if (auto alert = owner->hcWaitAlert()) {
                    alert->dismissWithClickedButtonIndex(0, true);
                }
                owner->pushFunctionController(screen);
            });
        };
        auto failed = [weak, waited](const std::optional<plat::Error>& error) {
            waited();
            // A Cast device's failure is said when it has words (its picture receiver did not start).
            const bool said =
                error &&
                (error->domain == kZKGenericDeviceDataTransmitterErrorDomain ||
                 (error->domain == kZKChromecastDataTransmitterErrorDomain && !error->localizedDescription.empty()));
            // A generic transmitter error is shown in any case, a Chromecast one only with a
            // description. No error, or one from another domain, ends the wait silently.
            if (!said) {
                return;
            }
            // A Cast device that did not start its receiver application has ended the session.
            const bool ended = error->domain == kZKChromecastDataTransmitterErrorDomain &&
                               error->code == ZKChromecastDataTransmitter::kConnectError;
            // The description and the flag are copied into the block because it runs after this
            // callback has returned, when the error may be gone.
            plat::DispatchQueue::main().async([weak, description = error->localizedDescription, ended] {
                auto owner = weak.lock();
                if (!owner) {
                    return;
                }
                plat::ui::AlertView::create(plat::localized("Error"), description, {}, plat::localized("OK"))->show();
                if (ended) {
                    owner->returnToOptions();
                }
            });
        };
        // Called when the display stops. It closes a feature screen that is fully shown, but
        // leaves the remote pad and the supported-app lists open, as isWIFIDisplayViewController
        // tells them apart.
        auto ended = [weak, waited] {
            waited();
            plat::DispatchQueue::main().async([weak] {
                auto owner = weak.lock();
                if (!owner) {
                    return;
                }
                if (auto alert = owner->hcWaitAlert()) {
                    alert->dismissWithClickedButtonIndex(0, false);
                }
                const auto presented = owner->presentedViewController();
                // Not while it comes or goes: the feature's own back item may be closing it already.
                if (presented && isWIFIDisplayViewController(presented) && presented->isAppeared()) {
                    owner->dismissViewControllerAnimated(true);
                }
            });
        };
        display->startWifi(started, failed, ended, userInfo);
    };
    auto keySent = [keySentOnMain] {
        // The transmitter may answer on any thread. On the main thread the step runs at once,
        // otherwise it is queued there.
        if (plat::RunLoop::isMainThread()) {
            keySentOnMain();
        } else {
            plat::DispatchQueue::main().async(keySentOnMain);
        }
    };
    // Without the key the receiver is not told, so nothing opens.
    transmitter->sendKey(kKeyFeature, keySent, [waited](const std::optional<plat::Error>&) { waited(); });
}

void ZKLumoraGridEntryViewController::showInternetWarning() {
    plat::ui::AlertView::create(plat::localized("Warning"), plat::localized("This function needs internet ability"), {},
                                plat::localized("OK"))
        ->show();
}

// strtod stops at the second point, so "10.3.1" becomes 10.3. A string with no leading number
// gives 0, which counts as an old system.
double ZKLumoraGridEntryViewController::systemVersionNumber() {
    const auto version = plat::DeviceInfo::shared().systemVersion();
    return std::strtod(version.c_str(), nullptr);
}

// The fetched advertisement comes first and the built-in image is the fallback. The value is read
// when a screen opens, so a picture that arrives later shows from the next screen on.
std::optional<plat::Image> ZKLumoraGridEntryViewController::startImage() const {
    return m_lumoraingADImage ? m_lumoraingADImage : ImageLookup::imageNamed(kStartImageName, "");
}

// A null screen is normal here: music has already opened by its segue, and a feature that could
// not be created has nothing to present.
void ZKLumoraGridEntryViewController::pushFunctionController(const std::shared_ptr<plat::ui::ViewController>& screen) {
    if (!screen) {
        return;
    }
    const auto stream = std::dynamic_pointer_cast<ZKStreamScreen>(screen);
    const bool webNavigation = stream && (stream->webViewType() == 5 || stream->webViewType() == 6);
    std::shared_ptr<plat::ui::NavigationController> wrapper;
    if (webNavigation) {
        wrapper = plat::ui::create<ZKBaseNavigationController>();
    } else {
        wrapper = plat::ui::create<ZKRotatableViewController>();
    }
    wrapper->setViewControllers({screen});
    // The image is given before the presentation, so the screen has it when it appears.
    featureSetStartImage(screen, startImage());
    presentFullScreenViewControllerAnimated(wrapper);
}

void ZKLumoraGridEntryViewController::presentFullScreenViewControllerAnimated(
    const std::shared_ptr<plat::ui::ViewController>& controller) {
    // Both styles have to be set before the controller is presented to take effect.
    controller->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FullScreen);
    controller->setModalTransitionStyle(plat::ui::ModalTransitionStyle::CrossDissolve);
    if (featurePad()) {
        presentViewController(controller, true);
        return;
    }
    // On a device other than a pad the presentation waits for the next turn of the main queue. The
    // block keeps the controller alive until then but not this screen; if the screen has gone,
    // nothing is presented.
    plat::DispatchQueue::main().async([weak = weakSelf(), controller] {
        if (auto screen = weak.lock()) {
            screen->presentViewController(controller, true);
        }
    });
}

void ZKLumoraGridEntryViewController::presentViewControllerAnimated(
    const std::shared_ptr<plat::ui::ViewController>& controller) {
    controller->setModalTransitionStyle(plat::ui::ModalTransitionStyle::CoverVertical);
    // A pad shows the controller as a form sheet over the grid and at once. Other devices show it
    // full screen, again from the main queue.
    if (featurePad()) {
        controller->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FormSheet);
        presentViewController(controller, true);
        return;
    }
    controller->setModalPresentationStyle(plat::ui::ModalPresentationStyle::FullScreen);
    plat::DispatchQueue::main().async([weak = weakSelf(), controller] {
        if (auto screen = weak.lock()) {
            screen->presentViewController(controller, true);
        }
    });
}

// Works by exclusion: whatever is not the remote pad or a supported-app list counts as a display
// screen, even a navigation controller with no screens. A new screen that must survive the end of
// the display has to be added here.
bool ZKLumoraGridEntryViewController::isWIFIDisplayViewController(
    const std::shared_ptr<plat::ui::ViewController>& controller) {
    const auto screen = featureFirstScreen(controller);
    return !std::dynamic_pointer_cast<ZKRemotePadScreen>(screen) &&
           !std::dynamic_pointer_cast<ZKLumoraSupportListTableViewController>(screen);
}

void ZKLumoraGridEntryViewController::prepareForSegue(plat::ui::StoryboardSegue& segue, const std::shared_ptr<void>&) {
    // The playlist comes through the storyboard and not through pushFunctionController, so its
    // start image is set here.
    if (segue.identifier() == kSegueMusicPlaylist) {
        featureSetStartImage(featureFirstScreen(segue.destinationViewController()), startImage());
    }
}

void ZKLumoraGridEntryViewController::displaySupportListTableViewControllerWithType(const std::string& type) {
    // The order matters: cancelling raises the generation, and the attempt must be given the new
    // number. Read before the cancel, it would be stale and the attempt would return at once.
    cancelSupportListRetry();
    supportListAttempt(type, kSupportListRetries, m_supportListGeneration);
}

unsigned ZKLumoraGridEntryViewController::beginDisplayWait() {
    endDisplayWait(m_displayStartGeneration);
    const unsigned generation = ++m_displayStartGeneration;
    // The notice is delayed, so a receiver that answers before kDisplayStartNotice has passed
    // never causes it to show.
    plat::DispatchQueue::main().after(kDisplayStartNotice, [weak = weakSelf(), generation] {
        auto screen = weak.lock();
        if (!screen || generation != screen->m_displayStartGeneration || !screen->view()) {
            return;
        }
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(screen->view(), true);
        hud->setLabelText(plat::localized("Waiting for the receiver..."));
        // The grid stays usable while the receiver is awaited.
        hud->setUserInteractionEnabled(false);
        // Kept as a weak reference, because the HUD belongs to the view; endDisplayWait must
        // therefore lock it and may find it gone.
        screen->m_displayWaitHUD = hud;
    });
    return generation;
}

void ZKLumoraGridEntryViewController::endDisplayWait(unsigned generation) {
    // Only the current wait can be ended. If wait 6 was replaced by wait 8, a late answer to 6
    // stops here and leaves the notice of 8 in place.
    if (generation != m_displayStartGeneration) {
        return;
    }
    // Raising the counter also disarms a timer that has not fired yet; without it the notice could
    // appear after the wait was over.
    ++m_displayStartGeneration;
    if (auto hud = m_displayWaitHUD.lock()) {
        hud->hide(true);
    }
    m_displayWaitHUD.reset();
}

void ZKLumoraGridEntryViewController::cancelSupportListRetry() {
    // Passing the current number always matches, so this ends whatever display wait is running.
    endDisplayWait(m_displayStartGeneration);
    ++m_supportListGeneration;
    // Hiding takes every HUD off the view, so it is done only while a list's own HUD is up.
    // Retries already scheduled are stopped by the raised generation, not by this flag.
    if (m_supportListWaiting) {
        m_supportListWaiting = false;
        plat::ui::ProgressHUD::hideAllHUDsForView(view(), false);
    }
}

// One try to open the list. It ends by presenting the rows, reporting a missing host, warning
// after the last try, or scheduling another try with one fewer left.
void ZKLumoraGridEntryViewController::supportListAttempt(const std::string& type, int retriesLeft,
                                                         unsigned generation) {
    if (generation != m_supportListGeneration) {
        return;
    }
    // Points into the downloader's own map, so it is used only within this call and never carried
    // into the delayed blocks.
    const ZKLumoraSupportListJsonDownloader::RowMap* rows = nullptr;
    if (m_jsonDownloader) {
        const auto& lists = m_jsonDownloader->supportListRowObjects();
        // A type whose list is still empty is treated like a missing one and tried again, so an
        // empty table is not opened.
        if (auto found = lists.find(type); found != lists.end() && !found->second.empty()) {
            rows = &found->second;
        }
    }
    // The wait that led here is over. The flag is set again only when the next HUD is really put
    // up.
    m_supportListWaiting = false;
    if (rows) {
        auto navigation =
            plat::ui::Storyboard::storyboardWithName(ZKLumoraSupportListTableViewController::storyboardName())
                ->instantiateInitialViewController();
        // The list is filled in before it is presented. Its screen sits inside a navigation
        // controller, hence the lookup of the first screen.
        if (auto list =
                std::dynamic_pointer_cast<ZKLumoraSupportListTableViewController>(featureFirstScreen(navigation))) {
            list->setSupportListType(type);
            list->setRemoteHost(ZKDeviceController::sharedDeviceController()->selectedDevice());
            list->setRowObjects(*rows);
        }
        presentViewControllerAnimated(navigation);
        return;
    }
    // Only the maker's cloud fills the lists: without its host no try can ever find them.
    if (const auto missing = ZKFunctionURLs::missingSiteSetting()) {
        DiscoveryNotices::showMissingSetting(*missing);
        return;
    }
    // The count is of retries, not tries: started with 2, the method runs with 2, 1 and 0 left,
    // and the third run without rows shows the warning.
    if (retriesLeft == 0) {
        showInternetWarning();
        return;
    }
    // The generation is tested again once the main queue gets to this block, so a wait cancelled
    // in between puts up no HUD.
    plat::DispatchQueue::main().async([weak = weakSelf(), type, retriesLeft, generation] {
        auto screen = weak.lock();
        if (!screen || generation != screen->m_supportListGeneration) {
            return;
        }
        screen->m_supportListWaiting = true;
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(screen->view(), true);
        hud->setLabelText("Please Wait...");
        // The grid stays usable while the list is awaited; another tile ends the wait.
        hud->setUserInteractionEnabled(false);
        // A tile tapped during the delay may have raised the generation; this retry then returns,
        // since cancelSupportListRetry has already removed the HUD.
        plat::DispatchQueue::main().after(kSupportListRetryDelay, [weak, type, retriesLeft, generation] {
            auto screen = weak.lock();
            if (!screen || generation != screen->m_supportListGeneration) {
                return;
            }
            // The HUD is taken down before the next try, which either presents the list or a
            // message, or puts up its own.
            plat::ui::ProgressHUD::hideAllHUDsForView(screen->view(), true);
            screen->supportListAttempt(type, retriesLeft - 1, generation);
        });
    });
}
