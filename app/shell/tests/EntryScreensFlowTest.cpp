// From launch through the first-run guide and the options screen back to the main screen, on
// the entry storyboard's real screens.

#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetServiceError.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"
#include "tests/support/app/ContrastCheck.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <optional>
#include <string>
#include <vector>

namespace {

class EntryScreensFlow : public ShellAppFixture {};

TEST_F(EntryScreensFlow, GuideThenOptionsThenBackToTheMainScreen) {
    auto options = launchPastTheGuide();
    ASSERT_TRUE(options);
    EXPECT_TRUE(plat::UserDefaults::standard().boolForKey(kZKGettingStartInstalled));

    driver.tap(options->offlineButton());
    clock.advance(1);
    auto selected = ZKDeviceController::sharedDeviceController()->selectedDevice();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->isKindOfClass(ZKOfflineDevice::kClassName));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKLumoraGridEntryViewController>(driver.topController()));
}

// A first run with no settings file on a machine without multicast DNS: the alert in front after
// the empty scan names the missing vendorString, which explains it; the multicast DNS alert waits
// for the next empty scan instead of covering it, and still comes once.
TEST_F(EntryScreensFlow, TheMissingSettingIsTheAlertInFrontOfAnEmptyScan) {
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string());
    auto options = launchPastTheGuide();
    ASSERT_TRUE(options);
    struct Cleanup {
        ~Cleanup() { ZKDeviceController::sharedDeviceController()->stopScan(); }
    } cleanup;

    const std::vector<std::string> fronts = {"Setting missing", "Error", ""};
    for (const auto& front : fronts) {
        driver.tap(options->lumoraButton());
        clock.advance(1);
        EXPECT_EQ(driver.topController(), options);
        const auto alerts = driver.alerts();
        if (front.empty()) {
            EXPECT_TRUE(alerts.empty()) << alerts.back();
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u) << alerts.back();
        EXPECT_EQ(alerts[0].title, front);
        const std::string named = front == "Error" ? plat::net::kMulticastDNSUnavailable : "\"vendorString\"";
        EXPECT_NE(alerts[0].message.find(named), std::string::npos) << alerts[0].message;
        ASSERT_TRUE(driver.tapAlertButton("OK"));
        clock.advance(0);
    }
}

// Demo mode: a feature opened from the demo grid shows the demo overlay over the screen, and
// everything on it, the overlay's sentences and "More" included, can be read.
TEST_F(EntryScreensFlow, TheDemoGridsScreensCarryAReadableOverlay) {
    addBundlePictures();  // the start picture whose sending shows the overlay
    auto options = launchPastTheGuide();
    ASSERT_TRUE(options);
    driver.tap(options->demoButton());
    clock.advance(0);
    ASSERT_TRUE(driver.tapAlertButton("OK"));
    clock.advance(1);
    ASSERT_TRUE(settle([this] { return driver.topController() == mainScreen() && !mainScreenTiles().empty(); }));

    tapMainScreenTile("Photo");
    auto viewer = featureOnTop<ZKPhotoViewerController>();
    ASSERT_TRUE(viewer);
    clock.advance(1);  // the presentation ends, the start picture goes
    ASSERT_TRUE(settle([&] { return viewer->demoView() && viewer->demoView()->superview(); }));
    clock.advance(1);
    const auto window = plat::ui::Application::shared().keyWindow();
    const auto findings = support::measureContrast(*driver.topController()->view(), window->lastRender());
    EXPECT_EQ(support::unreadable(findings), "");
    const auto overlay = support::measureContrast(*viewer->demoView(), window->lastRender());
    EXPECT_EQ(overlay.size(), 3u) << "both sentences and More";
}

// A first run with no receiver up at first: the options wait for the guide to close, a discovery
// that finds nothing leaves them up, and the next tap, once the dongle answers, lists it.
TEST_F(EntryScreensFlow, DiscoveryAgainAfterItFoundNothing) {
    plat::Value settings(Json::objectValue);
    settings["vendorString"] = "lumora";
    settings["discoverySecret"] = "0123456789abcdef";
    home.writeConfig(settings);
    auto dongleOptions = support::FakeDongleHost::onLoopback();
    dongleOptions.dongle.remoteReply =
        "LUMOREMOTE:vendor=lumora:family=lumora:type=car:lumora.service.ios=200000:hostname=Living";
    std::optional<support::FakeDongleHost> dongle{std::in_place, dongleOptions};
    // The dongle goes away for now; it comes back on the same ports.
    dongleOptions.dongle.projectorPort = dongle->dongle().projectorPort();
    dongleOptions.dongle.remotePort = dongle->dongle().remotePort();
    dongle.reset();
    ZKGenericDeviceScanner::setDefaultProbeTargets(std::vector<std::string>{"127.255.255.255"});
    ZKGenericDeviceScanner::setDefaultProjectorPort(dongleOptions.dongle.projectorPort);
    ZKRemoteHostSeeker::setDefaultSeekerPorts(0, dongleOptions.dongle.remotePort);
    auto registry = ZKDeviceController::sharedDeviceController();
    struct Cleanup {
        ~Cleanup() {
            ZKDeviceController::sharedDeviceController()->stopScan();
            ZKRemoteHostSeeker::resetForTesting();
            ZKGenericDeviceScanner::resetForTesting();
        }
    } cleanup;

    plat::LogCapture log;
    auto options = launchPastTheGuide();
    ASSERT_TRUE(options);
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("Attempt to present"), std::string::npos) << line;
    }

    driver.tap(options->lumoraButton());
    clock.advance(1);
    EXPECT_TRUE(registry->disvoceredDevices().empty());
    EXPECT_EQ(driver.topController(), options);

    dongle.emplace(dongleOptions);
    discoverAnswering(options);
    auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
    ASSERT_TRUE(navigation);
    auto list = std::dynamic_pointer_cast<ZKDeviceListViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 0), 1);
    EXPECT_EQ(list->tableView()->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Living");
}

}  // namespace
