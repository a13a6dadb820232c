#pragma once
// The one application object: the key window, the alerts on screen, opening URLs outside the app
// and the application notifications.
//
// openURL hands on only URLs whose scheme is allowed: http and https, or the comma-separated
// schemes of the setting "allowedURLSchemes". An allowed URL is recorded and passed to the URL
// opener, by default the desktop's xdg-open when a display exists.
//
// launch() makes the delegate and finishes launching: did-finish-launching, then the application
// becomes active. The life-cycle steps run in UIKit's order, each telling the delegate first and
// then posting the UIKit notification on the default notification centre with the application as
// object: going to the background resigns active first, coming back becomes active last. A memory
// warning also reaches every controller on the key window. Status bar, idle timer, network
// activity indicator and the push registrations asked for are recorded state. Everything runs on
// the main thread.

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/InterfaceOrientation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class AlertView;
class Window;

inline const std::string UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline const std::string UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline const std::string UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline const std::string UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline const std::string UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline const std::string UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline const std::string UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
enum class StatusBarStyle { Default = 0, LightContent = 1 };

class Application {
public:
    using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

    // Answers whether the URL was handed to something that opens it.
    using URLOpener = std::function<bool(const URL&)>;

    static Application& shared();
    // Forgets the delegate, the key window, the alerts, the recorded URLs and state, and a replaced
    // URL opener.
    static void resetForTesting();

    // Makes the delegate, finishes launching and becomes active. Answers the launch's result; a
    // second launch is a programming error.
    bool launch(const DelegateFactory& delegateFactory, const Value& options = {});
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    ApplicationState applicationState() const { return m_state; }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow; }

    bool openURL(const URL& url);
    // The URLs openURL handed on, oldest first.
    const std::vector<URL>& openedURLs() const { return m_openedURLs; }
    void setURLOpener(URLOpener opener);

    // Alerts shown and not yet dismissed, in the order they were shown.
    std::vector<std::shared_ptr<AlertView>> visibleAlerts() const;

    // Hands a URL from outside the app to the delegate; answers whether it was handled.
    bool openURLFromOutside(const URL& url, const std::string& sourceApplication, const Value& annotation = {});

    void enterBackground();
    void enterForeground();
    // Tells the delegate, stops the running capture sessions and stops the main run loop that
    // runApplication() runs.
    void terminate();
    void receiveMemoryWarning();

    // Unknown until the first rotation: the screen's own shape.
    InterfaceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
    void setStatusBarOrientation(InterfaceOrientation orientation) { m_statusBarOrientation = orientation; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // Every hidden value set so far, oldest first.
    const std::vector<bool>& statusBarHiddenHistory() const { return m_statusBarHiddenHistory; }
    StatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(StatusBarStyle style) { m_statusBarStyle = style; }
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivityIndicatorVisible; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivityIndicatorVisible = visible; }

    // Push registration. The settings are confirmed to the delegate on the next main-queue turn;
    // a token or a failure arrives only through deliverDeviceToken / failToRegister.
    void registerUserNotificationSettings(unsigned types);
    unsigned registeredUserNotificationTypes() const { return m_notificationTypes; }
    void registerForRemoteNotifications();
    // The form of systems before user-notification settings: the types and the token request at once.
    void registerForRemoteNotificationTypes(unsigned types);
    bool isRegisteredForRemoteNotifications() const { return m_registeredForRemote; }
    void deliverDeviceToken(const Data& token);
    void failToRegisterForRemoteNotifications(const Error& error);
    void receiveRemoteNotification(const Value& userInfo);

private:
    friend class AlertView;
    friend class Window;
    friend int ApplicationMain(int, char**, const DelegateFactory&);

    Application();
    void setKeyWindow(std::shared_ptr<Window> window) { m_keyWindow = std::move(window); }
    void alertWillShow(std::shared_ptr<AlertView> alert);
    void alertDidHide(const AlertView& alert);
    void post(const std::string& name);
    // Moves to `state`, tells the delegate, then posts the notification.
    void step(ApplicationState state, void (ApplicationDelegate::*callback)(Application&),
              const std::string& notification);

    std::shared_ptr<Window> m_keyWindow;
    std::vector<std::shared_ptr<AlertView>> m_alerts;  // shown, visible from the next turn
    std::vector<URL> m_openedURLs;
    URLOpener m_urlOpener;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    ApplicationState m_state = ApplicationState::Inactive;
    InterfaceOrientation m_statusBarOrientation = InterfaceOrientation::Unknown;
    bool m_statusBarHidden = false;
    std::vector<bool> m_statusBarHiddenHistory;
    bool m_idleTimerDisabled = false;
    bool m_networkActivityIndicatorVisible = false;
    StatusBarStyle m_statusBarStyle = StatusBarStyle::Default;
    unsigned m_notificationTypes = UserNotificationTypeNone;
    bool m_registeredForRemote = false;
    bool m_runningMain = false;  // inside ApplicationMain's run loop
};

// Makes the application and its delegate, launches and runs the main run loop until the
// application terminates. Answers 0.
int ApplicationMain(int argc, char** argv, const Application::DelegateFactory& delegateFactory);

}  // namespace plat::ui
