#include "platform/services/tests/ServiceTestApp.h"

#include "platform/core/RunLoop.h"
#include "platform/http/HttpClient.h"
#include "platform/services/DropboxSession.h"
#include "platform/services/FacebookDialogs.h"
#include "platform/services/FacebookSession.h"
#include "platform/services/SecretStore.h"
#include "platform/ui/Application.h"

using namespace plat::services;

bool RoutingAppDelegate::applicationOpenURLSourceApplicationAnnotation(plat::ui::Application&, const plat::URL& url,
                                                                       const std::string& sourceApplication,
                                                                       const plat::Value&) {
    offMainThread = offMainThread || !plat::RunLoop::isMainThread();
    urls.push_back(url.absoluteString());
    auto dropbox = DropboxSession::sharedSession();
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
    driver.launch([this] { return delegate; });
}

ServiceTestApp::~ServiceTestApp() {
    FacebookDialogs::resetForTesting();
    DropboxSession::resetForTesting();
    FacebookSession::resetForTesting();
    SecretStore::resetForTesting(false);
}

std::string ServiceTestApp::lastOpenedURL() const {
    const auto& opened = plat::ui::Application::shared().openedURLs();
    return opened.empty() ? "" : opened.back().absoluteString();
}

long ServiceTestApp::visit(const std::string& address) {
    auto request = plat::http::HttpClientRequest::get(address);
    request.minStatus = 100;
    request.maxStatus = 599;
    std::optional<long> status;
    plat::http::HttpClient::send(request, [&](const plat::http::HttpResult& result) {
        status = result.error && result.response.status == 0 ? 0 : result.response.status;
    });
    plat::testing::waitUntil([&] { return status.has_value(); });
    return status.value_or(0);
}
