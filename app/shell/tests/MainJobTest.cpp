// The main job as a person walks it: the app launched through the driver on one host of a bridged
// pair, a whole fake dongle on the other with the dongle's own ports; every screen is reached by a
// tap, and what reaches the dongle is checked at each step.

#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraGridEntryViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/ShellAppFixture.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/BridgedHosts.h"
#include "tests/support/peers/FakeDongleHost.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class MainJobNetns : public ShellAppFixture {
protected:
    MainJobNetns() {
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            if (entry.path().extension() == ".png") {
                bundle.addFile(entry.path().filename().string(), *plat::files::readFile(entry.path()));
            }
        }
        plat::Bundle::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        // The probe timer runs on a pooled thread that may sit in another namespace, where the
        // interfaces it would list are not this host's.
        ZKGenericDeviceScanner::setDefaultProbeTargets(std::vector<std::string>{hosts.broadcastAddress()});
        {
            support::NetNamespace::Enter inside(hosts.host(1));
            support::FakeDongleHost::Options options;  // the dongle's own ports
            options.dongle.remoteReply =
                "LUMOREMOTE:vendor=lumora:family=lumora:type=car:lumora.service.ios=2003df:hostname=Living";
            dongle.emplace(options);
        }
        phone.emplace(hosts.host(0));
        probe.emplace([](const support::RecordedRequest&) {
            return support::LoopbackHttpService::text("<html></html>", 200, "text/html");
        });
        plat::Value settings(Json::objectValue);
        settings["vendorString"] = "lumora";
        settings["discoverySecret"] = "0123456789abcdef";
        settings["reachabilityProbeURL"] = probe->baseURL() + "/";
        settings["reachabilityProbeURLCN"] = probe->baseURL() + "/";
        home.writeConfig(settings);
    }
    ~MainJobNetns() override {
        if (auto registry = ZKDeviceController::sharedDeviceController()) {
            registry->stopScan();
        }
        clock.advance(5);
        ZKDeviceController::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        ZKGenericDeviceScanner::resetForTesting();
        probe.reset();
        phone.reset();
        dongle.reset();
    }

    // Runs the main queue until the condition holds, on the manual clock.
    bool settle(const std::function<bool()>& condition) {
        return plat::testing::waitUntil([&] {
            clock.advance(0);
            return condition();
        });
    }
    std::shared_ptr<ZKLumoraGridEntryViewController> grid() const {
        return std::dynamic_pointer_cast<ZKLumoraGridEntryViewController>(
            plat::ui::Application::shared().keyWindow()->rootViewController());
    }
    std::vector<std::string> tileNames() const {
        std::vector<std::string> names;
        for (const auto& tile : grid()->bodyCellAppDataArray()) {
            names.push_back(tile->name());
        }
        return names;
    }
    // The control channel's key frames ("1:<key>") as texts.
    std::vector<std::string> keys() {
        std::vector<std::string> found;
        for (const auto& frame : dongle->dongle().frames()) {
            std::string text(frame.begin() + 4, frame.end());
            if (text.rfind("1:", 0) == 0) {
                found.push_back(text);
            }
        }
        return found;
    }

    // Launch, the guide's start button, discovery from the options screen, the dongle's row:
    // the main screen connected, with its tiles.
    void walkToTheGrid() {
        ASSERT_TRUE(launch());
        clock.advance(1);
        auto guide = std::dynamic_pointer_cast<ZKLumoraIntroGuideViewController>(driver.topController());
        ASSERT_TRUE(guide);
        guide->collectionView()->scrollToItemAtIndexPath({0, 3}, false);
        auto page = guide->collectionView()->cellForItemAtIndexPath({0, 3});
        ASSERT_TRUE(page);
        driver.tap(page->viewWithTag(ZKLumoraIntroGuideViewController::kStartButtonTag));
        clock.advance(1);
        auto options = std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(driver.topController());
        ASSERT_TRUE(options);

        // Within the second's spin, hold on until the dongle has answered (real time).
        auto registry = ZKDeviceController::sharedDeviceController();
        plat::DispatchQueue::main().after(0.9, [registry] {
            EXPECT_TRUE(plat::testing::waitUntil([registry] { return !registry->disvoceredDevices().empty(); }));
        });
        driver.tap(options->lumoraButton());
        clock.advance(1);
        auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(driver.topController());
        ASSERT_TRUE(navigation);
        auto list = std::dynamic_pointer_cast<ZKDeviceListViewController>(navigation->topViewController());
        ASSERT_TRUE(list);
        ASSERT_EQ(list->tableViewNumberOfRowsInSection(*list->tableView(), 0), 1);
        // Without a multicast DNS daemon on this host the other scanners say so; the user goes on.
        while (driver.tapAlertButton("OK")) {
            clock.advance(1);
        }
        auto row = list->tableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->textLabel()->text(), "Living");
        EXPECT_EQ(row->detailTextLabel()->text(), hosts.address(1));

        driver.tapRow(list->tableView(), {0, 0});
        clock.advance(1);
        ASSERT_TRUE(settle([this] { return driver.topController() == grid() && !tileNames().empty(); }));
        const auto selected = registry->selectedDevice();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->ipAddress(), hosts.address(1));
    }

    support::BridgedHosts hosts{2, "10.92.0"};
    std::optional<support::FakeDongleHost> dongle;
    std::optional<support::NetNamespace::Enter> phone;  // the app's host from here on
    std::optional<support::LoopbackHttpService> probe;
};

TEST_F(MainJobNetns, FromLaunchToTheConnectedGrid) {
    walkToTheGrid();
    if (HasFatalFailure()) {
        return;
    }
    const auto names = tileNames();
    for (const auto* feature : {"Photo", "Camera", "Document", "Web"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), feature), names.end()) << feature;
    }
    EXPECT_EQ(dongle->dongle().connections(), 1);
    const auto sent = keys();
    EXPECT_EQ(sent, (std::vector<std::string>{"1:100", "1:112"}));
}

}  // namespace
