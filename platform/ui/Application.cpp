#include "platform/ui/Application.h"

#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace plat::ui {

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool schemeAllowed(const std::string& scheme) {
    std::istringstream allowed(Settings::shared().string("allowedURLSchemes", "http,https"));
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

Application& Application::shared() {
    static Application* application = new Application();
    return *application;
}

void Application::resetForTesting() {
    auto& app = shared();
    for (const auto& alert : app.m_alerts) {
        alert->m_state = AlertView::State::Hidden;
    }
    app.m_alerts.clear();
    app.m_keyWindow.reset();
    app.m_openedURLs.clear();
    app.m_urlOpener = openWithDesktop;
}

Application::Application() : m_urlOpener(openWithDesktop) {}

bool Application::openURL(const URL& url) {
    requireMainThread("Application::openURL");
    if (url.scheme().empty() || !schemeAllowed(url.scheme())) {
        return false;
    }
    m_openedURLs.push_back(url);
    return m_urlOpener(url);
}

void Application::setURLOpener(URLOpener opener) {
    requireMainThread("Application::setURLOpener");
    m_urlOpener = opener ? std::move(opener) : openWithDesktop;
}

std::vector<std::shared_ptr<AlertView>> Application::visibleAlerts() const {
    requireMainThread("Application::visibleAlerts");
    std::vector<std::shared_ptr<AlertView>> visible;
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
    std::erase_if(m_alerts, [&](const auto& shown) { return shown.get() == &alert; });
    if (auto window = keyWindow()) {
        window->setNeedsRender();
    }
}

void Application::enterBackground() {
    post(UIApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    post(UIApplicationWillEnterForegroundNotification);
}

void Application::terminate() {
    post(UIApplicationWillTerminateNotification);
}

void Application::post(const std::string& name) {
    requireMainThread("Application life cycle");
    NotificationCenter::defaultCenter().post(name, this);
}

}  // namespace plat::ui
