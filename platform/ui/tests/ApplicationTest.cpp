#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Files.h"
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

TEST_F(ApplicationTest, LifeCycleStepsPostTheUIKitNotifications) {
    auto& center = plat::NotificationCenter::defaultCenter();
    Lines names;
    std::vector<plat::NotificationCenter::ObserverToken> tokens;
    for (const auto& name :
         {plat::ui::UIApplicationDidEnterBackgroundNotification, plat::ui::UIApplicationWillEnterForegroundNotification,
          plat::ui::UIApplicationWillTerminateNotification}) {
        tokens.push_back(center.addObserver(name, &Application::shared(),
                                            [&](const plat::Notification& n) { names.push_back(n.name); }));
    }

    driver.enterBackground();
    driver.enterForeground();
    driver.terminate();
    for (auto token : tokens) {
        center.removeObserver(token);
    }

    EXPECT_EQ(names, (Lines{"UIApplicationDidEnterBackgroundNotification",
                            "UIApplicationWillEnterForegroundNotification", "UIApplicationWillTerminateNotification"}));
}

// The desktop opener starts xdg-open (here a stand-in on PATH that records its arguments) with the
// URL as one argument, whatever shell characters it holds.
TEST(DesktopOpener, PassesTheURLAsOneArgumentWithoutAShell) {
    TestHome home;
    auto bin = home.path() / "bin";
    auto record = home.path() / "arguments";
    std::filesystem::create_directories(bin);
    auto script = bin / "xdg-open";
    plat::files::writeFileAtomically(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() +
                                                 ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() +
                                                 "'\n");
    chmod(script.c_str(), 0755);
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    std::string text = "http://example.com/a;b?q=$(id)&x='1'";

    {
        ScopedEnv display("DISPLAY", std::nullopt);
        EXPECT_FALSE(plat::ui::openWithDesktop(url(text)));  // no display: nothing to open it with
    }
    ScopedEnv display("DISPLAY", ":99");
    ASSERT_TRUE(plat::ui::openWithDesktop(url(text)));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return std::filesystem::exists(record); }));

    auto bytes = plat::files::readFile(record).value_or(plat::Data{});
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1\n" + text + "\n");
}

}  // namespace
