// Launching the app through the UI driver: the order of start-up, the entry storyboard by idiom,
// and the Dropbox configuration check against the settings and the bundle.

#include "app/photos/ZorkonUserDefaults.h"
#include "app/receivers/Zorkon.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKRotatableViewController.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/OpenALDevice.h"
#include "platform/services/cast/Logger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/Window.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <gtest/gtest.h>

namespace {

using plat::ui::testing::ShownAlert;

// Starts the app delegate through a UI driver with a chosen config file, bundle and device, then
// checks the state that launch left in the shared services, the user defaults and the window.
// Inputs have to be in place before launch, and clock.advance then lets the remaining start-up
// work run before the later checks. The two table tests launch once per row, each with its own
// driver and delegate, and reset the services first because those are shared between rows. The
// keys here are made-up values, searched for later in alerts and log lines.
const std::string kKey = "testappkey00001";
const std::string kSecret = "testappsecret01";
const std::string kCrashKey = "0123456789abcdef0123456789abcdef01234567";
const std::string kAnalyticsKey = "ABCDEFGHIJ0123456789";

// A full set of keys; the configuration test overwrites the two Dropbox entries row by row and
// leaves the others as they are.
plat::Value serviceSettings() {
    plat::Value settings(Json::objectValue);
    settings["dropboxAppKey"] = kKey;
    settings["dropboxAppSecret"] = kSecret;
    settings["crashReportingKey"] = kCrashKey;
    settings["analyticsKey"] = kAnalyticsKey;
    return settings;
}

class AppLaunch : public ShellAppFixture {};

// Every service address points at one loopback server, which hears nothing while the app comes up
// and settles.
TEST_F(AppLaunch, BringsTheAppUpInOrderAndTouchesNoService) {
    // The handler has no reply to give, since the test only needs the list of recorded requests,
    // which must still be empty at the end.
    support::LoopbackHttpService service([](const support::RecordedRequest&) { return nullptr; });
    plat::Value settings = serviceSettings();
    for (const char* key : {"dropboxAuthorizeURL", "dropboxAPIURL", "dropboxContentURL", "facebookAuthorizeURL",
                            "facebookGraphURL", "facebookFeedDialogURL", "versionCheckURL"}) {
        settings[key] = service.baseURL();
    }
    for (const char* key : {"cloudHost", "cloudTestHost", "schemaPushHost"}) {
        // These settings take a bare host and port, unlike the ones above, which take a whole base
        // URL.
        settings[key] = "127.0.0.1:" + std::to_string(service.port());
    }
    home.writeConfig(settings);
    // Planted before launch so that the check of the stored file below can show that start-up
    // removed it.
    plat::UserDefaults::standard().setString("0AFF", kZKPushTokenKey);
    auto sound = plat::media::OpenALDevice::openLoopback(44100);  // plays only as the test mixes it
    ASSERT_TRUE(sound);

    ASSERT_TRUE(launch());
    auto& app = plat::ui::Application::shared();
    // The whole history is compared, not just the final state, so an extra or missing switch of
    // the status bar fails here too.
    EXPECT_EQ(app.statusBarHiddenHistory(), (std::vector<bool>{true, false, true}));
    auto player = ZKAppDelegate::introPlayer();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isPlaying());
    // Only the file name is compared, which keeps the check independent of the directory the test
    // bundle lives in.
    EXPECT_EQ(std::filesystem::path(player->url().path()).filename(), "Lumora_Intro.m4a");
    EXPECT_EQ(player->volume(), 1.0f);
    clock.advance(5);

    auto session = plat::services::DropboxSession::sharedSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->appKey(), kKey);
    EXPECT_EQ(session->root(), "dropbox");
    EXPECT_EQ(session->delegate(), delegate);

    auto root = app.keyWindow()->rootViewController();
    ASSERT_TRUE(root);
    EXPECT_EQ(root, delegate->lumoraEntryViewController());
    EXPECT_EQ(root->storyboard()->name(), "ZKLumoraEntryViewController_iPad");
    EXPECT_EQ(app.keyWindow(), delegate->window());

    // Registered, not stored: the file holds the version only, the old token is gone.
    auto& defaults = plat::UserDefaults::standard();
    EXPECT_EQ(Zorkon::colorForKey(defaults, kZKStrokeColor), plat::Color::redColor());
    EXPECT_EQ(defaults.floatForKey(kZKStrokeWidth), 15.0f);
    EXPECT_EQ(defaults.floatForKey(kZKStrokeAlpha), 1.0f);
    EXPECT_EQ(defaults.floatForKey(kZKStrokeEraserWidth), 15.0f);
    // The getters above answer with registered and stored values alike, so the file itself is read
    // to tell them apart. A missing file becomes empty data here instead of a dereferenced empty
    // optional.
    auto stored = plat::parseJson(plat::files::readFile(plat::UserDefaults::standardFile()).value_or(plat::Data()));
    ASSERT_TRUE(stored);
    // Comparing the complete list of names means that any other key written to the file fails, a
    // leftover push token or a stroke default included.
    EXPECT_EQ(stored->getMemberNames(), std::vector<std::string>{kZKVersionPreference});
    EXPECT_EQ((*stored)[kZKVersionPreference], "1.2(34)");

    EXPECT_EQ(plat::cast::Logger::delegate(), delegate);
    auto cache = plat::http::URLCache::sharedURLCache();
    // 4 * 1024 * 1024 bytes in memory, and below it 20 * 1024 * 1024 on disk.
    EXPECT_EQ(cache->memoryCapacity(), 4194304u);
    EXPECT_EQ(cache->diskCapacity(), 20971520u);
    EXPECT_TRUE(plat::services::CrashReporting::shared().isStarted());
    auto& analytics = plat::services::Analytics::shared();
    EXPECT_FALSE(analytics.isCrashReportingEnabled());
    EXPECT_TRUE(analytics.hasSession());
    EXPECT_EQ(analytics.events(), (std::vector<plat::services::AnalyticsEvent>{{"App Launch", {}}}));
    // 7 is 1 + 2 + 4, one bit for each of the three notification types.
    EXPECT_EQ(app.registeredUserNotificationTypes(), 7u);
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());  // after the settings were confirmed
    EXPECT_TRUE(driver.alerts().empty());

    // Checked last, so it covers the five seconds of clock after launch as well as the launch
    // itself.
    EXPECT_TRUE(service.requests().empty());
}

// Systems before 8.0 register the three types directly; a bundle without the sound starts silently.
TEST_F(AppLaunch, OldSystemsRegisterDirectlyAndAMissingSoundIsNoFault) {
    std::filesystem::remove(bundle.root() / "Lumora_Intro.m4a");
    // Pinned before launch, because the way of registering is picked from the system version
    // during start-up.
    plat::DeviceInfo::shared().pinSystemVersion("7.1.2");
    ASSERT_TRUE(launch());
    auto& app = plat::ui::Application::shared();
    EXPECT_EQ(app.registeredUserNotificationTypes(), 7u);
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
    EXPECT_FALSE(ZKAppDelegate::introPlayer());
    // A key window shows that start-up went on to the end of its window set-up although there was
    // no player.
    EXPECT_TRUE(app.keyWindow());
}

// The entry storyboard and the orientation rule follow the idiom; a presented feature turns freely.
TEST_F(AppLaunch, IdiomChoosesTheEntryStoryboardAndTheOrientations) {
    struct Row {
        plat::UserInterfaceIdiom idiom;
        std::string storyboard;
        unsigned mask;
    };
    // 24 is 8 + 16 and shares no bit with 2, so a phone row cannot pass with the pad's mask or the
    // other way round.
    const Row rows[] = {
        {plat::UserInterfaceIdiom::phone, "ZKLumoraEntryViewController_iPhone", 2},
        {plat::UserInterfaceIdiom::unspecified, "ZKLumoraEntryViewController_iPhone", 2},
        {plat::UserInterfaceIdiom::pad, "ZKLumoraEntryViewController_iPad", 24},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.storyboard + " " + std::to_string(int(row.idiom)));
        plat::ui::testing::Driver rowDriver;
        resetServices();
        // The idiom has to be pinned before launch, as the entry storyboard is chosen from it
        // while the app comes up.
        pinDevice(row.idiom);
        auto rowDelegate = ZKAppDelegate::create();
        ASSERT_TRUE(rowDriver.launch([&] { return rowDelegate; }));
        EXPECT_EQ(rowDelegate->lumoraEntryViewController()->storyboard()->name(), row.storyboard);
        // This is a static call that answers for the idiom pinned at the moment, so it belongs
        // inside the loop.
        EXPECT_EQ(Zorkon::supportedInterfaceOrientations(), row.mask);
    }
    // The pad is still pinned from the last row, where the general rule gives 24; 30 is 2 + 4 + 8
    // + 16, so this controller sets its own, wider mask.
    EXPECT_EQ(plat::ui::create<ZKRotatableViewController>()->supportedInterfaceOrientations(), 30u);
}

// Each fault of the configuration gives one alert naming the first fault's setting (never its
// value); the session is made all the same, and no log line holds a key.
TEST_F(AppLaunch, ConfigurationFaultsGiveOneAlertNamingTheSetting) {
    struct Row {
        std::string key;
        std::string secret;
        std::string urlScheme;  // first scheme of Info.plist's URL types; "" for none
        std::string named;      // what the alert names; "" for no alert
    };
    // The first two rows break one value each, with a dash and with a space. The third breaks both
    // and expects only the key to be named, which fixes the order of the checks. The last uses
    // "db-" followed by the real key as its scheme, the matching form that raises no alert.
    const Row rows[] = {
        {"abc-def", kSecret, "", "dropboxAppKey"},
        {kKey, "with space01", "", "dropboxAppSecret"},
        {"abc-def", "with space01", "", "dropboxAppKey"},
        {kKey, kSecret, "db-APP_KEY", "db-APP_KEY"},
        {"", "", "", ""},
        {kKey, kSecret, "db-" + kKey, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key + " / " + row.secret + " / " + row.urlScheme);
        // Opened ahead of the launch so that the lines written during start-up are captured for
        // the search below.
        plat::LogCapture log;
        plat::ui::testing::Driver rowDriver;
        resetServices();
        plat::Value settings = serviceSettings();
        settings["dropboxAppKey"] = row.key;
        settings["dropboxAppSecret"] = row.secret;
        home.writeConfig(settings);
        // The bundle is rewritten for each row before launch, so a scheme from the row before
        // cannot carry over.
        writeBundle(row.urlScheme.empty() ? "" : urlTypes(row.urlScheme));
        pinDevice(plat::UserInterfaceIdiom::pad);
        auto rowDelegate = ZKAppDelegate::create();
        ASSERT_TRUE(rowDriver.launch([&] { return rowDelegate; }));
        // Advancing by zero runs work already queued without letting time pass, so an alert posted
        // by the launch is there to be read.
        clock.advance(0);

        const auto alerts = rowDriver.alerts();
        if (row.named.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "Error Configuring Session");
            EXPECT_NE(alerts[0].message.find(row.named), std::string::npos) << alerts[0].message;
            EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
            for (const auto& secret : {row.key, row.secret}) {
                EXPECT_TRUE(secret.empty() || alerts[0].message.find(secret) == std::string::npos);
            }
        }
        auto session = plat::services::DropboxSession::sharedSession();
        ASSERT_TRUE(session);
        // The session holds the row's key even when the check rejected it, so a fault is reported
        // but does not stop the set-up.
        EXPECT_EQ(session->appKey(), row.key);
        for (const auto& line : log.lines()) {
            for (const auto& secret : {row.key, row.secret, kCrashKey, kAnalyticsKey}) {
                // The empty() test is needed because find() reports an empty string at position 0
                // of any line, which would make a row with a blank key fail on its first log line.
                EXPECT_TRUE(secret.empty() || line.find(secret) == std::string::npos) << line;
            }
        }
        // Rows without a fault have no button to tap; the others close their alert before the next
        // row launches.
        if (!rowDriver.alertViews().empty()) {
            rowDriver.tapAlertButton("OK");
        }
    }
}

}  // namespace
