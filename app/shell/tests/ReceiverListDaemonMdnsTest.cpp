// The receiver list while the multicast DNS daemon stops and starts again during a run: the test's
// own bus and avahi-daemon (not the shared one, which other suites use meanwhile), a screen box and
// a Cast device announced through it by avahi-publish, and the test Cast device announcing itself
// under the daemon's host name, as lumora_fake_receivers does. Taps go through the driver only.

#include "app/shell/tests/ShellAppFixture.h"
#include "platform/net/tests/MdnsRecorders.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/PrivateAvahi.h"
#include "tests/support/peers/FakeCastReceiver.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::ui::testing::ShownAlert;

const ShownAlert kStopped = {
    "Error", "Multicast DNS has stopped: screen boxes and Cast devices cannot be found until it is back.", {"OK"}};
const ShownAlert kBack = {
    "Multicast DNS",
    "Multicast DNS is back: pull the receiver list down to find screen boxes and Cast devices again.",
    {"OK"}};

class ReceiverListDaemonMdns : public ShellAppFixture {
protected:
    ReceiverListDaemonMdns() {
        ZKRemoteHostSeeker::resetForTesting();
        // Dongles are looked for on loopback only.
        ZKGenericDeviceScanner::setDefaultProbeTargets(std::vector<std::string>{"127.255.255.255"});
        ZKRemoteHostSeeker::setDefaultSeekerPorts(0, ZKRemoteHostSeeker::kDefaultPort);
        plat::Value settings(Json::objectValue);
        settings["vendorString"] = "lumora";
        settings["reachabilityProbeURL"] = "http://127.0.0.1:9/";  // refused: nothing leaves loopback
        settings["reachabilityProbeURLCN"] = "http://127.0.0.1:9/";
        home.writeConfig(settings);
    }
    ~ReceiverListDaemonMdns() override {
        endDiscovery();
        announcements.clear();
        device.reset();
    }

    // The box and the Cast device, each under a host of its own (the ports answer nothing).
    void announce() {
        const auto publish = [this](const std::vector<std::string>& argv) {
            announcements.push_back(std::make_unique<support::BackgroundProcess>(argv));
        };
        publish({"avahi-publish", "-a", "-R", boxHost, boxAddress});
        publish({"avahi-publish-service", "-H", boxHost, boxName, "_lumoscreen._tcp", "9", "srcvers=20000"});
        publish({"avahi-publish", "-a", "-R", castHost, castAddress});
        publish({"avahi-publish-service", "-H", castHost, castName, "_googlecast._tcp", "9", "id=restart" + tag,
                 "fn=" + castName});
    }
    // The test Cast device, announced by its own publisher for as long as it lives.
    void announceDevice() {
        support::FakeCastReceiver::Options options;
        options.friendlyName = deviceName;
        options.deviceID = "device" + tag;
        options.announce = true;
        device = std::make_unique<support::FakeCastReceiver>(options);
    }
    bool allFound() const {
        return discovered(boxName, boxAddress) && discovered(castName, castAddress) &&
               discovered(deviceName, "127.0.0.1");
    }
    // A pull below the navigation bar scans afresh; the table reloads a second later.
    void pull(ZKDeviceListViewController& list) {
        auto table = list.tableView();
        const double top = table->bounds().y() + plat::ui::NavigationBar::kHeight + 10;
        driver.drag(table, {table->bounds().midX(), top},
                    {table->bounds().midX(), top + 2 * (plat::ui::ScrollView::kPullDistance + 20)}, false);
    }
    bool allRows(ZKDeviceListViewController& list) const {
        return receiverRow(list, boxName, boxAddress) && receiverRow(list, castName, castAddress) &&
               receiverRow(list, deviceName, "127.0.0.1");
    }

    const std::string tag = std::to_string(getpid());
    const std::string boxName = "Restart Box " + tag;
    const std::string boxHost = "restart-box-" + tag + ".local";
    const std::string boxAddress = "127.93.1." + std::to_string(getpid() % 250 + 1);
    const std::string castName = "Restart Cast " + tag;
    const std::string castHost = "restart-cast-" + tag + ".local";
    const std::string castAddress = "127.93.2." + std::to_string(getpid() % 250 + 1);
    const std::string deviceName = "Fake Cast " + tag;
    std::vector<std::unique_ptr<support::BackgroundProcess>> announcements;
    std::unique_ptr<support::FakeCastReceiver> device;
};

// Both scanners lose the daemon together and find it again together: the list says each once, its
// receivers go with the daemon and come back with the announcements (the list shows them at its
// next reload: it does not reload by itself, and the words of the return say to pull it). A pull
// meanwhile adds no word and loses no scanner. A return while the loss is still said replaces its
// alert.
TEST_F(ReceiverListDaemonMdns, TheListSaysOnceWhenMulticastDNSGoesAndOnceWhenItIsBack) {
    REQUIRE_TEST_AVAHI();
    support::PrivateAvahi avahi;
    ASSERT_TRUE(avahi.startDaemon());
    announce();
    announceDevice();
    auto options = launchPastTheGuide();
    ASSERT_TRUE(options);
    discoverAnswering(options, [this] { return allFound(); });
    auto list = receiverList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(settle([&] { return allRows(*list); }));
    EXPECT_EQ(driver.alerts(), std::vector<ShownAlert>{});
    // A pull keeps every receiver: the Cast scan runs on and tells its devices again.
    pull(*list);
    EXPECT_TRUE(settle([this] { return allFound(); }));
    clock.advance(1);
    EXPECT_TRUE(allRows(*list));

    avahi.stopDaemon();
    ASSERT_TRUE(settle([&] { return !driver.alerts().empty(); }));
    clock.advance(1);
    EXPECT_EQ(driver.alerts(), std::vector<ShownAlert>{kStopped});
    EXPECT_TRUE(driver.tapAlertButton("OK"));
    EXPECT_TRUE(allRows(*list)) << "the list does not reload by itself";
    EXPECT_FALSE(discovered(boxName, boxAddress) || discovered(castName, castAddress) ||
                 discovered(deviceName, "127.0.0.1"))
        << "the registry lets them go: the next reload shows no row";
    announcements.clear();
    // A pull while the daemon is away starts the scans anew: they wait for it, with no second word.
    pull(*list);
    clock.advance(1);
    EXPECT_FALSE(plat::testing::waitUntil(
        [&] {
            clock.advance(0);
            return !driver.alerts().empty();
        },
        1.0))
        << ::testing::PrintToString(driver.alerts());
    EXPECT_FALSE(receiverRow(*list, boxName, boxAddress) || receiverRow(*list, castName, castAddress));

    // The test Cast device announces itself again on its own; avahi-publish has ended.
    ASSERT_TRUE(avahi.startDaemon());
    announce();
    ASSERT_TRUE(settle([&] { return !driver.alerts().empty() && allFound(); }))
        << ::testing::PrintToString(driver.alerts());
    clock.advance(1);
    EXPECT_EQ(driver.alerts(), std::vector<ShownAlert>{kBack});
    EXPECT_TRUE(driver.tapAlertButton("OK"));
    // The pull while the daemon was away emptied the table; the next one shows every receiver.
    pull(*list);
    EXPECT_TRUE(settle([this] { return allFound(); }));
    clock.advance(1);
    EXPECT_TRUE(allRows(*list));
    EXPECT_EQ(driver.alerts(), std::vector<ShownAlert>{});

    // Gone and back again before the first alert is answered: only the newer one is up.
    avahi.stopDaemon();
    ASSERT_TRUE(settle([&] { return !driver.alerts().empty(); }));
    clock.advance(1);
    EXPECT_EQ(driver.alerts(), std::vector<ShownAlert>{kStopped});
    ASSERT_TRUE(avahi.startDaemon());
    ASSERT_TRUE(settle([&] { return driver.alerts() == std::vector<ShownAlert>{kBack}; }))
        << ::testing::PrintToString(driver.alerts());
    EXPECT_TRUE(driver.tapAlertButton("OK"));
    clock.advance(1);
    EXPECT_EQ(driver.alerts(), std::vector<ShownAlert>{});
}

}  // namespace
