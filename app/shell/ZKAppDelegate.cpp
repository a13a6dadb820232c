/*
 * Carries the app from launch to shutdown and routes the system's callbacks to the services behind
 * them. Launch makes the Dropbox session, shows the entry screen, and then sets up preferences,
 * caching, reporting and push registration. Later callbacks build on that state: an opened URL can
 * replace the shared session, the preferred-device switch rewrites stored preferences, and push
 * registration finishes over several callbacks. The delegate hands out weak references to itself,
 * so it has to be owned by a shared_ptr, which create() ensures. The intro player and the network
 * count belong to the process, not to an instance.
 */
#include "app/shell/ZKAppDelegate.h"

#include "app/cloud/ZKFunctionURLs.h"
#include "app/photos/ZorkonUserDefaults.h"
#include "app/receivers/HexText.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/receivers/Zorkon.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKLumoraSupportListTableViewController.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DataValue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/URLCache.h"
#include "platform/services/Analytics.h"
#include "platform/services/CrashReporting.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/VersionChecker.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/web/ChromiumBrowser.h"

#include <algorithm>
#include <cctype>

namespace {

// Kept outside the delegate so that the static introPlayer(), resetForTesting() and tearDown() can
// reach it without an instance.
std::shared_ptr<plat::media::AudioPlayer> g_introPlayer;
int32_t g_networkActivityCount = 0;

// Empty text passes, so a key that is not set does not count as a fault. The 0x80 limit keeps a
// locale from admitting accented letters, and the unsigned char keeps isalnum from receiving a
// negative value.
bool lettersAndDigitsOnly(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80 && std::isalnum(c); });
}

// The first URL scheme of the first URL type in Info.plist, when there is one.
std::optional<std::string> firstURLScheme() {
    const plat::Value types = plat::Bundle::main().infoValue("CFBundleURLTypes");
    if (!types.isArray() || types.empty() || !types[0].isObject()) {
        return std::nullopt;
    }
    const plat::Value& schemes = types[0]["CFBundleURLSchemes"];
    if (!schemes.isArray() || schemes.empty() || !schemes[0].isString()) {
        return std::nullopt;
    }
    return schemes[0].asString();
}

// compare() clamps the length to the text, so a text shorter than the prefix is simply unequal:
// "f" does not start with "fb".
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::shared_ptr<ZKAppDelegate> ZKAppDelegate::create() {
    // The constructor is private, which rules out make_shared here.
    return std::shared_ptr<ZKAppDelegate>(new ZKAppDelegate());
}

ZKAppDelegate::~ZKAppDelegate() {
    // The observer is set during launch, so a delegate that never launched has nothing to remove.
    if (m_preferredDeviceObserver) {
        plat::UserDefaults::standard().removeObserver(*m_preferredDeviceObserver);
    }
}

std::shared_ptr<plat::media::AudioPlayer> ZKAppDelegate::introPlayer() {
    return g_introPlayer;
}

void ZKAppDelegate::resetForTesting() {
    g_introPlayer.reset();
    g_networkActivityCount = 0;
}

void ZKAppDelegate::tearDown() {
    ZKDeviceController::releaseShared();
    g_introPlayer.reset();
}

bool ZKAppDelegate::applicationDidFinishLaunchingWithOptions(plat::ui::Application& application, const plat::Value&) {
    application.setStatusBarHidden(true);
    playIntroSound();
    application.setStatusBarHidden(false);

    // A fault does not stop the launch. The session is made from whatever the settings hold, and
    // the alert only tells the user which setting to correct.
    const auto fault = cloudStorageConfigurationFault();
    makeSharedDropboxSession();
    if (fault) {
        Zorkon::showSimpleAlertMessageWithTitle(plat::localized("Error Configuring Session"), *fault);
    }

    m_window = plat::ui::Window::create(plat::ui::Screen::mainScreen().bounds());
    // Both registrations come before the entry storyboard is looked up by name below.
    ZKLumoraEntryStoryboards::registerStoryboards();
    ZKLumoraSupportListTableViewController::registerStoryboards();
    const bool pad = plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad;
    const auto& storyboard =
        pad ? ZKLumoraEntryStoryboards::kPadStoryboard : ZKLumoraEntryStoryboards::kPhoneStoryboard;
    m_lumoraEntryViewController =
        plat::ui::Storyboard::storyboardWithName(storyboard)->instantiateInitialViewController();
    m_window->setRootViewController(m_lumoraEntryViewController);
    m_window->makeKeyAndVisible();

    registerUserDefault();
    plat::cast::Logger::setDelegate(weak_from_this());
    auto& defaults = plat::UserDefaults::standard();
    // The shared defaults outlive this object, so the callback holds it weakly: the observer does
    // not keep the delegate alive, and a late change finds nothing to call.
    m_preferredDeviceObserver = defaults.addObserver(kLumoraPreferencePreferredDevice,
                                                     [weak = weak_from_this()](const std::optional<plat::Value>&) {
                                                         if (auto self = weak.lock()) {
                                                             self->preferredDeviceSwitchChanged();
                                                         }
                                                     });
    application.setStatusBarHidden(true);

    plat::http::URLCache::setSharedURLCache(
        std::make_shared<plat::http::URLCache>(kURLCacheMemoryCapacity, kURLCacheDiskCapacity));
    auto& settings = plat::Settings::shared();
    plat::services::CrashReporting::shared().startWithAPIKey(settings.crashReportingKey());

    const auto& bundle = plat::Bundle::main();
    // Version 2.1 with build 345 is stored as "2.1(345)". A missing entry leaves its part empty,
    // so the parentheses are present either way.
    defaults.setString(bundle.infoString("CFBundleShortVersionString").value_or("") + "(" +
                           bundle.infoString("CFBundleVersion").value_or("") + ")",
                       kZKVersionPreference);

    auto& analytics = plat::services::Analytics::shared();
    // Set before the session starts, which leaves the CrashReporting service started above to
    // handle crashes.
    analytics.setCrashReportingEnabled(false);
    analytics.startSession(settings.analyticsKey());
    analytics.logEvent("App Launch");

    // A token from an earlier run is dropped at each launch, so the key stays absent until the
    // system delivers a token in this run.
    if (defaults.objectForKey(kZKPushTokenKey)) {
        defaults.removeObjectForKey(kZKPushTokenKey);
    }
    registerForPushNotifications(application);
    return true;
}

void ZKAppDelegate::playIntroSound() {
    // The old player goes first, so a missing sound file leaves introPlayer() null instead of
    // returning the player of an earlier launch.
    g_introPlayer.reset();
    auto path = plat::Bundle::main().pathForResource(kIntroSoundName, kIntroSoundType);
    if (!path) {
        return;
    }
    g_introPlayer = plat::media::AudioPlayer::createWithContentsOfURL(plat::URL::fileURLWithPath(path->string()));
    if (g_introPlayer) {
        g_introPlayer->setVolume(1.0f);
        g_introPlayer->play();  // silent where there is no sound device
    }
}

// Checks run in order and stop at the first fault, so with both key and secret malformed only the
// key is reported.
std::optional<std::string> ZKAppDelegate::cloudStorageConfigurationFault() {
    const auto& settings = plat::Settings::shared();
    if (!lettersAndDigitsOnly(settings.dropboxAppKey())) {
        return plat::localized(
            "The setting dropboxAppKey may hold only letters and digits. Please fix it in the "
            "settings file.");
    }
    if (!lettersAndDigitsOnly(settings.dropboxAppSecret())) {
        return plat::localized(
            "The setting dropboxAppSecret may hold only letters and digits. Please fix it in the "
            "settings file.");
    }
    if (kDropboxRoot.empty()) {
        return plat::localized("The Dropbox root folder is empty.");
    }
    // A bundle without a URL scheme yields nullopt, which never equals the placeholder and
    // therefore is not reported.
    if (firstURLScheme() == kURLTypePlaceholderScheme) {
        return plat::localized(
            "The bundle's Info.plist still holds the URL scheme db-APP_KEY. Please set it to "
            "\"db-\" followed by the setting dropboxAppKey.");
    }
    return std::nullopt;
}

// Runs at launch and again after a Dropbox URL is handled. Code that kept the previous session
// pointer does not follow the change; sharedSession() gives the current one.
void ZKAppDelegate::makeSharedDropboxSession() {
    const auto& settings = plat::Settings::shared();
    auto session =
        plat::services::DropboxSession::create(settings.dropboxAppKey(), settings.dropboxAppSecret(), kDropboxRoot);
    session->setDelegate(weak_from_this());
    plat::services::DropboxSession::setSharedSession(session);
    plat::services::DropboxRestClient::setNetworkRequestDelegate(weak_from_this());
}

void ZKAppDelegate::registerUserDefault() {
    plat::Value defaults(Json::objectValue);
    defaults[kZKStrokeColor] = plat::dataValue(Zorkon::archivedColor(plat::Color::redColor()));
    defaults[kZKStrokeWidth] = 15.0;
    defaults[kZKStrokeAlpha] = 1.0;
    defaults[kZKGettingStartInstalled] = false;
    defaults[kZKIsURLDebugMode] = false;
    defaults[kZKStrokeEraserWidth] = 15.0;
    plat::UserDefaults::standard().registerDefaults(defaults);
}

// Switching off forgets the stored device. Switching on keeps a device that is already stored, and
// otherwise stores the one currently selected, if there is one. The writes here touch other keys
// than the observed switch, so they do not call this method again.
void ZKAppDelegate::preferredDeviceSwitchChanged() {
    auto& defaults = plat::UserDefaults::standard();
    if (!defaults.boolForKey(kLumoraPreferencePreferredDevice)) {
        defaults.removeObjectForKey(kLumoraPreferencePreferredDeviceSerialzationData);
        defaults.removeObjectForKey(kLumoraPreferencePreferredDeviceName);
        return;
    }
    if (defaults.objectForKey(kLumoraPreferencePreferredDeviceSerialzationData)) {
        return;
    }
    auto device = ZKDeviceController::sharedDeviceController()->selectedDevice();
    if (!device) {
        return;
    }
    defaults.setData(plat::KeyedArchiver::archivedDataWithRootObject(*device),
                     kLumoraPreferencePreferredDeviceSerialzationData);
    // A device without a display name is still stored; only the name entry is left out.
    if (auto name = device->displayName()) {
        defaults.setString(*name, kLumoraPreferencePreferredDeviceName);
    }
}

void ZKAppDelegate::registerForPushNotifications(plat::ui::Application& application) {
    const auto systemVersion = plat::ui::Device::currentDevice().systemVersion();
    const auto order = plat::services::VersionChecker::compareVersions(systemVersion, "8.0");
    // From 8.0 on registration takes two steps: the settings are registered here, and the callback
    // for them then asks for remote notifications. Older systems do both in one call. A version
    // that cannot be compared also takes the older call.
    if (order && *order >= 0) {
        application.registerUserNotificationSettings(kPushTypes);
    } else {
        application.registerForRemoteNotificationTypes(kPushTypes);
    }
}

bool ZKAppDelegate::applicationOpenURLSourceApplicationAnnotation(plat::ui::Application&, const plat::URL& url,
                                                                  const std::string& sourceApplication,
                                                                  const plat::Value&) {
    auto session = plat::services::DropboxSession::sharedSession();
    // With the app key "abc123" the scheme must be exactly "db-abc123".
    if (session && url.scheme() == "db-" + plat::Settings::shared().dropboxAppKey()) {
        if (!session->handleOpenURL(url)) {
            return false;
        }
        // The new session is in place before the notification goes out, so observers that ask for
        // the shared session get the new one.
        makeSharedDropboxSession();
        plat::NotificationCenter::defaultCenter().post(kZKNotificationDropboxDidHandled);
        return true;
    }
    // Only the prefix is tested, because Facebook's callback scheme is "fb" followed by the app's
    // id.
    if (startsWith(url.scheme(), "fb")) {
        return plat::services::FacebookSession::activeSession()->handleOpenURL(url, sourceApplication);
    }
    return false;
}

void ZKAppDelegate::applicationWillResignActive(plat::ui::Application& application) {
    // Lets the screen dim and lock as usual once the app is no longer active;
    // applicationDidBecomeActive holds that off again.
    application.setIdleTimerDisabled(false);
}

void ZKAppDelegate::applicationDidBecomeActive(plat::ui::Application& application) {
    application.setIdleTimerDisabled(true);
    plat::services::FacebookSession::activateApp();
    plat::services::FacebookSession::activeSession()->handleDidBecomeActive();
}

void ZKAppDelegate::applicationWillTerminate(plat::ui::Application&) {
    plat::services::FacebookSession::activeSession()->close();
    plat::web::ChromiumBrowser::closeShared();  // the web screens' browser, with its folder
}

void ZKAppDelegate::applicationDidRegisterUserNotificationSettings(plat::ui::Application& application, unsigned) {
    // The second registration step on 8.0 and later; the device token arrives in a callback of its
    // own.
    application.registerForRemoteNotifications();
}

void ZKAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(plat::ui::Application&,
                                                                                const plat::Data& deviceToken) {
    // Fills the key that launch cleared.
    plat::UserDefaults::standard().setString(HexText::hexString(deviceToken), kZKPushTokenKey);
}

void ZKAppDelegate::applicationDidReceiveRemoteNotification(plat::ui::Application&, const plat::Value& userInfo) {
    // Walks the nested payload by pointer, without copying the levels. An alert that is plain text
    // instead of an object ends the walk at "action", and the notification is ignored.
    const plat::Value* found = &userInfo;
    for (const char* key : {"aps", "alert", "action", "data"}) {
        if (!found->isObject() || !found->isMember(key)) {
            return;
        }
        found = &(*found)[key];
    }
    if (!found->isString()) {
        return;
    }
    std::string address = found->asString();
    if (!startsWith(address, "http://") && !startsWith(address, "https://")) {
        address = "http://" + address;
    }
    // The address is captured by value, since the block runs after this method and its payload
    // reference are gone.
    plat::DispatchQueue::main().async([address] {
        // The address comes from outside: only a well-formed web address with a host is opened.
        auto url = plat::URL::parse(address);
        if (url && (url->scheme() == "http" || url->scheme() == "https") && url->host().value_or("") != "") {
            plat::ui::Application::shared().openURL(*url);
        }
    });
}

void ZKAppDelegate::applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
    plat::ui::Application&, const std::string&, const plat::Value&, std::function<void()> completionHandler) {
    // Calling an empty std::function would throw. The action itself is not acted on, but the
    // system still expects to hear that handling has ended.
    if (completionHandler) {
        completionHandler();
    }
}

// Passes the failure on as an app-wide notification, without the session or user id.
void ZKAppDelegate::sessionDidReceiveAuthorizationFailure(plat::services::DropboxSession&, const std::string&) {
    plat::NotificationCenter::defaultCenter().post(kZKNotificationDropboxSessionDidExpire);
}

void ZKAppDelegate::networkRequestStarted() {
    // The count before the increment is 0 or 1, so each start passes the test, and the assignment
    // brings a 2 back to 1.
    if (g_networkActivityCount++ >= 0) {
        g_networkActivityCount = 1;
        plat::ui::Application::shared().setNetworkActivityIndicatorVisible(true);
    }
}

void ZKAppDelegate::networkRequestStopped() {
    // A stop without a start takes 0 to -1, which is put back to 0. Left at -1, the count would
    // make the next start fail its test and leave the indicator hidden.
    if (--g_networkActivityCount <= 0) {
        g_networkActivityCount = 0;
        plat::ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    }
}

void ZKAppDelegate::logFromFunction(const std::string&, const std::string&) {}
