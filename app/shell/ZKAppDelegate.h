#pragma once
// The application delegate. Launch brings the app up in a fixed order: intro sound, the Dropbox
// session (its configuration checked against the settings), the window with the entry storyboard,
// the registered defaults, observers, the URL cache, crash reporting and analytics, and push
// registration. Nothing is discovered, connected or fetched. Afterwards it answers life-cycle,
// URL and push callbacks, and counts the app's network activity for the status bar.
//
// The service keys are settings: "dropboxAppKey", "dropboxAppSecret", "crashReportingKey" and
// "analyticsKey". They are never logged or shown; a configuration fault names the setting only.
// Everything runs on the main thread.

#include "platform/foundation/Value.h"
#include "platform/media/AudioPlayer.h"
#include "platform/services/DropboxRestClient.h"
#include "platform/services/DropboxSession.h"
#include "platform/services/cast/Logger.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZKAppDelegate : public plat::ui::ApplicationDelegate,
                      public plat::services::DropboxSessionDelegate,
                      public plat::services::DropboxNetworkRequestDelegate,
                      public plat::cast::LoggerDelegate,
                      public std::enable_shared_from_this<ZKAppDelegate> {
public:
    inline static const std::string kIntroSoundName = "Lumora_Intro";
    inline static const std::string kIntroSoundType = "m4a";
    inline static const std::string kDropboxRoot = "dropbox";
    inline static const std::string kURLTypePlaceholderScheme = "db-APP_KEY";
    static constexpr uint64_t kURLCacheMemoryCapacity = 4 * 1024 * 1024;
    static constexpr uint64_t kURLCacheDiskCapacity = 20 * 1024 * 1024;
    static constexpr unsigned kPushTypes = 7;  // badge, sound and alert
    inline static const std::string kPushAddressKeyPath = "aps.alert.action.data";

    static std::shared_ptr<ZKAppDelegate> create();
    ~ZKAppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(plat::ui::Application& application,
                                                  const plat::Value& options) override;
    bool applicationOpenURLSourceApplicationAnnotation(plat::ui::Application& application, const plat::URL& url,
                                                       const std::string& sourceApplication,
                                                       const plat::Value& annotation) override;
    void applicationWillResignActive(plat::ui::Application& application) override;
    void applicationDidBecomeActive(plat::ui::Application& application) override;
    void applicationWillTerminate(plat::ui::Application& application) override;
    void applicationDidRegisterUserNotificationSettings(plat::ui::Application& application, unsigned types) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(plat::ui::Application& application,
                                                                     const plat::Data& deviceToken) override;
    void applicationDidReceiveRemoteNotification(plat::ui::Application& application,
                                                 const plat::Value& userInfo) override;
    void applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(
        plat::ui::Application& application, const std::string& identifier, const plat::Value& userInfo,
        std::function<void()> completionHandler) override;

    // Registers the drawing and guide defaults (never stored).
    void registerUserDefault();

    void sessionDidReceiveAuthorizationFailure(plat::services::DropboxSession& session,
                                               const std::string& userId) override;
    // The app-wide network-activity count, held between 0 and 1: the first stop after any number
    // of starts hides the indicator.
    void networkRequestStarted() override;
    void networkRequestStopped() override;
    // The Cast library's log lines are dropped.
    void logFromFunction(const std::string& function, const std::string& message) override;

    const std::shared_ptr<plat::ui::Window>& window() const { return m_window; }
    const std::shared_ptr<plat::ui::ViewController>& lumoraEntryViewController() const {
        return m_lumoraEntryViewController;
    }
    // The intro sound's player of the last launch; it plays on after launch returns.
    static std::shared_ptr<plat::media::AudioPlayer> introPlayer();
    // Drops the intro sound's player and zeroes the network-activity count.
    static void resetForTesting();
    // Lets go of the app's shared objects (the receiver registry with its transmitters, the intro
    // player) in order, while the platform under them still lives: lumora calls it after the
    // application has ended and before main returns, so no exit handler stops a transmitter on
    // a queue whose thread-locals are gone.
    static void tearDown();

    // The first fault of the Dropbox configuration, naming the setting to fix; nothing when clean.
    static std::optional<std::string> cloudStorageConfigurationFault();

private:
    ZKAppDelegate() = default;
    void playIntroSound();
    // A new shared Dropbox session, with this delegate as its and its requests' delegate.
    void makeSharedDropboxSession();
    void preferredDeviceSwitchChanged();
    void registerForPushNotifications(plat::ui::Application& application);

    std::shared_ptr<plat::ui::Window> m_window;
    std::shared_ptr<plat::ui::ViewController> m_lumoraEntryViewController;
    std::optional<uint64_t> m_preferredDeviceObserver;
};
