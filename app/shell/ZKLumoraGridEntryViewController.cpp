/*
 * Runs the main screen: it connects to the selected receiver, shows tiles in a body and a footer
 * grid, and reacts to the receiver's messages. viewDidAppear leads to wrapper, which opens the
 * options when nothing is selected and otherwise connects; a connection then sends two keys in
 * turn before the tiles are asked for. Transmitter callbacks that touch the screen hop to the main
 * queue with a weak reference. ZKDeviceController holds the shared selection, and leaveReceiver
 * clears it on Back, in the background and at termination.
 */
#include "app/shell/ZKLumoraGridEntryViewController.h"

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKLumoraSupportListJsonDownloader.h"
#include "app/cloud/ZKSchemaBaseInfoController.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/receivers/ImageLookup.h"
#include "app/receivers/LumoraCheck.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/Zorkon.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/shell/ZKHostControlController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/ZKNotificationNames.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Looked up at each use instead of being stored, because the selection can change between two
// steps of a connection. The result can be null, so callers test it.
std::shared_ptr<ZKDataTransmitter> gridEntryTransmitter() {
    return ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
}

// Keys whose answers are of no interest.
void gridEntrySendKey(int64_t key) {
    // With no transmitter the key is dropped silently, which lets callers send without first
    // asking whether a receiver is selected.
    if (auto transmitter = gridEntryTransmitter()) {
        transmitter->sendKey(
            key, [] {}, [](const std::optional<plat::Error>&) {});
    }
}

// Image views take a shared image, so the optional is copied into one; an empty optional becomes
// null, which leaves the view without a picture.
std::shared_ptr<const plat::Image> gridEntrySharedImage(const std::optional<plat::Image>& image) {
    return image ? std::make_shared<const plat::Image>(*image) : nullptr;
}

}  // namespace

// The lambda takes an unsigned char because std::tolower is undefined for negative values other
// than EOF, which bytes above 127 would be where char is signed.
std::string ZKLumoraGridEntryViewController::lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The observers hold the screen weakly and would do nothing after its death, but their
// registrations would stay in the centre for good.
ZKLumoraGridEntryViewController::~ZKLumoraGridEntryViewController() {
    auto& center = plat::NotificationCenter::defaultCenter();
    for (const auto& token : m_observers) {
        center.removeObserver(token);
    }
}

// Needs a shared_ptr to own the screen already, so neither this nor weakSelf can be used in the
// constructor.
std::shared_ptr<ZKLumoraGridEntryViewController> ZKLumoraGridEntryViewController::self() {
    return std::static_pointer_cast<ZKLumoraGridEntryViewController>(shared_from_this());
}

std::weak_ptr<ZKLumoraGridEntryViewController> ZKLumoraGridEntryViewController::weakSelf() {
    return self();
}

// Registration happens here and not in the constructor because each observer needs weakSelf, which
// works only once the screen has a shared owner.
void ZKLumoraGridEntryViewController::init() {
    ViewController::init();
    auto& center = plat::NotificationCenter::defaultCenter();
    const void* application = &plat::ui::Application::shared();
    // One closure serves all five handlers by taking a member function pointer. The three
    // application notifications are accepted from the shared application object only, while the
    // two drawing ones pass null and accept any sender.
    auto observe = [&](const std::string& name, const void* object,
                       void (ZKLumoraGridEntryViewController::*handler)()) {
        m_observers.push_back(center.addObserver(name, object, [weak = weakSelf(), handler](const plat::Notification&) {
            if (auto screen = weak.lock()) {
                ((*screen).*handler)();
            }
        }));
    };
    observe(plat::ui::UIApplicationDidEnterBackgroundNotification, application,
            &ZKLumoraGridEntryViewController::didEnterBackground);
    observe(plat::ui::UIApplicationWillEnterForegroundNotification, application,
            &ZKLumoraGridEntryViewController::willEnterForeground);
    observe(plat::ui::UIApplicationWillTerminateNotification, application,
            &ZKLumoraGridEntryViewController::willTerminate);
    observe(kZKNotificatoinDrawingViewWillAppear, nullptr, &ZKLumoraGridEntryViewController::drawingViewWillAppear);
    observe(kZKNotificatoinDrawingViewWillDisppear, nullptr,
            &ZKLumoraGridEntryViewController::drawingViewWillDisappear);
    // Both helpers are members of this screen, so they are handed a weak reference back to it; a
    // strong one could keep the screen alive through its own member.
    m_networkReachableValidator = ZKLumoraReachable::create(weakSelf());
    m_updateChecker = plat::services::VersionChecker::create(weakSelf());
}

void ZKLumoraGridEntryViewController::viewDidLoad() {
    m_bodyCellAppDataArray.clear();
    m_footerCellAppDataArray.clear();
    ViewController::viewDidLoad();
    // Has to run before the rest of this method, which attaches the long press to the logo view
    // created there.
    layoutInCode();
    auto& center = plat::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(kZKMediaPlayerViewControllerDidShareToFacebookNotification, nullptr,
                                             [weak = weakSelf()](const plat::Notification& note) {
                                                 if (auto screen = weak.lock()) {
                                                     screen->mediaPlayerDidShareToFacebook(note);
                                                 }
                                             }));
    m_debuggingModeGesture = std::make_shared<plat::ui::LongPressGestureRecognizer>(
        [weak = weakSelf()](plat::ui::GestureRecognizer& gesture) {
            if (auto screen = weak.lock()) {
                screen->toggleDebuggingMode(gesture);
            }
        });
    m_debuggingModeGesture->setMinimumPressDuration(kDebuggingModePressDuration);
    m_lumoraLogoImageView->addGestureRecognizer(m_debuggingModeGesture);
    // The logo must accept touches for the long press to reach its recogniser.
    m_lumoraLogoImageView->setUserInteractionEnabled(true);
    // The debugging flag is kept in the user defaults, so the logo's tint is restored from it at
    // load; toggleDebuggingMode changes both together later.
    setViewBackgroundColorHighlighted(m_lumoraLogoImageView,
                                      plat::UserDefaults::standard().boolForKey(kZKIsURLDebugMode));
    m_observers.push_back(
        center.addObserver(kLumora3rdAppLeaveNotification, nullptr, [weak = weakSelf()](const plat::Notification&) {
            if (auto screen = weak.lock()) {
                screen->_3rdAppLeave();
            }
        }));
}

// Places everything with fixed frames computed once from the root view's bounds. In a 1024 by 768
// view the logo spans x 362 to 662 and y 10 to 90, the body grid starts at y 100 and is 558 high,
// and the footer grid fills the last 110 points from y 658.
void ZKLumoraGridEntryViewController::layoutInCode() {
    const auto root = view();
    root->setBackgroundColor(plat::Color::whiteColor());
    const auto bounds = root->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    const double logoHeight = 80;
    const double footerHeight = 110;

    m_lumoraLogoImageView = plat::ui::ImageView::create();
    m_lumoraLogoImageView->setFrame(plat::ui::Rect(width / 2 - 150, 10, 300, logoHeight));
    root->addSubview(m_lumoraLogoImageView);

    // The bar's buttons are system buttons: their titles take the tint, which reads on the white
    // screen.
    const double barButtonY = 10 + logoHeight / 2 - 22;
    // With the logo 80 high, barButtonY is 28, which centres a 44-point button at y 50, the logo's
    // own middle. The action is a member function pointer called through a weak reference, because
    // the screen's view holds the button.
    auto barButton = [&](double x, double buttonWidth, const std::string& title,
                         void (ZKLumoraGridEntryViewController::*action)()) {
        auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::System);
        button->setFrame(plat::ui::Rect(x, barButtonY, buttonWidth, 44));
        button->setTitle(title, plat::ui::ControlStateNormal);
        button->addTarget(
            [weak = weakSelf(), action](plat::ui::Control&) {
                if (auto screen = weak.lock()) {
                    ((*screen).*action)();
                }
            },
            plat::ui::ControlEventTouchUpInside);
        root->addSubview(button);
        return button;
    };
    // The way back from the receiver, at the bar's leading end as a bar's back item sits.
    m_backButton = barButton(10, kBackButtonWidth, plat::localized("Back"), &ZKLumoraGridEntryViewController::back);

    // Sits 8 points after the back button and is centred at y 50 like the rest of the bar. It
    // starts hidden, and resetAllCollectionViews hides it again whenever the tiles go.
    m_wifiModeImageView = plat::ui::ImageView::create();
    m_wifiModeImageView->setFrame(plat::ui::Rect(18 + kBackButtonWidth, 10 + logoHeight / 2 - 16, 32, 32));
    m_wifiModeImageView->setHidden(true);
    root->addSubview(m_wifiModeImageView);

    m_mainViewHelpButton = barButton(width - 54, 44, "?", &ZKLumoraGridEntryViewController::mainViewHelpButtonClicked);

    // Tiles per idiom: a picture over its title.
    const bool pad = plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad;
    const plat::ui::Size item = pad ? plat::ui::Size{110, 100} : plat::ui::Size{76, 84};
    const double iconSide = pad ? 64 : 48;
    const double titleHeight = pad ? 24 : 18;
    // Both grids share the cell recipe and differ in frame and scroll direction.
    auto makeGrid = [&](const plat::ui::Rect& frame, plat::ui::CollectionViewScrollDirection direction) {
        auto layout = std::make_shared<plat::ui::CollectionViewFlowLayout>();
        layout->itemSize = item;
        layout->minimumLineSpacing = 10;
        layout->scrollDirection = direction;
        auto grid = plat::ui::CollectionView::create(frame, layout);
        // Builds an empty cell; collectionViewCellForItemAtIndexPath later finds the three
        // subviews by their tags and fills them. The sizes are captured by value because the grid
        // runs this closure after layoutInCode has returned.
        grid->registerClass(kCellIdentifier, [item, iconSide, titleHeight] {
            auto cell = plat::ui::CollectionViewCell::create(plat::ui::Rect(0, 0, item.width, item.height));
            // Centres the picture across the tile: (110 - 64) / 2 leaves 23 points each side on a
            // pad, (76 - 48) / 2 leaves 14 otherwise. Picture, gap and title take 94 of 100 points
            // in height on a pad and 72 of 84 otherwise, so changing one size means checking the
            // others.
            const plat::ui::Rect iconFrame((item.width - iconSide) / 2, 0, iconSide, iconSide);
            auto icon = plat::ui::ImageView::create();
            icon->setFrame(iconFrame);
            icon->setTag(kCellIconTag);
            cell->contentView()->addSubview(icon);
            // Has the icon's frame and is added after it, so it draws on top once it is unhidden.
            auto pressed = plat::ui::ImageView::create();
            pressed->setFrame(iconFrame);
            pressed->setTag(kCellPressedTag);
            pressed->setHidden(true);
            cell->contentView()->addSubview(pressed);
            auto title = plat::ui::Label::create(plat::ui::Rect(0, iconSide + 6, item.width, titleHeight));
            title->setTag(kCellTitleTag);
            title->setTextAlignment(plat::TextAlignment::Center);
            cell->contentView()->addSubview(title);
            return cell;
        });
        // The grid members are assigned only after makeGrid returns. A question the grid asks
        // during this first call therefore matches neither member in tilesOf and is answered with
        // zero items.
        grid->setDataSource(weakSelf());
        grid->setDelegate(self());
        root->addSubview(grid);
        return grid;
    };
    const double top = 20 + logoHeight;
    // The clamp matters in a view lower than 210 points, where the bar and footer leave nothing
    // and the height would turn negative.
    m_bodyCollectionView = makeGrid(plat::ui::Rect(0, top, width, std::max(0.0, height - top - footerHeight)),
                                    plat::ui::CollectionViewScrollDirection::Vertical);
    m_footerCollectionView = makeGrid(plat::ui::Rect(0, height - footerHeight, width, footerHeight),
                                      plat::ui::CollectionViewScrollDirection::Horizontal);
}

// The logo is chosen anew at each appearance, since the selection may have changed while another
// screen was up.
void ZKLumoraGridEntryViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const auto selected = ZKDeviceController::sharedDeviceController()->selectedDevice();
    m_lumoraLogoImageView->setImage(gridEntrySharedImage(lumoraLogoImageWithDevice(selected)));
}

// Runs at first display and again whenever a full-screen presentation over this screen closes,
// which makes it the common place to decide what comes next.
void ZKLumoraGridEntryViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!plat::UserDefaults::standard().boolForKey(kZKGettingStartInstalled)) {
        performSegueWithIdentifier(kSegueGuidance);
    }
    // The exchange reads and clears the flag, so returnToOptions gets exactly one opening of the
    // options. The return skips wrapper, which could otherwise reconnect to a device that is still
    // selected.
    if (std::exchange(m_optionsOnReappearing, false)) {
        showOptionsController();
        return;
    }
    wrapper();
}

unsigned ZKLumoraGridEntryViewController::supportedInterfaceOrientations() {
    return Zorkon::supportedInterfaceOrientations();
}

// Decides the next step from the shared selection: no device opens the options, and a device whose
// transmitter has no connection gets one. An existing connection is left alone, so closing a
// screen does not reconnect.
void ZKLumoraGridEntryViewController::wrapper() {
    // Both values must be set before the duration is taken; didEnterBackground applies the same
    // condition.
    if (m_lumoraFunctionStartDate && m_currentLumoraState) {
        getDateDurationAndSetToUserDefault();
    }
    auto registry = ZKDeviceController::sharedDeviceController();
    const auto selected = registry->selectedDevice();
    if (!selected) {
        showOptionsController();
        return;
    }
    auto transmitter = registry->dataTransmitterForCurrentDevice();
    if (transmitter && !transmitter->connectedDevice()) {
        connectToRemoteDevice(selected);
    }
}

void ZKLumoraGridEntryViewController::showOptionsController() {
    // Over the first-run guide (or any screen still up) the options wait: this screen appears
    // again when that one closes, and its wrapper comes back here.
    if (presentedViewController()) {
        return;
    }
    performSegueWithIdentifier(kSegueOptions);
}

// Used when the receiver drops the connection or asks for it to end. With nothing on top it opens
// the options at once; otherwise it closes what is up and leaves the opening to viewDidAppear
// through m_optionsOnReappearing. It can run twice for one return, because a running transition
// makes it start over afterwards.
void ZKLumoraGridEntryViewController::returnToOptions() {
    // Nothing waits for the receiver any more.
    endDisplayWait(m_displayStartGeneration);
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), false);
    resetAllCollectionViews();
    auto presented = presentedViewController();
    if (!presented) {
        showOptionsController();
        return;
    }
    // A presented navigation controller is judged by its root, so options or a guide with further
    // screens pushed on top still count as such.
    auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(presented);
    auto bottom =
        navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front() : presented;
    // The options or the guide are already in front, so nothing is closed and the flag stays off.
    if (std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(bottom) ||
        std::dynamic_pointer_cast<ZKLumoraIntroGuideViewController>(bottom)) {
        return;
    }
    // viewDidAppear opens the options once the screen is closed.
    m_optionsOnReappearing = true;
    // The party game goes on without the TV (its joiners never used it): its screen closes when
    // the player leaves the game.
    if (isGameScreen(presented)) {
        return;
    }
    // A screen still coming or going (the display's end may be closing it already) is looked at
    // again once that is over.
    for (auto screen = presented; screen; screen = screen->presentedViewController()) {
        if (const auto transition = screen->transitionCoordinator()) {
            // Both conditions are tested again at the end of the transition: viewDidAppear may
            // have used up the flag by then, or the screen may be gone, and in either case there
            // is nothing left to close.
            transition->animateAlongsideTransition({}, [weak = weakSelf()] {
                auto main = weak.lock();
                if (main && main->m_optionsOnReappearing && main->presentedViewController()) {
                    main->returnToOptions();
                }
            });
            return;
        }
    }
    // Once the dismissal is done this screen appears again, and viewDidAppear finds the flag set.
    dismissViewControllerAnimated(false);
}

// Two shared pointers of which neither orders before the other have the same owner, so this
// compares identity without converting between their types. The null tests are needed because two
// empty pointers would also count as equal.
bool ZKLumoraGridEntryViewController::isGameScreen(const std::shared_ptr<plat::ui::ViewController>& screen) const {
    return m_tavroMainViewController && screen && !m_tavroMainViewController.owner_before(screen) &&
           !screen.owner_before(m_tavroMainViewController);
}

void ZKLumoraGridEntryViewController::connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device) {
    // The HUD is for a connection that starts with no tiles to look at; with tiles in place a
    // reconnection runs without it.
    if (m_bodyCellAppDataArray.empty()) {
        auto hud = plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
        hud->setLabelText(plat::localized("Connecting to device..."));
    }
    auto transmitter = gridEntryTransmitter();
    if (!transmitter) {
        return;
    }
    plat::Value userInfo(Json::objectValue);
    userInfo["hostname"] = plat::ui::Device::currentDevice().name();
    userInfo["os"] = "ios";
    userInfo["country"] = "tw";
    auto weak = weakSelf();
    // The steps after a connection are chained: the screen's records are set first, then kKeyMain
    // is sent, kKeyReady follows only when that succeeds, and the tiles are built only when
    // kKeyReady succeeds too.
    auto success = [weak](const std::shared_ptr<ZKPrototypeDevice>& connected) {
        plat::DispatchQueue::main().async([weak, connected] {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            ZKSchemaPushController::sharedInstance()->setDeviceHost(connected);
            screen->m_connectedDevice = connected;
            // Replaces whatever an earlier connection left with a new, empty value; the marks are
            // dealt with at the end of the chain, once the tiles have been asked for.
            screen->m_marksAwaitingTiles.emplace();
            screen->uploadLanguageToRemote(connected);
            screen->m_networkReachableValidator->startValidation();
            auto transmitter = gridEntryTransmitter();
            if (!transmitter) {
                return;
            }
            transmitter->addMessageListener(weak, nullptr, [](const std::optional<plat::Error>&) {});
            // A failed key leaves the HUD up: without a control channel nothing more can be done.
            transmitter->sendKey(
                kKeyMain,
                [weak] {
                    // The transmitter is fetched again because the user may have gone back while
                    // the first key was under way; then the chain simply stops here.
                    if (auto transmitter = gridEntryTransmitter()) {
                        transmitter->sendKey(
                            kKeyReady,
                            [weak] {
                                // The answer to a key is not assumed to arrive on the main thread,
                                // and the HUD and tiles may be changed only there.
                                plat::DispatchQueue::main().async([weak] {
                                    auto screen = weak.lock();
                                    if (!screen) {
                                        return;
                                    }
                                    plat::ui::ProgressHUD::hideAllHUDsForView(screen->view(), true);
                                    auto transmitter = gridEntryTransmitter();
                                    // Uses the device connected at this moment, not the one
                                    // captured earlier; it is null if the transmitter has gone in
                                    // the meantime.
                                    screen->validateCollectionViewCellData(transmitter ? transmitter->connectedDevice()
                                                                                       : nullptr);
                                    screen->markTilesAwaitingTheBuild();
                                });
                            },
                            [](const std::optional<plat::Error>&) {});
                    }
                },
                [](const std::optional<plat::Error>&) {});
        });
    };
    auto failure = [weak](const std::optional<plat::Error>& error, const std::shared_ptr<ZKPrototypeDevice>&) {
        // The text is copied out before the hop, since the error is only a reference and need not
        // outlive this call.
        const std::string description = error ? error->localizedDescription : std::string();
        plat::DispatchQueue::main().async([weak, description] {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            // The HUD goes first so it does not cover the alert; the options then let the user
            // choose again.
            plat::ui::ProgressHUD::hideAllHUDsForView(screen->view(), false);
            plat::ui::AlertView::create(plat::localized("Error"), description, {}, plat::localized("OK"))->show();
            screen->showOptionsController();
        });
    };
    transmitter->connectToRemoteDevice(device, success, failure, weakSelf(), userInfo);
}

// Sends the app's language as a small JSON file in a multipart form. The upload runs beside the
// connection and its result is ignored, so a failure holds nothing up.
void ZKLumoraGridEntryViewController::uploadLanguageToRemote(const std::shared_ptr<ZKPrototypeDevice>& device) {
    if (!device) {
        return;
    }
    const auto url = ZKSchemaBaseInfoController::receiverPageURL(*device, "cgi-bin/upload.cgi");
    if (!url) {
        plat::log("ZKLumoraGridEntryViewController: no usable receiver address; the language is not uploaded");
        return;
    }
    const auto appInfo = ZKSchemaPushController::sharedInstance()->appInfo();
    plat::Value info(Json::objectValue);
    info["schema_version"] = "1";
    // Without usable app info the file is still sent, with "schema_version" set to "1" and a null
    // "language".
    info["language"] = appInfo && appInfo->isObject() ? (*appInfo)["language"] : plat::Value();
    const std::string json = plat::writeJson(info);
    plat::http::MultipartPart part;
    part.name = "fileName";
    part.fileName = "appInfo.json";
    part.mimeType = "application/json";
    part.bytes = plat::Data(json.begin(), json.end());
    auto request = plat::http::HttpClientRequest::postMultipart(*url, {part});
    request.acceptContentType("text/html");
    plat::http::HttpClient::send(std::move(request), [](const plat::http::HttpResult&) {});
}

// The order matters: the transmitter is found through the current selection, so disconnecting and
// stopping the display come before the selection is cleared. Afterwards wrapper sees no device and
// opens the options.
void ZKLumoraGridEntryViewController::leaveReceiver() {
    auto registry = ZKDeviceController::sharedDeviceController();
    if (auto transmitter = registry->dataTransmitterForCurrentDevice()) {
        transmitter->disconnectRemoteDevice();
    }
    // Fetched a second time so that the stop goes to whatever is current after the disconnect.
    if (auto transmitter = registry->dataTransmitterForCurrentDevice()) {
        transmitter->stopWifiDisplay();
    }
    registry->unregisterAllScannerForAllDevices();
    registry->setSelectedDevice(nullptr);
    // It closes its alert on the way out.
    m_hostController.reset();
}

void ZKLumoraGridEntryViewController::back() {
    // A connection still under way is dropped with its HUD.
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), false);
    // The retry is cancelled before the receiver is left, so it cannot fire for a receiver that is
    // no longer selected.
    cancelSupportListRetry();
    leaveReceiver();
    resetAllCollectionViews();
    showOptionsController();
}

// Returning false leaves the gesture unhandled while another screen is up; true reports that it
// was used as Back.
bool ZKLumoraGridEntryViewController::accessibilityPerformEscape() {
    if (presentedViewController()) {
        return false;
    }
    back();
    return true;
}

// Empties the arrays before reloading, because the grids ask them for their counts. The null tests
// are needed since the background and foreground observers exist from init on and may fire before
// the view is loaded.
void ZKLumoraGridEntryViewController::resetAllCollectionViews() {
    m_bodyCellAppDataArray.clear();
    m_footerCellAppDataArray.clear();
    // No tiles, no receiver: its connection mark goes with them.
    if (m_wifiModeImageView) {
        m_wifiModeImageView->setHidden(true);
    }
    if (m_bodyCollectionView) {
        m_bodyCollectionView->reloadData();
    }
    if (m_footerCollectionView) {
        m_footerCollectionView->reloadData();
    }
}

void ZKLumoraGridEntryViewController::settingButtonClicked() {
    gridEntrySendKey(kKeySetting);
    showSettingViewController();
}

// Reached from the button and from the receiver's own setting messages. The guard makes a message
// that arrives while a screen is up do nothing, so the settings are not presented twice.
void ZKLumoraGridEntryViewController::showSettingViewController() {
    if (presentedViewController()) {
        return;
    }
    // The display is stopped before the settings open, whichever side asked for them.
    if (auto transmitter = gridEntryTransmitter()) {
        transmitter->stopWifiDisplay();
    }
    performSegueWithIdentifier(kSegueSetting);
}

void ZKLumoraGridEntryViewController::sendRemoteMessages() {
    if (ZKDeviceController::sharedDeviceController()->selectedDevice()) {
        gridEntrySendKey(kKeyReady);
    }
}

// Leaves the receiver completely, so coming back starts from the options. The support list's retry
// and the downloader's queue are cancelled as well, so neither carries on behind the user's back.
void ZKLumoraGridEntryViewController::didEnterBackground() {
    cancelSupportListRetry();
    leaveReceiver();
    // For these two states the start and state are dropped without taking a duration; any other
    // running state has its duration taken.
    if (m_currentLumoraState && (*m_currentLumoraState == "lumoair" || *m_currentLumoraState == "dlna")) {
        m_currentLumoraState.reset();
        m_lumoraFunctionStartDate.reset();
    } else if (m_lumoraFunctionStartDate && m_currentLumoraState) {
        getDateDurationAndSetToUserDefault();
    }
    m_lumoraingADImage.reset();
    // Changes at each trip to the background, so a number noted before it no longer matches
    // afterwards.
    ++m_foregroundPeriod;
    if (m_jsonDownloader) {
        m_jsonDownloader->cancelAllQueue();
    }
}

void ZKLumoraGridEntryViewController::willEnterForeground() {
    // The selection went with the background, so this reaches no receiver.
    gridEntrySendKey(kKeyReady);
    // The tiles are emptied and any screen closed before wrapper runs, because
    // showOptionsController does nothing while another screen is presented.
    plat::DispatchQueue::main().async([weak = weakSelf()] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        screen->resetAllCollectionViews();
        screen->dismissViewControllerAnimated(false);
        screen->wrapper();
    });
}

void ZKLumoraGridEntryViewController::willTerminate() {
    // Has to go out before leaveReceiver clears the selection, after which no transmitter would be
    // found for it.
    gridEntrySendKey(kKeyTerminate);
    // The receiver is left as Back leaves it: every goodbye is on its way before the quit's wait.
    cancelSupportListRetry();
    leaveReceiver();
}

void ZKLumoraGridEntryViewController::_3rdAppLeave() {
    if (presentedViewController()) {
        dismissViewControllerAnimated(true, [] { plat::logDebug("3rd Game Center Ended"); });
    }
}

// Picks a suffix for the logo's name. No device, or a kind not tested here, gives an empty suffix;
// an offline device gets the same "-Pro" as a Pro receiver.
std::optional<plat::Image> ZKLumoraGridEntryViewController::lumoraLogoImageWithDevice(
    const std::shared_ptr<ZKPrototypeDevice>& device) {
    static const std::string kLogo = "lumora_happy";
    if (!device) {
        return ImageLookup::imageNamed(kLogo, "");
    }
    std::string suffix;
    if (device->isKindOfClass(ZKGenericDevice::kClassName)) {
        // The Pro test comes first, so a device that passes both tests gets "-Pro" and not a
        // suffix made from its type.
        if (LumoraCheck::isLumoraProDevice(*device)) {
            suffix = "-Pro";
        } else if (LumoraCheck::isLumoraDevice(*device)) {
            const auto generic = std::dynamic_pointer_cast<ZKGenericDevice>(device);
            const auto type = generic && generic->remoteHost() ? generic->remoteHost()->type() : std::nullopt;
            // A type of "HD" gives "-hd"; a device without a host or type gives "-(null)".
            suffix = "-" + lowercased(type.value_or("(null)"));
        }
    } else if (device->isKindOfClass(ZKOfflineDevice::kClassName)) {
        suffix = "-Pro";
    }
    return ImageLookup::imageNamed(kLogo, suffix);
}

void ZKLumoraGridEntryViewController::setViewBackgroundColorHighlighted(const std::shared_ptr<plat::ui::View>& view,
                                                                        bool highlighted) {
    view->setBackgroundColor(highlighted ? plat::Color{0, 122.0 / 255.0, 1.0, 1.0} : plat::Color::clearColor());
}

// A long press reports several states, so only its beginning counts; otherwise one press could
// flip the flag more than once.
void ZKLumoraGridEntryViewController::toggleDebuggingMode(plat::ui::GestureRecognizer& gesture) {
    if (gesture.state() != plat::ui::GestureRecognizerState::Began) {
        return;
    }
    auto& defaults = plat::UserDefaults::standard();
    const bool debugging = !defaults.boolForKey(kZKIsURLDebugMode);
    defaults.setBool(debugging, kZKIsURLDebugMode);
    defaults.synchronize();
    setViewBackgroundColorHighlighted(m_lumoraLogoImageView, debugging);
}

// The message is copied into the closure, as the reference may be gone by the time the main queue
// runs it.
void ZKLumoraGridEntryViewController::didReceiveMessage(const std::string& message,
                                                        const std::shared_ptr<ZKRemoteHost>&) {
    plat::DispatchQueue::main().async([weak = weakSelf(), message] {
        if (auto screen = weak.lock()) {
            screen->handleMessage(message);
        }
    });
}

// Matches without regard to case, so "STATUS_DLNA_ON" and "status_dlna_on" do the same. Text that
// matches no branch is ignored.
void ZKLumoraGridEntryViewController::handleMessage(const std::string& message) {
    const std::string folded = lowercased(message);
    if (folded == "launch_keyboard") {
        plat::NotificationCenter::defaultCenter().post(kZKLumoraSettingViewControllerShowVirtualKeyboardNotification);
    } else if (folded == "setting_change_to" || folded == "status_setting") {
        // The constant is lowercased as well, since a capital letter in it could never match the
        // folded message.
        showSettingViewController();
    } else if (folded == lowercased(kZKRemoteHostMessageTCPDisconnected)) {
        Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error"),
                                                plat::localized("Disconnected by device") + "(Remote Control)");
        returnToOptions();
    } else if (folded == "status_dlna_on") {
        displaySupportListTableViewControllerWithType("DLNA");
    } else if (folded == "status_lumoair_on") {
        displaySupportListTableViewControllerWithType("LumoAir");
    } else if (folded == "status_miracast_off") {
        gridEntrySendKey(kKeyMain);
    }
}

void ZKLumoraGridEntryViewController::transmitterHostControlRoleDidChange(const Transmitter& transmitter) {
    if (!transmitter) {
        return;
    }
    // Role and device are read from the transmitter before the hop, so the main queue works with
    // the values of this very change. A missing role becomes an empty string.
    plat::DispatchQueue::main().async(
        [weak = weakSelf(), role = transmitter->role().value_or(""), device = transmitter->connectedDevice()] {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            auto& controller = screen->m_hostController;
            // The first report after a connection only creates the controller and rebuilds no
            // tiles. leaveReceiver discards it, so the next receiver starts here again.
            if (!controller) {
                controller = ZKHostControlController::create(role);
                return;
            }
            // Compared before setRole overwrites the old value; a repeated report of the same role
            // leaves the tiles as they are.
            const bool rebuild = controller->role() != role;
            controller->setRole(role);
            if (rebuild) {
                screen->validateCollectionViewCellData(device);
            }
        });
}

// Returns true when the question is passed on towards the user and false when a preference has
// already settled it. In the second case the completion runs at once, on the caller's thread and
// before the return.
bool ZKLumoraGridEntryViewController::transmitterHostControlDidReceiveAskRequestStream(
    const Transmitter&, const std::string& guest, const std::string& name, ZKHostControlCompletionBlock completion) {
    const auto& defaults = plat::UserDefaults::standard();
    // Tested first, so with both preferences on the guest is refused.
    if (defaults.boolForKey(kLumoraPreferenceDoNotDisturb)) {
        if (completion) {
            completion(false);
        }
        return false;
    }
    if (defaults.boolForKey(kLumoraPreferenceAllowRequest)) {
        if (completion) {
            completion(true);
        }
        return false;
    }
    // The controller is created and dropped on the main queue, so it is looked up there too and
    // not on the caller's thread.
    plat::DispatchQueue::main().async([weak = weakSelf(), guest, name, completion] {
        auto screen = weak.lock();
        if (screen && screen->m_hostController) {
            // The wrapper gives the controller a callable that can always be run, even when the
            // transmitter passed an empty completion.
            screen->m_hostController->requestFromClient(guest, name, [completion](bool allow) {
                if (completion) {
                    completion(allow);
                }
            });
        }
    });
    return true;
}

void ZKLumoraGridEntryViewController::transmitterHostControlDidReceiveCancelRequestStream(const Transmitter&,
                                                                                          const std::string& guest) {
    // Requests take the same serial queue, so a withdrawal that follows its request is also
    // handled after it.
    plat::DispatchQueue::main().async([weak = weakSelf(), guest] {
        auto screen = weak.lock();
        if (screen && screen->m_hostController) {
            screen->m_hostController->requestCancelFromClient(guest);
        }
    });
}

void ZKLumoraGridEntryViewController::transmitterHostControlDidAskedToDisconnect(const Transmitter&) {
    plat::DispatchQueue::main().async([weak = weakSelf()] {
        if (auto screen = weak.lock()) {
            screen->returnToOptions();
        }
    });
}

void ZKLumoraGridEntryViewController::transmitterHostControlWaitForResponse(const Transmitter&) {
    plat::DispatchQueue::main().async([weak = weakSelf()] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        // This screen is the alert's delegate, so Cancel arrives in alertViewClickedButtonAtIndex
        // and withdraws the request. The error and denial alerts in this class pass no delegate
        // and so trigger nothing there.
        auto alert =
            plat::ui::AlertView::create(plat::localized("Host Control"), plat::localized("Waiting for host to reply"),
                                        weak, plat::localized("Cancel"));
        // Kept so that a denial can close the alert before the user answers it.
        screen->m_hcWaitAlert = alert;
        alert->show();
    });
}

void ZKLumoraGridEntryViewController::transmitterHostControlDenyFromHost(const Transmitter&) {
    plat::DispatchQueue::main().async([weak = weakSelf()] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        // The host said no: nothing waits for the receiver any more.
        screen->endDisplayWait(screen->m_displayStartGeneration);
        // The waiting alert may already be gone, hence the test. It is closed without animation
        // before the denial is shown, so the two do not overlap.
        if (auto alert = screen->hcWaitAlert()) {
            alert->dismissWithClickedButtonIndex(0, false);
        }
        plat::ui::AlertView::create(plat::localized("Host Control"),
                                    plat::localized("Host denied your projection request"), {}, plat::localized("OK"))
            ->show();
    });
}

// The waiting alert has Cancel as its only button, so the index is not looked at. Without a
// selection there is no transmitter to withdraw from, and the tap only closes the alert.
void ZKLumoraGridEntryViewController::alertViewClickedButtonAtIndex(plat::ui::AlertView&, long) {
    auto registry = ZKDeviceController::sharedDeviceController();
    const auto selected = registry->selectedDevice();
    if (!selected) {
        return;
    }
    if (auto transmitter = registry->dataTransmitterForClass(selected->className())) {
        transmitter->cancelRequest();
    }
}

// Tells the grids apart by address, since both share this screen as data source. Null means
// neither, which the callers treat as having no tiles.
ZKLumoraGridEntryViewController::Tiles* ZKLumoraGridEntryViewController::tilesOf(const plat::ui::CollectionView& view) {
    if (&view == m_bodyCollectionView.get()) {
        return &m_bodyCellAppDataArray;
    }
    if (&view == m_footerCollectionView.get()) {
        return &m_footerCellAppDataArray;
    }
    return nullptr;
}

long ZKLumoraGridEntryViewController::collectionViewNumberOfItemsInSection(plat::ui::CollectionView& view, long) {
    const auto* tiles = tilesOf(view);
    return tiles ? static_cast<long>(tiles->size()) : 0;
}

std::shared_ptr<plat::ui::CollectionViewCell> ZKLumoraGridEntryViewController::collectionViewCellForItemAtIndexPath(
    plat::ui::CollectionView& view, const plat::ui::IndexPath& path) {
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    const auto* tiles = tilesOf(view);
    // Guards the remainder below against division by zero; the cell then goes back as it was
    // dequeued.
    if (!tiles || tiles->empty()) {
        return cell;
    }
    // Wraps the row into range: with 8 tiles, row 8 shows tile 0. A row beyond the end of the
    // array therefore never reads outside it.
    const auto& tile = (*tiles)[static_cast<size_t>(path.row) % tiles->size()];
    if (auto icon = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->viewWithTag(kCellIconTag))) {
        icon->setImage(gridEntrySharedImage(tile->icon()));
    }
    if (auto pressed = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->viewWithTag(kCellPressedTag))) {
        pressed->setImage(gridEntrySharedImage(ImageLookup::imageNamed("function_pressed_render", "")));
        // Cells are reused, so one last seen in its pressed state has to be reset before it shows
        // another tile.
        pressed->setHidden(true);
    }
    if (auto title = std::dynamic_pointer_cast<plat::ui::Label>(cell->viewWithTag(kCellTitleTag))) {
        // The tile stores a localisation key, which is translated only here, when the cell is
        // filled.
        title->setText(plat::localized(tile->name()));
    }
    return cell;
}
