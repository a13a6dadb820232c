// What the launched app delegate answers afterwards: outside URLs (Dropbox against the fake
// Dropbox, the social network against its fake), push tokens and notifications, the preferred
// receiver switch, the network-activity count and the life cycle.

#include "app/receivers/ZKProjectorDevice.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/DropboxRestClient.h"
#include "platform/ui/Application.h"
#include "tests/support/peers/BrowserVisit.h"
#include "tests/support/peers/FakeDropbox.h"
#include "tests/support/peers/FakeFacebook.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using plat::testing::waitUntil;

// Counts the app's notifications by name while it lives.
class NotificationLog {
public:
    NotificationLog() {
        for (const auto& name : {kZKNotificationDropboxDidHandled, kZKNotificationDropboxSessionDidExpire}) {
            m_tokens.push_back(plat::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const plat::Notification& note) { ++counts[note.name]; }));
        }
    }
    ~NotificationLog() {
        for (auto token : m_tokens) {
            plat::NotificationCenter::defaultCenter().removeObserver(token);
        }
    }
    std::map<std::string, int> counts;

private:
    std::vector<plat::NotificationCenter::ObserverToken> m_tokens;
};

class AppEvents : public ShellAppFixture {
protected:
    void launchWith(const plat::Value& settings) {
        home.writeConfig(settings);
        ASSERT_TRUE(launch());
        clock.advance(0);
    }
    plat::Value fakeSettings() const {
        plat::Value settings = dropbox.settings();
        for (const auto& key : facebook.settings().getMemberNames()) {
            settings[key] = facebook.settings()[key];
        }
        return settings;
    }

    static std::string lastOpenedURL() { return plat::ui::Application::shared().openedURLs().back().absoluteString(); }
    // Links the shared session as a user would: the browser follows the approval back to the app,
    // whose delegate then says so.
    void linkDropbox() {
        plat::services::DropboxSession::sharedSession()->linkFromController(nullptr);
        ASSERT_EQ(support::visitAsBrowser(dropbox.approve(lastOpenedURL())), 200);
        ASSERT_TRUE(waitUntil([&] { return notes.counts[kZKNotificationDropboxDidHandled] == 1; }));
    }

    support::FakeDropbox dropbox;
    support::FakeFacebook facebook;
    NotificationLog notes;
};

// A finished Dropbox link makes a new shared session and says so once; the same link again, a
// forged one, a social-network link that was never asked for and a web address are refused.
TEST_F(AppEvents, DropboxAndSocialLinksComeBackThroughTheDelegate) {
    launchWith(fakeSettings());
    auto first = plat::services::DropboxSession::sharedSession();
    linkDropbox();
    auto second = plat::services::DropboxSession::sharedSession();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isLinked());
    EXPECT_EQ(second->delegate(), delegate);

    EXPECT_FALSE(driver.openURLIntoApp("db-testappkey00001://2/connect?state=forged"));
    EXPECT_FALSE(driver.openURLIntoApp("http://x"));
    EXPECT_FALSE(driver.openURLIntoApp("fb1234567890://authorize?state=forged"));
    clock.advance(0);
    EXPECT_EQ(notes.counts[kZKNotificationDropboxDidHandled], 1);
    EXPECT_EQ(plat::services::DropboxSession::sharedSession(), second);

    // The social sign-in's own link is the social session's to answer.
    auto social = plat::services::FacebookSession::activeSession();
    social->openWithCompletionHandler(
        [](plat::services::FacebookSession&, plat::services::FacebookSessionState, const plat::Error*) {});
    ASSERT_EQ(support::visitAsBrowser(facebook.approve(lastOpenedURL())), 200);
    EXPECT_TRUE(waitUntil([&] { return social->isOpen(); }));
}

// A request the fake answers 401 tells every Dropbox screen that the session expired, and the
// requests' starts and stops reach the network-activity indicator.
TEST_F(AppEvents, AnExpiredDropboxTokenIsPostedAndRequestsShowActivity) {
    launchWith(fakeSettings());
    linkDropbox();
    dropbox.expireTokens();

    auto client = plat::services::DropboxRestClient::create(plat::services::DropboxSession::sharedSession());
    client->loadAccountInfo();
    EXPECT_TRUE(plat::ui::Application::shared().isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(waitUntil([&] { return notes.counts[kZKNotificationDropboxSessionDidExpire] == 1; }));
    EXPECT_TRUE(waitUntil([] { return !plat::ui::Application::shared().isNetworkActivityIndicatorVisible(); }));
}

TEST_F(AppEvents, PushTokenAndAddresses) {
    launchWith(plat::Value(Json::objectValue));
    auto& app = plat::ui::Application::shared();
    app.deliverDeviceToken({0x0A, 0xFF});
    EXPECT_EQ(plat::UserDefaults::standard().stringForKey(kZKPushTokenKey), "0AFF");

    struct Row {
        plat::Value address;  // null: no such key
        std::string opened;   // "" for nothing
    };
    const Row rows[] = {
        {"example.com/a", "http://example.com/a"},
        {"https://x/y", "https://x/y"},
        {"http://x/y", "http://x/y"},
        {plat::Value(), ""},
        {42, ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::writeJson(row.address));
        plat::Value userInfo(Json::objectValue);
        userInfo["aps"]["alert"]["action"] = plat::Value(Json::objectValue);
        if (!row.address.isNull()) {
            userInfo["aps"]["alert"]["action"]["data"] = row.address;
        }
        const auto before = driver.openedURLs();
        app.receiveRemoteNotification(userInfo);
        EXPECT_EQ(driver.openedURLs(), before);  // not before the next main-queue turn
        clock.advance(0);
        auto after = driver.openedURLs();
        after.erase(after.begin(), after.begin() + static_cast<long>(before.size()));
        EXPECT_EQ(after, row.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.opened});
    }
}

// Turning the settings switch on stores the selected receiver once; an older archive stays; off
// removes both keys.
TEST_F(AppEvents, PreferredReceiverSwitch) {
    launchWith(plat::Value(Json::objectValue));
    auto& defaults = plat::UserDefaults::standard();
    auto registry = ZKDeviceController::sharedDeviceController();
    auto receiver = [](const std::string& ip) {
        auto device = ZKProjectorDevice::create();
        device->setIpAddress(ip);
        device->setDeviceModel("Projector " + ip);
        return device;
    };
    auto storedIp = [&]() -> std::optional<std::string> {
        auto bytes = defaults.dataForKey(kLumoraPreferencePreferredDeviceSerialzationData);
        auto device = bytes ? plat::KeyedUnarchiver::unarchiveObjectWithData<ZKPrototypeDevice>(*bytes) : nullptr;
        return device ? device->ipAddress() : std::nullopt;
    };

    defaults.setBool(true, kLumoraPreferencePreferredDevice);  // no receiver selected
    EXPECT_FALSE(defaults.objectForKey(kLumoraPreferencePreferredDeviceSerialzationData));

    defaults.setBool(false, kLumoraPreferencePreferredDevice);
    registry->setSelectedDevice(receiver("10.0.0.2"));
    defaults.setBool(true, kLumoraPreferencePreferredDevice);
    EXPECT_EQ(storedIp(), "10.0.0.2");
    EXPECT_EQ(defaults.stringForKey(kLumoraPreferencePreferredDeviceName), "Projector 10.0.0.2");

    // An archive stored while the switch was off stays when it turns on with another receiver.
    defaults.setBool(false, kLumoraPreferencePreferredDevice);
    defaults.setData(plat::KeyedArchiver::archivedDataWithRootObject(*receiver("10.0.0.3")),
                     kLumoraPreferencePreferredDeviceSerialzationData);
    defaults.setBool(true, kLumoraPreferencePreferredDevice);
    EXPECT_EQ(storedIp(), "10.0.0.3");

    defaults.setBool(false, kLumoraPreferencePreferredDevice);
    EXPECT_FALSE(defaults.objectForKey(kLumoraPreferencePreferredDeviceSerialzationData));
    EXPECT_FALSE(defaults.objectForKey(kLumoraPreferencePreferredDeviceName));
}

// Two starts and one stop hide the indicator; being active keeps the screen from dimming and
// tells the social client; terminating closes the social session.
TEST_F(AppEvents, NetworkActivityAndTheLifeCycle) {
    launchWith(plat::Value(Json::objectValue));
    auto& app = plat::ui::Application::shared();
    delegate->networkRequestStarted();
    delegate->networkRequestStarted();
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
    delegate->networkRequestStopped();
    EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
    delegate->networkRequestStopped();
    delegate->networkRequestStarted();
    EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());

    EXPECT_TRUE(app.isIdleTimerDisabled());
    const int activations = plat::services::FacebookSession::appActivations();
    driver.enterBackground();
    EXPECT_FALSE(app.isIdleTimerDisabled());
    driver.enterForeground();
    EXPECT_TRUE(app.isIdleTimerDisabled());
    EXPECT_EQ(plat::services::FacebookSession::appActivations(), activations + 1);

    bool called = false;
    delegate->applicationHandleActionWithIdentifierForRemoteNotificationCompletionHandler(app, "open", {},
                                                                                          [&] { called = true; });
    EXPECT_TRUE(called);

    auto social = plat::services::FacebookSession::activeSession();
    driver.terminate();
    EXPECT_EQ(social->state(), plat::services::FacebookSessionState::Closed);
}

}  // namespace
