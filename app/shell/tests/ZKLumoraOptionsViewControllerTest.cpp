// The options screen's demo and offline modes over the registry, and the entry flow from the
// first-run guide through the options screen back to the main screen.

#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/sending/ZKDemoDataTransmitter.h"
#include "app/sending/ZKOfflineDeviceDataTransmitter.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "app/shell/ZKLumoraIntroGuideViewController.h"
#include "app/shell/ZKLumoraOptionsViewController.h"
#include "app/shell/tests/ReceiverScreensFixture.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Log.h"
#include "platform/net/UdpSocket.h"
#include "platform/net/tests/MdnsRecorders.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WindowHost.h"
#include "platform/ui/tests/UiFixture.h"
#include "tests/support/AvahiCache.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/Subprocess.h"
#include "tests/support/XServer.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

class OptionsScreenTest : public ReceiverScreensFixture {
protected:
    std::shared_ptr<ZKLumoraOptionsViewController> open() {
        return std::dynamic_pointer_cast<ZKLumoraOptionsViewController>(
            present(ZKLumoraOptionsViewController::kStoryboardName));
    }
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
};

// Discovery with the real scanners: dongles probed on loopback only, the others over the test
// Avahi daemon. The screen box is published under a host name of its own at 127.0.0.5, so that it
// and the dongle on 127.0.0.1 are two receivers.
class OptionsScreenMdns : public OptionsScreenTest {
protected:
    OptionsScreenMdns() {
        ZKGenericDeviceScanner::setDefaultProbeTargets(std::vector<std::string>{"127.255.255.255"});
        ZKGenericDeviceScanner::setDefaultProjectorPort(dongle->dongle().projectorPort());
        ZKRemoteHostSeeker::setDefaultSeekerPorts(0, dongle->dongle().remotePort());
    }
    ~OptionsScreenMdns() override {
        registry->stopScan();
        ZKDeviceController::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
        ZKGenericDeviceScanner::resetForTesting();
    }
    static support::FakeDongleHost::Options dongleOptions() {
        auto options = support::FakeDongleHost::onLoopback();
        options.dongle.remoteReply =
            "LUMOREMOTE:vendor=lumora:family=lumora:type=car:lumora.service.ios=200000:hostname=Living";
        return options;
    }
    // Taps the discovery button. Within the spin, the picture the HUD shows in each eighth of a
    // second up to 0.625 s; at 0.9 s, once `answered` holds (real time: the answers come over
    // loopback), so that the spin ends with them in.
    std::vector<std::string> discover(std::function<bool()> answered) {
        auto shown = std::make_shared<std::vector<std::string>>();
        const auto main = plat::DispatchQueue::main();
        for (int step = 0; step < 5; ++step) {
            main.after(0.0625 + step * 0.125, [screen = options, shown] {
                const auto image = screen->loadingImageView()->displayedImage();
                std::string name = "-";
                for (int frame = 1; frame <= 4; ++frame) {
                    if (image && image == plat::ui::imageNamed("new_loading_0" + std::to_string(frame))) {
                        name = "0" + std::to_string(frame);
                    }
                }
                const bool hud = !plat::ui::ProgressHUD::allHUDsForView(screen->view()).empty();
                shown->push_back(hud ? name : "no HUD");
            });
        }
        main.after(0.9, [answered = std::move(answered)] { EXPECT_TRUE(plat::testing::waitUntil(answered)); });
        driver.tap(options->lumoraButton());
        return *shown;
    }
    bool listed(const std::string& name) const {
        const auto found = registry->disvoceredDevices();
        return std::any_of(found.begin(), found.end(),
                           [&](const auto& device) { return device->displayName() == name; });
    }
    bool hudShown() { return !plat::ui::ProgressHUD::allHUDsForView(options->view()).empty(); }
    // The list's cell that names `name`, or null.
    static std::shared_ptr<plat::ui::TableViewCell> cellNamed(ZKDeviceListViewController& list,
                                                              const std::string& name) {
        auto table = list.tableView();
        for (long row = 0; row < list.tableViewNumberOfRowsInSection(*table, 0); ++row) {
            auto cell = table->cellForRowAtIndexPath({0, row});
            if (cell && cell->textLabel()->text() == name) {
                return cell;
            }
        }
        return nullptr;
    }

    const std::string boxName = "Den Box-" + std::to_string(getpid());
    const std::string boxHost = "den-box-" + std::to_string(getpid()) + ".local";
    std::optional<support::FakeDongleHost> dongle{std::in_place, dongleOptions()};
    std::shared_ptr<ZKLumoraOptionsViewController> options;
};

TEST_F(OptionsScreenTest, DemoSelectsItsReceiverOnlyOnceTheWarningIsDismissed) {
    for (const bool byTap : {true, false}) {
        SCOPED_TRACE(byTap ? "tap" : "by code");
        registry->setSelectedDevice(nullptr);
        listRecords({});
        const int before = root->unwinds;
        auto options = open();
        driver.tap(options->demoButton());
        clock.advance(0);
        ASSERT_EQ(driver.alerts().size(), 1U);
        EXPECT_EQ(driver.alerts()[0].title, "Warning");
        EXPECT_EQ(driver.alerts()[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_FALSE(registry->selectedDevice());
        if (byTap) {
            driver.tapAlertButton("OK");
        } else {
            options->demoAlertView()->dismissWithClickedButtonIndex(0, true);
        }
        clock.advance(1);
        auto selected = registry->selectedDevice();
        ASSERT_TRUE(selected);
        EXPECT_TRUE(selected->isKindOfClass(ZKDemoDevice::kClassName));
        EXPECT_EQ(selected->ipAddress(), "1.1.1.1");
        EXPECT_TRUE(std::dynamic_pointer_cast<ZKDemoDataTransmitter>(
            registry->dataTransmitterForClass(ZKDemoDevice::kClassName)));
        // Kinds registered before stay.
        EXPECT_TRUE(registry->scannerForClass("ListedRecordsScanner"));
        EXPECT_EQ(root->unwinds, before + 1);
        EXPECT_EQ(driver.presentedStack().size(), 1U);
    }
}

TEST_F(OptionsScreenTest, OfflineSelectsItsReceiverAtOnce) {
    listRecords({});
    auto options = open();
    driver.tap(options->offlineButton());
    clock.advance(1);
    EXPECT_TRUE(driver.alerts().empty());
    auto selected = registry->selectedDevice();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->isKindOfClass(ZKOfflineDevice::kClassName));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOfflineDeviceDataTransmitter>(
        registry->dataTransmitterForClass(ZKOfflineDevice::kClassName)));
    EXPECT_TRUE(registry->scannerForClass("ListedRecordsScanner"));
    EXPECT_EQ(root->unwinds, 1);
    EXPECT_EQ(driver.presentedStack().size(), 1U);
}

// Without a vendor text dongles are not looked for, and that is said once; the other kinds are.
TEST_F(OptionsScreenTest, NoVendorRegistersNoDongles) {
    home.writeConfig(plat::Value(Json::objectValue));
    auto options = open();
    plat::LogCapture log;
    options->registerLumora();
    options->registerLumora();
    EXPECT_FALSE(registry->scannerForClass(ZKGenericDeviceScanner::kClassName));
    EXPECT_TRUE(registry->scannerForClass("ZKScreenDeviceScanner"));
    EXPECT_LE(log.lines().size(), 1U);
}

TEST_F(OptionsScreenMdns, DiscoveryOpensTheListOfWhatAnswered) {
    REQUIRE_TEST_AVAHI();
    // Receivers an earlier test withdrew linger in the daemon for a moment: found now, they would
    // leave the list before the look at its cells.
    ASSERT_EQ(support::waitUntilNoneCached({"_lumoscreen._tcp", "_googlecast._tcp"}), "");
    support::BackgroundProcess address({"avahi-publish", "-a", "-R", boxHost, "127.0.0.5"});
    std::optional<support::BackgroundProcess> box{
        std::in_place, std::vector<std::string>{"avahi-publish-service", "-H", boxHost, boxName, "_lumoscreen._tcp",
                                                "8765", "deviceid=den", "srcvers=20000"}};
    options = open();
    const double start = plat::Clock::now();
    // The shared daemon may announce other tests' receivers too: ours are looked for by name.
    const auto shown = discover([this] { return listed("Living") && listed(boxName); });
    EXPECT_EQ(shown, (std::vector<std::string>{"01", "02", "03", "04", "01"}));
    EXPECT_DOUBLE_EQ(plat::Clock::now() - start, 1.0);
    for (const auto& kind : {ZKGenericDeviceScanner::kClassName, "ZKChromecastScanner", "ZKScreenDeviceScanner"}) {
        EXPECT_TRUE(registry->scannerForClass(kind)) << kind;
    }
    auto top = driver.topController();
    auto navigation = std::dynamic_pointer_cast<plat::ui::NavigationController>(top);
    ASSERT_TRUE(navigation) << (top ? top->description() : "nothing");
    auto list = std::dynamic_pointer_cast<ZKDeviceListViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    clock.advance(0);
    EXPECT_FALSE(hudShown());
    EXPECT_FALSE(options->loadingImageView()->isAnimating());
    EXPECT_TRUE(driver.alerts().empty());
    auto cell = cellNamed(*list, "Living");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "carCell");
    EXPECT_EQ(cell->detailTextLabel()->text(), "127.0.0.1");
    auto accessory = std::dynamic_pointer_cast<plat::ui::ImageView>(cell->accessoryView());
    ASSERT_TRUE(accessory);
    EXPECT_EQ(accessory->image(), plat::ui::imageNamed("wifi_client_mode"));
    auto boxCell = cellNamed(*list, boxName);
    ASSERT_TRUE(boxCell);
    EXPECT_EQ(boxCell->reuseIdentifier(), "rxCell");
    EXPECT_EQ(boxCell->detailTextLabel()->text(), "127.0.0.5");
    EXPECT_FALSE(boxCell->accessoryView());

    // With the dongle and the box gone, a second tap drops what was found and opens nothing.
    clock.advance(1);
    list->dismissViewControllerAnimated(false);
    clock.advance(1);
    dongle.reset();
    box.reset();
    // The scan still runs: the daemon reports the box gone before the next tap browses again.
    ASSERT_TRUE(plat::testing::waitUntil([this] { return !listed(boxName); }));
    discover([] { return true; });
    EXPECT_FALSE(listed("Living"));
    EXPECT_FALSE(listed(boxName));
    if (registry->disvoceredDevices().empty()) {  // else another test's receiver answered
        EXPECT_EQ(driver.topController(), options);
    }
    clock.advance(0);
    EXPECT_FALSE(hudShown());
    EXPECT_TRUE(driver.alerts().empty());
}

// Discovery while another program holds the dongles' discovery port: the person is told so, once,
// in words, not with an empty alert.
TEST_F(OptionsScreenMdns, AHeldDiscoveryPortIsSaidInWords) {
    REQUIRE_TEST_AVAHI();
    auto holder = plat::net::UdpSocket::create({}, plat::DispatchQueue::serial("holder"));
    ASSERT_FALSE(holder->bind(0));
    const uint16_t port = holder->localPort();
    ZKRemoteHostSeeker::setDefaultSeekerPorts(port, dongle->dongle().remotePort());
    options = open();
    discover([] { return true; });
    ASSERT_TRUE(plat::testing::waitUntil([this] {
        clock.advance(0);
        return !driver.alerts().empty();
    }));
    clock.advance(1);
    const std::string words =
        "Receivers cannot be looked for: UDP port " + std::to_string(port) + " is in use by another program.";
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"Error", words, {"OK"}}}));
}

// The scan in a real window (Mesa, an X server of the test's own): the click comes through the
// window's own reading of the mouse, and while the scan spins the run loop for its second the
// window goes on drawing, so that pictures of the screen taken meanwhile show the HUD turning.
TEST_F(OptionsScreenMdns, TheScanShowsItselfInTheWindow) {
    REQUIRE_TEST_AVAHI();
    const auto server = support::startXServer(160, "1024x1100x24");
    ASSERT_TRUE(server) << "no X server";
    ScopedEnv display("DISPLAY", server->display);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    std::string error;
    auto host = plat::ui::WindowHost::open("Lumora", &error);
    ASSERT_TRUE(host) << error;
    options = open();
    auto screenshot = [&] { return support::runProcess({"xwd", "-root", "-silent", "-display", server->display}).out; };
    std::string window;
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        clock.advance(1.0 / 60);
        const auto found = support::xdotool(server->display, {"search", "--onlyvisible", "--name", "^Lumora$"});
        window = found.out.substr(0, found.out.find('\n'));
        return !window.empty() && host->framesShown() > 0;
    }));
    const std::string before = screenshot();

    // Every eighth of a second of the scan's spin, a picture of the screen.
    std::vector<std::string> during;
    std::optional<double> shownAt;
    auto pictures = plat::Timer::scheduledTimer(0.125, true, [&](plat::Timer&) {
        if (!shownAt && hudShown()) {
            shownAt = plat::Clock::now();
        }
        if (shownAt && plat::Clock::now() - *shownAt < 0.95) {
            during.push_back(screenshot());
        }
    });
    // Also when an assertion leaves early: the fixture's last advance must not fire it.
    struct Invalidate {
        std::shared_ptr<plat::Timer> timer;
        ~Invalidate() { timer->invalidate(); }
    } stopPictures{pictures};
    const auto button = options->lumoraButton()->convertRectToView(options->lumoraButton()->bounds(), nullptr);
    support::xdotool(server->display, {"mousemove", "--window", window, std::to_string(int(button.midX())),
                                       std::to_string(int(button.midY())), "click", "1"});
    // Each picture is an xwd run on this thread; under load eight of them took more than 10 s.
    ASSERT_TRUE(plat::testing::waitUntil(
        [&] {
            clock.advance(1.0 / 60);
            return shownAt && plat::Clock::now() - *shownAt > 1.0;
        },
        30.0))
        << (shownAt ? "the scan's second did not pass; pictures taken: " + std::to_string(during.size())
                    : std::string("the HUD never showed"));
    pictures->invalidate();  // before `during` is read

    ASSERT_GE(during.size(), 6U);
    const std::set<std::string> distinct(during.begin(), during.end());
    EXPECT_EQ(distinct.count(before), 0U) << "the HUD is not drawn during the scan";
    EXPECT_GE(distinct.size(), 3U) << "the HUD does not move during the scan";
    host.reset();
}

}  // namespace
