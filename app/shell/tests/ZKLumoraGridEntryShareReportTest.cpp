// The report of a share to the social network: the main screen hears the media player's
// notification, asks the social network's fake for the user and posts the form to Python's HTTPS
// server, whose certificate comes from an authority made for the test.

#include "app/cloud/ZKSchemaAppInfoController.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/shell/ZKNotificationNames.h"
#include "app/shell/tests/GridEntryScriptedFixture.h"
#include "platform/http/HttpClient.h"
#include "platform/services/FacebookSession.h"
#include "platform/ui/Create.h"
#include "platform/ui/Label.h"
#include "tests/support/PythonHttpsPeer.h"
#include "tests/support/TestAuthority.h"
#include "tests/support/peers/BrowserVisit.h"
#include "tests/support/peers/FakeFacebook.h"

#include <gtest/gtest.h>

#include <any>

namespace {

using ShareReportForm = std::map<std::string, std::vector<std::string>>;
using plat::services::FacebookSession;

// Keeps the fakes and the steps the tests share. The settings go to disk first, then the app
// launches, signs in, gets a receiver and shares. The tests differ in which of these steps they
// leave out or change.
class GridEntryShareReportTest : public GridEntryScriptedFixture {
protected:
    // The members below are already built when this body runs, so the peer's host and the
    // authority's certificate file are available, and the settings are written before a test calls
    // launch().
    GridEntryShareReportTest() { writeSettings(peer.host()); }

    // Builds the whole settings map afresh on each call, so a second call changes the host but
    // still names this fixture's authority as the one to accept.
    void writeSettings(const std::string& schemaPushHost) {
        auto settings = facebook.settings();
        settings["schemaPushHost"] = schemaPushHost;
        settings[plat::http::kHttpsCAFileSetting] = authority.certificateFile().string();
        settings["vendorString"] = "lumora";
        home.writeConfig(settings);
    }
    // Opens the session, then plays the browser's part by visiting the approval of the last URL
    // the app opened, so no other URL may be opened in between. A failed ASSERT leaves only this
    // function; the calling test goes on.
    void signIn() {
        FacebookSession::activeSession()->openWithCompletionHandler(
            [](FacebookSession&, plat::services::FacebookSessionState, const plat::Error*) {});
        ASSERT_EQ(support::visitAsBrowser(
                      facebook.approve(plat::ui::Application::shared().openedURLs().back().absoluteString())),
                  200);
        ASSERT_TRUE(settle([] { return FacebookSession::activeSession()->isOpen(); }));
    }
    // The receiver reached, known to the schema push, with the app's address in its record.
    void connectReceiver(const std::optional<std::string>& appAddress) {
        auto remote = ZKRemoteHost::create();
        remote->setIpAddress("127.0.0.1");
        remote->setParameters(ZKPrototypeDevice::StringDictionary{{"deviceid", "AA:BB:CC"}});
        auto record = ZKGenericDevice::create();
        record->setRemoteHost(remote);
        selectScripted(record);
        scripted->setConnectedDevice(record);
        auto push = ZKSchemaPushController::sharedInstance();
        push->setDeviceHost(record);
        if (appAddress) {
            // With std::nullopt this step is skipped: the receiver is connected, but its record
            // has no "mac_address".
            push->appInfoController()->setSchemaInfoObject(plat::Value(*appAddress), "mac_address");
        }
    }
    // The media player reports a share.
    void share(const std::optional<std::string>& link, const std::string& title) {
        auto player = plat::ui::create<ZKMediaPlayerViewController>();
        // Without a link the player has no video URL at all, which differs from an empty one.
        player->setWebVideoURL(link ? plat::URL::parse(*link) : std::nullopt);
        player->fileNameLabel()->setText(title);
        plat::NotificationCenter::defaultCenter().post(kZKMediaPlayerViewControllerDidShareToFacebookNotification,
                                                       player.get(), {{"mediaPlayer", std::any(player)}});
        clock.advance(0);
    }
    // Polls without blocking inside settle() and keeps the first event found. The result of
    // settle() is dropped because an empty optional already says that nothing came, so callers
    // must check it before use.
    std::optional<support::PythonHttpsPeer::Event> received(support::PythonHttpsPeer& from) {
        std::optional<support::PythonHttpsPeer::Event> event;
        settle([&] { return (event = from.next(0)).has_value(); });
        return event;
    }

    // Launched, signed in and connected: one share, and what the peer saw of it.
    std::optional<support::PythonHttpsPeer::Event> launchAndShare(support::PythonHttpsPeer& to) {
        // ASSERT_TRUE needs a function returning void, so a failed launch is recorded here and the
        // steps still run.
        EXPECT_TRUE(launch());
        signIn();
        connectReceiver("11:22:33:44:55:66");
        share(link, "Clip");
        return received(to);
    }

    support::FakeFacebook facebook;
    support::TestAuthority authority;
    // Must stay below the authority: members are built in order of declaration, and the peer's
    // certificate is issued by it.
    support::PythonHttpsPeer peer{authority.issue()};
    // The "&" and "=" test the form's escaping: sent raw, "&t=2" would arrive as a separate field
    // "t" and cut the link short.
    const std::string link = "http://videos.test/watch?v=1&t=2";
};

TEST_F(GridEntryShareReportTest, PostsExactlyTheSixFields) {
    auto event = launchAndShare(peer);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->rejected);
    EXPECT_EQ(event->method, "POST");
    EXPECT_EQ(event->path, "/cloud/api/link/fb/share");
    // Comparing the whole map catches an extra or repeated field as well as a missing one. "type"
    // must be present even when its value is empty.
    EXPECT_EQ(event->form, (ShareReportForm{{"uid", {"100004242"}},
                                            {"app", {"11:22:33:44:55:66"}},
                                            {"dongle", {"AA:BB:CC"}},
                                            {"type", {""}},
                                            {"link", {link}},
                                            {"title", {"Clip"}}}));

    // A Chromecast is named as such.
    scripted->setConnectedDevice(ZKChromecastDevice::create(plat::cast::Device{}));
    // Only the connected device was swapped; the session and the app's address carry over from the
    // first share.
    share(link, "Clip");
    event = received(peer);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->form["type"], std::vector<std::string>{"chromecast"});

    // A receiver without a device id, and a record whose address is not a text.
    scripted->setConnectedDevice(ZKGenericDevice::create());
    // Overwrites the address set by connectReceiver() with a number, so the earlier text cannot
    // hide the fallback.
    ZKSchemaPushController::sharedInstance()->appInfoController()->setSchemaInfoObject(plat::Value(7), "mac_address");
    share(link, "Clip");
    event = received(peer);
    ASSERT_TRUE(event);
    // Empty again, so "chromecast" from the share before did not stick.
    EXPECT_EQ(event->form["type"], std::vector<std::string>{""});
    EXPECT_EQ(event->form["app"], std::vector<std::string>{"Unknown_mac_address"});
    EXPECT_EQ(event->form["dongle"], std::vector<std::string>{"Unknown_mac_address"});
}

// Each missing fact drops its report; the report that finally has them all is the first to arrive.
TEST_F(GridEntryShareReportTest, NothingIsSentWithoutRecordUserLinkOrTitle) {
    // Each share adds or removes one fact, and its title names what is missing, so a report that
    // slips through shows its cause in the final comparison.
    ASSERT_TRUE(launch());
    share(link, "no schema push receiver");
    connectReceiver(std::nullopt);
    share(link, "no app-info record");
    ZKSchemaPushController::sharedInstance()->appInfoController()->setSchemaInfoObject(plat::Value("11:22"),
                                                                                       "mac_address");
    share(link, "signed out");
    signIn();
    share(std::nullopt, "no link");
    // An empty title counts as missing, although the link, user and record are all in place.
    share(link, "");
    share(link, "complete");
    auto event = received(peer);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->form["title"], std::vector<std::string>{"complete"});
}

TEST_F(GridEntryShareReportTest, APeerOutsideTheTrustedAuthorityReceivesNothing) {
    support::TestAuthority stranger("Stranger CA");
    support::PythonHttpsPeer impostor(stranger.issue());
    // Redirects the report to the impostor but leaves the accepted authority as it was, so the
    // stranger's certificate is the only thing wrong. It has to precede the launch inside
    // launchAndShare().
    writeSettings(impostor.host());
    auto event = launchAndShare(impostor);
    ASSERT_TRUE(event);
    // The peer reports the refused connection as an event too. That shows the app did try to
    // connect, while the empty form shows that no share data got across.
    EXPECT_TRUE(event->rejected);
    EXPECT_TRUE(event->form.empty());
}

}  // namespace
