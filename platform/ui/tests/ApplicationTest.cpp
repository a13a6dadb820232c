/*
 * Exercises the application object from launch to termination, along with the URLs that leave and
 * enter it. The fixture's driver plays the system: it launches with a delegate factory, moves the
 * app between states and records the URLs handed out. The delegate and the notification observers
 * write to one list, so a test can check how their calls interleave. A separate test runs the real
 * desktop opener against a small script in place of the system's command.
 */
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/Files.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using plat::URL;
using plat::ui::Application;
using Lines = std::vector<std::string>;

using ApplicationTest = UiFixture;

// A text that does not parse fails the test but still yields a URL, so the remaining cases run
// instead of stopping at an empty optional.
URL url(const std::string& text) {
    auto parsed = URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(*URL::parse("about:blank"));
}

TEST_F(ApplicationTest, OpenURLHandsOnOnlyWebURLsByDefault) {
    const struct {
        const char* text;
        bool opened;
    } cases[] = {
        {"http://example.com/guide?id=7", true},
        {"HTTPS://example.com/", true},
        {"file:///etc/passwd", false},
        {"lumora://open", false},
        {"javascript:alert(1)", false},
        {"itms-apps://itunes.example.com/app", false},
        {"relative/path", false},
    };
    Lines expected;
    for (const auto& c : cases) {
        EXPECT_EQ(Application::shared().openURL(url(c.text)), c.opened) << c.text;
        if (c.opened) {
            expected.push_back(c.text);
        }
    }
    EXPECT_EQ(driver.openedURLs(), expected);
}

TEST_F(ApplicationTest, AllowedSchemesComeFromTheSettings) {
    // The setting replaces the default list instead of adding to it, so http is now refused. Its
    // entries are split at commas, with spaces and case ignored: "https, ITMS-APPS" admits
    // itms-apps.
    home.writeConfig([] {
        plat::Value settings;
        settings["allowedURLSchemes"] = "https, ITMS-APPS";
        return settings;
    }());
    EXPECT_FALSE(Application::shared().openURL(url("http://example.com/")));
    EXPECT_TRUE(Application::shared().openURL(url("https://example.com/")));
    EXPECT_TRUE(Application::shared().openURL(url("itms-apps://itunes.example.com/app")));
    EXPECT_EQ(driver.openedURLs(), (Lines{"https://example.com/", "itms-apps://itunes.example.com/app"}));
}

// Records delegate callbacks and notifications in one list, in the order they came.
class RecordingDelegate : public plat::ui::ApplicationDelegate {
public:
    // Keeps a reference, so the list has to outlive the callbacks.
    explicit RecordingDelegate(Lines& lines) : m_lines(lines) {}

    bool applicationDidFinishLaunchingWithOptions(Application& app, const plat::Value&) override {
        m_lines.push_back("didFinishLaunching");
        app.setStatusBarHidden(true);
        // The three types combine to 1 + 2 + 4 = 7, which comes back in the "settings 7" line.
        app.registerUserNotificationSettings(plat::ui::UserNotificationTypeBadge | plat::ui::UserNotificationTypeSound |
                                             plat::ui::UserNotificationTypeAlert);
        return true;
    }
    bool applicationOpenURLSourceApplicationAnnotation(Application&, const URL& url, const std::string& source,
                                                       const plat::Value&) override {
        m_lines.push_back("openURL " + url.absoluteString() + " from " + source);
        // Accepting a single scheme lets a test see that the delegate's own answer is what the
        // caller gets.
        return url.scheme() == "db-test";
    }
    void applicationWillResignActive(Application&) override { m_lines.push_back("willResignActive"); }
    void applicationDidBecomeActive(Application& app) override {
        m_lines.push_back("didBecomeActive");
        // Changing a setting from inside the callback lets the test check that it holds once
        // launching has returned.
        app.setIdleTimerDisabled(true);
    }
    void applicationDidEnterBackground(Application&) override { m_lines.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { m_lines.push_back("willEnterForeground"); }
    void applicationWillTerminate(Application&) override { m_lines.push_back("willTerminate"); }
    void applicationDidReceiveMemoryWarning(Application&) override { m_lines.push_back("memoryWarning"); }
    void applicationDidRegisterUserNotificationSettings(Application& app, unsigned types) override {
        m_lines.push_back("settings " + std::to_string(types));
        // Registration is chained to the settings' confirmation, so the app counts as registered
        // only after that later turn.
        app.registerForRemoteNotifications();
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application&, const plat::Data& token) override {
        m_lines.push_back("token " + std::to_string(token.size()));
    }

private:
    Lines& m_lines;
};

TEST_F(ApplicationTest, LaunchAndLifeCycleRunInUIKitOrderWithTheirNotifications) {
    Lines lines;
    auto& center = plat::NotificationCenter::defaultCenter();
    std::vector<plat::NotificationCenter::ObserverToken> tokens;
    // The observers are limited to notifications sent by the shared application and add to the
    // same list as the delegate.
    for (const auto& name :
         {plat::ui::UIApplicationDidFinishLaunchingNotification, plat::ui::UIApplicationDidBecomeActiveNotification,
          plat::ui::UIApplicationWillResignActiveNotification, plat::ui::UIApplicationDidEnterBackgroundNotification,
          plat::ui::UIApplicationWillEnterForegroundNotification, plat::ui::UIApplicationWillTerminateNotification,
          plat::ui::UIApplicationDidReceiveMemoryWarningNotification}) {
        tokens.push_back(center.addObserver(name, &Application::shared(),
                                            [&](const plat::Notification& n) { lines.push_back(n.name); }));
    }
    auto& app = Application::shared();

    // The driver is given a factory, so the delegate is made as part of the launch.
    EXPECT_TRUE(driver.launch([&] { return std::make_shared<RecordingDelegate>(lines); }));
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_TRUE(app.isIdleTimerDisabled());
    EXPECT_EQ(app.applicationState(), plat::ui::ApplicationState::Active);
    clock.advance(0);  // the settings are confirmed on the next turn
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
    // A token of 32 bytes gives the line "token 32"; the bytes themselves are not compared.
    app.deliverDeviceToken(plat::Data(32, 0xab));
    driver.enterBackground();
    EXPECT_EQ(app.applicationState(), plat::ui::ApplicationState::Background);
    driver.enterBackground();  // already there: nothing
    driver.enterForeground();
    driver.memoryWarning();
    driver.terminate();
    // The center is shared by the process and these observers capture the local list by reference,
    // so they must go before the test returns.
    for (auto token : tokens) {
        center.removeObserver(token);
    }

    // Each life cycle callback comes just before its notification. Going to the background resigns
    // active first, and coming back enters the foreground before becoming active. The second
    // enterBackground adds nothing, and the settings and token lines have no notification beside
    // them.
    EXPECT_EQ(lines, (Lines{"didFinishLaunching", "UIApplicationDidFinishLaunchingNotification", "didBecomeActive",
                            "UIApplicationDidBecomeActiveNotification", "settings 7", "token 32", "willResignActive",
                            "UIApplicationWillResignActiveNotification", "didEnterBackground",
                            "UIApplicationDidEnterBackgroundNotification", "willEnterForeground",
                            "UIApplicationWillEnterForegroundNotification", "didBecomeActive",
                            "UIApplicationDidBecomeActiveNotification", "memoryWarning",
                            "UIApplicationDidReceiveMemoryWarningNotification", "willTerminate",
                            "UIApplicationWillTerminateNotification"}));
    // Launching again is a programming error, even after the app has terminated.
    EXPECT_THROW(driver.launch([&] { return std::make_shared<RecordingDelegate>(lines); }), plat::ProgrammingError);
}

TEST_F(ApplicationTest, TerminatingStopsTheRunningCaptureSessions) {
    using namespace plat::media;
    CaptureDevice::resetForTesting();  // the two synthetic cameras
    Lines lines;
    driver.launch([&] { return std::make_shared<RecordingDelegate>(lines); });
    std::vector<std::shared_ptr<CaptureSession>> sessions;
    for (const auto& device : CaptureDevice::devicesWithMediaType(AVMediaTypeVideo)) {
        auto session = CaptureSession::create();
        session->addInput(CaptureDeviceInput::deviceInputWithDevice(device));
        session->startRunning();
        // Checked before terminating, since a session that never ran would pass the final check
        // for nothing.
        ASSERT_TRUE(session->isRunning());
        sessions.push_back(session);
    }
    // Both cameras must have given a session, or the loop at the end would prove less than it
    // seems to.
    ASSERT_EQ(sessions.size(), 2u);
    // Stopping and restarting leaves this session running again, so terminating has to reach it as
    // well as the one started just once.
    sessions.front()->stopRunning();
    sessions.front()->startRunning();  // a session started again is stopped once
    clock.advance(0.5);

    driver.terminate();
    for (const auto& session : sessions) {
        EXPECT_FALSE(session->isRunning());
    }
}

TEST_F(ApplicationTest, OutsideURLsReachOnlyTheDelegate) {
    EXPECT_FALSE(driver.openURLIntoApp("db-test://1/connect"));  // not launched: no delegate
    Lines lines;
    driver.launch([&] { return std::make_shared<RecordingDelegate>(lines); });
    // Drops the lines written by the launch, leaving those for the URLs to compare.
    lines.clear();

    EXPECT_TRUE(driver.openURLIntoApp("db-test://1/connect", "com.dropbox"));
    // The delegate hears of this URL too and declines it, so false here is its answer. No source
    // is given, and the recorded line shows the default one.
    EXPECT_FALSE(driver.openURLIntoApp("fb123://authorize"));
    EXPECT_EQ(lines, (Lines{"openURL db-test://1/connect from com.dropbox",
                            "openURL fb123://authorize from com.apple.mobilesafari"}));
    EXPECT_TRUE(driver.openedURLs().empty());  // nothing went out of the app
}

// The desktop opener starts xdg-open (here a stand-in on PATH that records its arguments) with the
// URL as one argument, whatever shell characters it holds.
TEST(DesktopOpener, PassesTheURLAsOneArgumentWithoutAShell) {
    // This test has no fixture, so it makes its own temporary home for the script and its record.
    TestHome home;
    auto bin = home.path() / "bin";
    auto record = home.path() / "arguments";
    std::filesystem::create_directories(bin);
    auto script = bin / "xdg-open";
    // The script prints the number of its arguments and then each on a line. It writes to a
    // temporary name and renames it, so the record does not exist until it is complete.
    plat::files::writeFileAtomically(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() +
                                                 ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() +
                                                 "'\n");
    chmod(script.c_str(), 0755);
    // The script's directory comes first, so it is found before an installed command of that name;
    // the system directories stay for the mv it runs.
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    // Unset for the whole test, so that DISPLAY alone decides whether there is a desktop.
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    // A shell would split this at the semicolon and ampersand, run the part in parentheses and
    // strip the quotes.
    std::string text = "http://example.com/a;b?q=$(id)&x='1'";

    {
        // Lasts for this block only, so the removal of DISPLAY is undone before the next attempt
        // sets it.
        ScopedEnv display("DISPLAY", std::nullopt);
        EXPECT_FALSE(plat::ui::openWithDesktop(url(text)));  // no display: nothing to open it with
    }
    ScopedEnv display("DISPLAY", ":99");
    ASSERT_TRUE(plat::ui::openWithDesktop(url(text)));
    // The script runs as a process of its own, so the test waits for its record instead of reading
    // at once.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return std::filesystem::exists(record); }));

    auto bytes = plat::files::readFile(record).value_or(plat::Data{});
    // The leading 1 is the argument count: the URL arrived whole, with each character unchanged.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1\n" + text + "\n");
}

}  // namespace
