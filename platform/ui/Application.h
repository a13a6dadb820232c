#pragma once
// The one application object: the key window, the alerts on screen, opening URLs outside the app
// and the application notifications.
//
// openURL hands on only URLs whose scheme is allowed: http and https, or the comma-separated
// schemes of the setting "allowedURLSchemes". An allowed URL is recorded and passed to the URL
// opener, by default the desktop's xdg-open when a display exists.
//
// The life-cycle steps post the UIKit notifications on the default notification centre with the
// application as object. Everything runs on the main thread.

#include "platform/foundation/URL.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class AlertView;
class Window;

inline const std::string UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline const std::string UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline const std::string UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

class Application {
public:
    // Answers whether the URL was handed to something that opens it.
    using URLOpener = std::function<bool(const URL&)>;

    static Application& shared();
    // Forgets the key window, the alerts, the recorded URLs and a replaced URL opener.
    static void resetForTesting();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow; }

    bool openURL(const URL& url);
    // The URLs openURL handed on, oldest first.
    const std::vector<URL>& openedURLs() const { return m_openedURLs; }
    void setURLOpener(URLOpener opener);

    // Alerts shown and not yet dismissed, in the order they were shown.
    std::vector<std::shared_ptr<AlertView>> visibleAlerts() const;

    void enterBackground();
    void enterForeground();
    void terminate();

private:
    friend class AlertView;
    friend class Window;

    Application();
    void setKeyWindow(std::shared_ptr<Window> window) { m_keyWindow = std::move(window); }
    void alertWillShow(std::shared_ptr<AlertView> alert);
    void alertDidHide(const AlertView& alert);
    void post(const std::string& name);

    std::shared_ptr<Window> m_keyWindow;
    std::vector<std::shared_ptr<AlertView>> m_alerts;  // shown, visible from the next turn
    std::vector<URL> m_openedURLs;
    URLOpener m_urlOpener;
};

}  // namespace plat::ui
