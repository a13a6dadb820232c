/*
 * Holds the process-wide state of the running program and passes events on to its delegate.
 * Life-cycle moves go through step(), which changes the state, calls the delegate and posts a
 * notification; push results and outside URLs go straight to the delegate. Before launch() there
 * is no delegate, and those events are dropped while step() still changes state and posts. Shown
 * alerts enter m_alerts and leave it when hidden, and both changes ask the key window to render.
 * ApplicationMain launches, then blocks in the main run loop until terminate() stops it.
 */
#include "platform/ui/Application.h"

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace plat::ui {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can become.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Splits the setting at commas, strips whitespace and compares without regard to case: " HTTP ,
// ftp" yields HTTP and ftp, so http passes. Blank entries are skipped. The setting is read on each
// call, so a change applies to the next URL.
bool schemeAllowed(const std::string& scheme) {
    std::istringstream allowed(Settings::shared().string(plat::SettingKeys::allowedURLSchemes, "http,https"));
    for (std::string entry; std::getline(allowed, entry, ',');) {
        entry.erase(std::remove_if(entry.begin(), entry.end(), [](unsigned char c) { return std::isspace(c); }),
                    entry.end());
        if (!entry.empty() && lowercase(entry) == lowercase(scheme)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Never deleted, so code running during static destruction can still reach it.
Application& Application::shared() {
    static Application* application = new Application();
    return *application;
}

void Application::resetForTesting() {
    auto& app = shared();
    for (const auto& alert : app.m_alerts) {
        // Others may still hold the alert; without this it would go on reporting itself visible
        // after leaving the list.
        alert->m_state = AlertView::State::Hidden;
    }
    app.m_alerts.clear();
    app.m_keyWindow.reset();
    app.m_openedURLs.clear();
    app.m_urlOpener = openWithDesktop;
    app.m_delegate.reset();
    app.m_state = ApplicationState::Inactive;
    app.m_statusBarHidden = false;
    app.m_statusBarHiddenHistory.clear();
    app.m_statusBarOrientation = InterfaceOrientation::Unknown;
    app.m_idleTimerDisabled = false;
    app.m_networkActivityIndicatorVisible = false;
    app.m_statusBarStyle = StatusBarStyle::Default;
    app.m_notificationTypes = UserNotificationTypeNone;
    app.m_registeredForRemote = false;
}

bool Application::launch(const DelegateFactory& delegateFactory, const Value& options) {
    requireMainThread("Application::launch");
    ZK_ASSERT(!m_delegate, "Application::launch: the application has already launched");
    m_delegate = delegateFactory ? delegateFactory() : nullptr;
    ZK_ASSERT(m_delegate, "Application::launch: no application delegate");
    // The state is still Inactive during this call after a fresh start. A false answer does not
    // stop the launch: it is just returned after activation.
    bool launched = m_delegate->applicationDidFinishLaunchingWithOptions(*this, options);
    post(UIApplicationDidFinishLaunchingNotification);
    step(ApplicationState::Active, &ApplicationDelegate::applicationDidBecomeActive,
         UIApplicationDidBecomeActiveNotification);
    return launched;
}

bool Application::openURLFromOutside(const URL& url, const std::string& sourceApplication, const Value& annotation) {
    requireMainThread("Application::openURLFromOutside");
    // The copy keeps the delegate alive for the call even if m_delegate is reset meanwhile.
    auto delegate = m_delegate;
    return delegate &&
           delegate->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication, annotation);
}

void Application::setStatusBarHidden(bool hidden, bool) {
    requireMainThread("Application::setStatusBarHidden");
    m_statusBarHidden = hidden;
    // Repeated equal values are recorded too.
    m_statusBarHiddenHistory.push_back(hidden);
}

void Application::registerUserNotificationSettings(unsigned types) {
    requireMainThread("Application::registerUserNotificationSettings");
    m_notificationTypes = types;
    // The delegate is looked up when the block runs, but types is the value of this call:
    // registering 1 and then 4 in one turn confirms 1, then 4, while m_notificationTypes is
    // already 4.
    DispatchQueue::main().async([this, types] {
        if (auto delegate = m_delegate) {
            delegate->applicationDidRegisterUserNotificationSettings(*this, types);
        }
    });
}

void Application::registerForRemoteNotifications() {
    requireMainThread("Application::registerForRemoteNotifications");
    m_registeredForRemote = true;
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
    requireMainThread("Application::registerForRemoteNotificationTypes");
    m_notificationTypes = types;
    m_registeredForRemote = true;
}

void Application::deliverDeviceToken(const Data& token) {
    requireMainThread("Application::deliverDeviceToken");
    // A token that comes before registration was asked for is dropped, not kept for later.
    if (auto delegate = m_delegate; delegate && m_registeredForRemote) {
        delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
    }
}

void Application::failToRegisterForRemoteNotifications(const Error& error) {
    requireMainThread("Application::failToRegisterForRemoteNotifications");
    if (auto delegate = m_delegate; delegate && m_registeredForRemote) {
        delegate->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
    }
}

void Application::receiveRemoteNotification(const Value& userInfo) {
    requireMainThread("Application::receiveRemoteNotification");
    if (auto delegate = m_delegate) {
        delegate->applicationDidReceiveRemoteNotification(*this, userInfo);
    }
}

Application::Application() : m_urlOpener(openWithDesktop) {}

bool Application::openURL(const URL& url) {
    requireMainThread("Application::openURL");
    if (url.scheme().empty() || !schemeAllowed(url.scheme())) {
        return false;
    }
    // Recorded before the opener runs, so a URL the opener turns down is listed as well.
    m_openedURLs.push_back(url);
    return m_urlOpener(url);
}

void Application::setURLOpener(URLOpener opener) {
    requireMainThread("Application::setURLOpener");
    // An empty opener brings back the default, so openURL never calls an empty std::function,
    // which would throw.
    m_urlOpener = opener ? std::move(opener) : openWithDesktop;
}

std::vector<std::shared_ptr<AlertView>> Application::visibleAlerts() const {
    requireMainThread("Application::visibleAlerts");
    std::vector<std::shared_ptr<AlertView>> visible;
    // m_alerts also holds alerts still in Showing, waiting for their main-queue turn; these are
    // left out.
    std::copy_if(m_alerts.begin(), m_alerts.end(), std::back_inserter(visible),
                 [](const auto& alert) { return alert->isVisible(); });
    return visible;
}

void Application::alertWillShow(std::shared_ptr<AlertView> alert) {
    m_alerts.push_back(std::move(alert));
    if (auto window = keyWindow()) {
        window->setNeedsRender();
    }
}

void Application::alertDidHide(const AlertView& alert) {
    // May release the last reference, so a caller that touches the alert afterwards must hold its
    // own.
    std::erase_if(m_alerts, [&](const auto& shown) { return shown.get() == &alert; });
    if (auto window = keyWindow()) {
        window->setNeedsRender();
    }
}

void Application::step(ApplicationState state, void (ApplicationDelegate::*callback)(Application&),
                       const std::string& notification) {
    // Set first, so the delegate and the observers already read the new state.
    m_state = state;
    if (auto delegate = m_delegate) {
        ((*delegate).*callback)(*this);
    }
    post(notification);
}

void Application::enterBackground() {
    requireMainThread("Application::enterBackground");
    if (m_state == ApplicationState::Active) {
        step(ApplicationState::Inactive, &ApplicationDelegate::applicationWillResignActive,
             UIApplicationWillResignActiveNotification);
    }
    // Tested afresh rather than with else: an active application passes through both steps in one
    // call, an inactive one takes this one alone, and one in the background takes neither.
    if (m_state == ApplicationState::Inactive) {
        step(ApplicationState::Background, &ApplicationDelegate::applicationDidEnterBackground,
             UIApplicationDidEnterBackgroundNotification);
    }
}

void Application::enterForeground() {
    requireMainThread("Application::enterForeground");
    if (m_state == ApplicationState::Background) {
        step(ApplicationState::Inactive, &ApplicationDelegate::applicationWillEnterForeground,
             UIApplicationWillEnterForegroundNotification);
    }
    if (m_state == ApplicationState::Inactive) {
        step(ApplicationState::Active, &ApplicationDelegate::applicationDidBecomeActive,
             UIApplicationDidBecomeActiveNotification);
    }
}

void Application::terminate() {
    requireMainThread("Application::terminate");
    // Passing m_state leaves the state as it is.
    step(m_state, &ApplicationDelegate::applicationWillTerminate, UIApplicationWillTerminateNotification);
    // Cameras left running would go on making frames on pooled threads past the end of main.
    media::CaptureSession::stopAllRunning();
    // A main loop that ApplicationMain did not start is left running.
    if (m_runningMain) {
        RunLoop::main().stop();
    }
}

void Application::receiveMemoryWarning() {
    requireMainThread("Application::receiveMemoryWarning");
    step(m_state, &ApplicationDelegate::applicationDidReceiveMemoryWarning,
         UIApplicationDidReceiveMemoryWarningNotification);
    if (auto window = m_keyWindow; window && window->rootViewController()) {
        for (const auto& controller : window->rootViewController()->controllersInTree()) {
            controller->didReceiveMemoryWarning();
        }
    }
}

void Application::post(const std::string& name) {
    requireMainThread("Application life cycle");
    NotificationCenter::defaultCenter().post(name, this);
}

int ApplicationMain(int, char**, const Application::DelegateFactory& delegateFactory) {
    auto& app = Application::shared();
    app.launch(delegateFactory);
    app.m_runningMain = true;
    RunLoop::main().run();
    app.m_runningMain = false;
    return 0;
}

}  // namespace plat::ui
