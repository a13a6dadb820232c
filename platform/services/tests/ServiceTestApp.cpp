/*
 * Sets up and tears down the application that the service tests share. Construction writes the
 * settings, clears the sessions and launches with a delegate that records each URL and passes it
 * to the session its scheme belongs to. Destruction resets the shared state again, so that one
 * test's sessions do not reach the next.
 */
#include "platform/services/tests/ServiceTestApp.h"

#include "platform/core/RunLoop.h"
#include "platform/foundation/ProgramHooks.h"
#include "platform/services/DropboxSession.h"
#include "platform/services/FacebookDialogs.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/InstallProgramHooks.h"
#include "tests/support/peers/BrowserVisit.h"

using namespace plat::services;

bool RoutingAppDelegate::applicationOpenURLSourceApplicationAnnotation(plat::ui::Application&, const plat::URL& url,
                                                                       const std::string& sourceApplication,
                                                                       const plat::Value&) {
    // Once one URL has arrived off the main thread the flag stays true, whatever later calls do.
    offMainThread = offMainThread || !plat::RunLoop::isMainThread();
    urls.push_back(url.absoluteString());
    auto dropbox = DropboxSession::sharedSession();
    // With the app key abc only the scheme db-abc matches. The search below is limited to position
    // 0, which makes it a prefix test, so fb123 goes to the Facebook session.
    if (dropbox && url.scheme() == "db-" + dropbox->appKey()) {
        return dropbox->handleOpenURL(url);
    }
    if (url.scheme().rfind("fb", 0) == 0) {
        return FacebookSession::activeSession()->handleOpenURL(url, sourceApplication);
    }
    return false;
}

ServiceTestApp::ServiceTestApp(const plat::Value& settings) : delegate(std::make_shared<RoutingAppDelegate>()) {
    home.writeConfig(settings);
    SecretStore::resetForTesting(false);
    DropboxSession::resetForTesting();
    FacebookSession::resetForTesting();
    plat::ui::installProgramHooks();
    driver.launch([this] { return delegate; });
}

ServiceTestApp::~ServiceTestApp() {
    FacebookDialogs::resetForTesting();
    DropboxSession::resetForTesting();
    FacebookSession::resetForTesting();
    SecretStore::resetForTesting(false);
    // Empty hooks replace the ones the constructor installed.
    plat::installProgramHooks({});
}

std::string ServiceTestApp::lastOpenedURL() const {
    const auto& opened = plat::ui::Application::shared().openedURLs();
    return opened.empty() ? "" : opened.back().absoluteString();
}

long ServiceTestApp::visit(const std::string& address) {
    return support::visitAsBrowser(address);
}
