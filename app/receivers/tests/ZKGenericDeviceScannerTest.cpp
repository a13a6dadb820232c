/*
 * Checks how ZKGenericDeviceScanner joins the projector half and the remote-host half found at one
 * address into a single record, and when it reports that record to its delegate. Most tests hand
 * halves straight to the scanner's callbacks and read back its tables and the recorded reports, so
 * no network answer is needed. One test runs real probes against a fake dongle on loopback,
 * through the scanner and up to the device registry. The remote-host seeker and the device
 * controller are shared by the whole process, so the fixture resets them around each test.
 */
#include "app/receivers/LumoraCheck.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKProjectorSeeker.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "app/receivers/tests/RecordingScannerDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeDongle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using support::FakeDongle;
using support::RecordingScannerDelegate;

// The broadcast address of the loopback network: probes sent to it stay on this machine.
const std::vector<std::string> kLoopbackBroadcast{"127.255.255.255"};

// Transmitters stay opaque here; the scan needs none.
class NoTransmitter {
public:
    static constexpr const char* kClassName = "NoTransmitter";
    static std::shared_ptr<ZKDataTransmitter> create() { return nullptr; }
};

// The service value 200000 lets this host pass the family predicate at any address, so the tests
// can use plain 10.0.0.x addresses. A vendor other than the default is what makes a host that the
// predicate rejects.
std::shared_ptr<ZKRemoteHost> remoteHost(const std::string& address, const std::string& vendor = "lumora") {
    auto host = ZKRemoteHost::create();
    host->setIpAddress(address);
    host->setVendor(vendor);
    host->setParameters(ZKPrototypeDevice::StringDictionary{{"family", "lumora"}, {"lumora.service.ios", "200000"}});
    return host;
}

// Each call makes a new object. Tests that report a half as gone pass a fresh one with the same
// address, so the scanner has to find its record by address and not by pointer.
std::shared_ptr<ZKProjectorDevice> projector(const std::string& address) {
    auto device = ZKProjectorDevice::create();
    device->setIpAddress(address);
    return device;
}

class GenericScannerTest : public ::testing::Test {
protected:
    // The reset comes first so that the ports apply to a seeker made for this test and not to one
    // left by an earlier test.
    GenericScannerTest() {
        ZKRemoteHostSeeker::resetForTesting();
        ZKRemoteHostSeeker::setDefaultSeekerPorts(0, 0);
    }
    ~GenericScannerTest() override {
        // The fixture's scanner goes first, then the controller with the scanners registered in
        // it, and last the shared seeker they use.
        scanner.reset();
        ZKDeviceController::resetForTesting();
        ZKRemoteHostSeeker::resetForTesting();
    }

    // A scanner whose seekers probe nowhere.
    std::shared_ptr<ZKGenericDeviceScanner> quietScanner(std::shared_ptr<ZKPredicate> predicate) {
        // The delegate is taken from "reports" at this moment. A test that wants a fresh recorder
        // has to replace "reports" before it calls this, or the new scanner would report to the
        // old one.
        auto made = ZKGenericDeviceScanner::create(0.5, reports);
        made->setProbeTargets(std::vector<std::string>{});
        made->setProjectorPort(0);
        made->setPredicate(std::move(predicate));
        return made;
    }
    // Hands a half to the scanner as its seeker would.
    void found(const std::shared_ptr<ZKPrototypeDevice>& half) { scanner->scannerDiscoveriedDevice(*scanner, half); }

    TestHome home;
    plat::testing::ManualClock clock;
    std::shared_ptr<RecordingScannerDelegate> reports = std::make_shared<RecordingScannerDelegate>();
    std::shared_ptr<ZKGenericDeviceScanner> scanner;
};

}  // namespace

// A report comes after its merge is filed, not under it: the delegate may read the scanner back.
TEST_F(GenericScannerTest, TheDelegateReadsTheScannerBackFromItsReport) {
    // The callback calls genericDevices() while the scanner is still reporting. A scanner that
    // held an ordinary lock over its table during the report would hang here.
    auto reader = std::make_shared<support::FiledCountingDelegate>([](ZKPrototypeDeviceScanner& reporting) {
        return dynamic_cast<ZKGenericDeviceScanner&>(reporting).genericDevices().size();
    });
    // No scan is started and no predicate set: halves are merged whether or not the scanner is
    // scanning.
    scanner = ZKGenericDeviceScanner::create(0.5, reader);
    found(remoteHost("10.0.0.1"));
    // The record is already in the table when its discovery is reported and, as the next check
    // shows, already out of it when its loss is reported.
    EXPECT_EQ(reader->filed, 1u);
    scanner->scannerDisappearedDevice(*scanner, remoteHost("10.0.0.1"));
    EXPECT_EQ(reader->filed, 0u);
    EXPECT_EQ(reader->reports().size(), 1u);
    EXPECT_EQ(reader->disappeared().size(), 1u);
}

// How the halves found at one address become reports, with and without a predicate.
TEST_F(GenericScannerTest, MergeRule) {
    enum Half { Projector, Host, RejectedHost };
    // With a predicate, a projector waits until an accepted host arrives. Projector then host: the
    // host takes the waiting projector along, leaving one report and none waiting. Host then
    // projector: the host is reported at once and the projector joins the filed record without a
    // second report, yet stays listed as waiting. Without a predicate a projector is filed and
    // reported by itself, so both halves make two reports.
    const struct {
        const char* what;
        bool filtered;
        std::vector<Half> halves;
        size_t reports;
        bool filedWithHost, filedWithProjector;  // the merged record filed at the end
        size_t waiting;                          // projectors waiting for a host
    } cases[] = {
        {"projector alone", true, {Projector}, 0, false, false, 1},
        {"projector, then its host", true, {Projector, Host}, 1, true, true, 0},
        {"host, then its projector", true, {Host, Projector}, 1, true, true, 1},
        {"rejected host and its projector", true, {RejectedHost, Projector}, 0, false, false, 1},
        {"projector alone, unfiltered", false, {Projector}, 1, false, true, 1},
        {"both halves, unfiltered", false, {Host, Projector}, 2, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaced before the scanner is made, so the counts of one row do not run into the next.
        reports = std::make_shared<RecordingScannerDelegate>();
        scanner = quietScanner(c.filtered ? ZKGenericDeviceScanner::lumoraPredicate() : nullptr);
        const auto host = remoteHost("10.0.0.7");
        // Same address, family and service as the accepted host; only the vendor differs, so
        // nothing else can be the cause of the rejection.
        const auto rejected = remoteHost("10.0.0.7", "other");
        const auto picture = projector("10.0.0.7");
        for (Half half : c.halves) {
            // The branches have three different pointer types, and the conditional operator needs
            // a common one, hence the explicit conversions to the base type.
            found(half == Projector ? std::shared_ptr<ZKPrototypeDevice>(picture)
                  : half == Host    ? std::shared_ptr<ZKPrototypeDevice>(host)
                                    : std::shared_ptr<ZKPrototypeDevice>(rejected));
        }

        const auto filed = scanner->genericDevices();
        ASSERT_EQ(filed.size(), c.filedWithHost || c.filedWithProjector ? 1u : 0u);
        EXPECT_EQ(scanner->projectorDeices().size(), c.waiting);
        const auto all = reports->reports();
        ASSERT_EQ(all.size(), c.reports);
        if (!filed.empty()) {
            const auto& record = filed.begin()->second;
            EXPECT_EQ(filed.begin()->first, "10.0.0.7");
            // The pointers themselves are compared: the record must hold the very objects handed
            // in, not copies of them.
            EXPECT_EQ(record->remoteHost(), c.filedWithHost ? host : nullptr);
            EXPECT_EQ(record->projector(), c.filedWithProjector ? picture : nullptr);
            for (const auto& report : all) {
                EXPECT_EQ(report, record);  // every report carries the one merged record
            }
        }
    }
    // With the projector first, the one report already holds both halves.
    reports = std::make_shared<RecordingScannerDelegate>();
    scanner = quietScanner(ZKGenericDeviceScanner::lumoraPredicate());
    found(projector("10.0.0.8"));
    found(remoteHost("10.0.0.8"));
    const auto report = std::dynamic_pointer_cast<ZKGenericDevice>(reports->reports().at(0));
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->projector() && report->remoteHost());
}

// Stopping forgets every merged record and waiting projector without reporting any as gone; a
// half gone reports the record only when it has no half left.
TEST_F(GenericScannerTest, StopForgetsWithoutReportingGone) {
    scanner = quietScanner(ZKGenericDeviceScanner::lumoraPredicate());
    scanner->startScan();
    EXPECT_TRUE(scanner->isScanning());
    EXPECT_EQ(scanner->remoteSeeker(), ZKRemoteHostSeeker::defaultSeeker());
    found(projector("10.0.0.1"));
    found(remoteHost("10.0.0.1"));
    found(projector("10.0.0.2"));
    ASSERT_EQ(scanner->genericDevices().size(), 1u);

    scanner->scannerDisappearedDevice(*scanner, projector("10.0.0.1"));
    EXPECT_TRUE(reports->disappeared().empty());
    scanner->scannerDisappearedDevice(*scanner, remoteHost("10.0.0.1"));
    EXPECT_EQ(reports->disappeared().size(), 1u);
    // Files a new record so that stopping has something to forget. The count of one gone device
    // has to stay the same after the stop, although this record vanishes.
    found(remoteHost("10.0.0.3"));

    scanner->stopScan();
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_TRUE(scanner->genericDevices().empty());
    EXPECT_TRUE(scanner->projectorDeices().empty());
    EXPECT_EQ(reports->disappeared().size(), 1u);
    // The remote-host seeker is the one shared by the process, and stopping this scanner stops it
    // as well.
    EXPECT_FALSE(ZKRemoteHostSeeker::defaultSeeker()->isScanning());
    EXPECT_FALSE(scanner->projectorSeeker()->isScanning());

    // The seekers are kept for the next scan.
    const auto seeker = scanner->projectorSeeker();
    scanner->startScan();
    EXPECT_EQ(scanner->projectorSeeker(), seeker);
    EXPECT_TRUE(ZKRemoteHostSeeker::defaultSeeker()->isScanning());
}

// A seeker's failure reaches the scanner's delegate with this scanner as the scanner.
TEST_F(GenericScannerTest, SeekerFailurePassesOn) {
    scanner = quietScanner(nullptr);
    scanner->startScan();
    scanner->scannerFailToScan(*scanner->projectorSeeker(),
                               {.domain = "d", .code = 7, .localizedDescription = "x", .userInfo = {}});
    ASSERT_EQ(reports->failures().size(), 1u);
    EXPECT_EQ(reports->failures()[0].code, 7);
}

// A dongle of the family answering both probes on loopback becomes one receiver in the registry.
TEST_F(GenericScannerTest, DongleOnLoopbackReachesTheRegistry) {
    // Both settings are needed before anything else runs: the secret to check a projector answer
    // that carries discovery, and the vendor because the predicate below dereferences the vendor
    // text, which would be unset without it.
    plat::Value settings(Json::objectValue);
    settings["discoverySecret"] = "0123456789abcdef";
    settings["vendorString"] = "Lumora";
    home.writeConfig(settings);
    FakeDongle::Options options;
    options.remoteReply = "LUMOREMOTE:vendor=lumora:family=lumora:lumora.service.ios=200000:hostname=Living";
    FakeDongle dongle(options);
    // The dongle must exist first, since its port is known only then, and the scan must not have
    // started, or the probe would go to another port.
    ZKRemoteHostSeeker::setDefaultSeekerPorts(0, dongle.remotePort());
    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner<ZKGenericDeviceScanner, NoTransmitter, ZKGenericDevice>(
        ZKGenericDeviceScanner::lumoraPredicate(*LumoraCheck::vendorStringFromPlist()));
    // The registry makes the scanner itself, so the test fetches it back to point its probes at
    // the dongle before the scan starts.
    auto generic = std::dynamic_pointer_cast<ZKGenericDeviceScanner>(
        registry->scannerForClass(ZKGenericDeviceScanner::kClassName));
    ASSERT_TRUE(generic);
    generic->setProjectorPort(dongle.projectorPort());
    generic->setProbeTargets(kLoopbackBroadcast);
    // Atomic, so the observer may count from whichever thread posts the notification.
    std::atomic<int> notifications{0};
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        kZKDeviceControllerDevicesChangedNotification, nullptr, [&](const plat::Notification&) { ++notifications; });

    registry->startScan();
    // Both halves are in once the filed record holds them; each seeker reports once per scan.
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        const auto filed = generic->genericDevices();
        return filed.size() == 1 && filed.begin()->second->projector() != nullptr &&
               filed.begin()->second->remoteHost() != nullptr;
    }));
    clock.advance(0);

    const auto found = registry->disvoceredDevices();
    ASSERT_EQ(found.size(), 1u);
    const auto device = std::dynamic_pointer_cast<ZKGenericDevice>(found[0]);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ipAddress(), "127.0.0.1");
    EXPECT_EQ(device->remoteHost()->hostName(), "Living");
    EXPECT_EQ(device->projector()->deviceModel(), "M1");
    EXPECT_TRUE(LumoraCheck::isLumoraDevice(*device));
    // Two halves arrived, but observers hear of one change, matching the single receiver in the
    // registry.
    EXPECT_EQ(notifications.load(), 1);
    // The observer holds a reference to the local counter, so it is removed before the counter
    // goes out of scope.
    plat::NotificationCenter::defaultCenter().removeObserver(token);
    registry->stopScan();
}

// Halves merged from two threads while the scan starts and stops: no crash, no sanitizer report,
// and the tables are empty after the last stop.
TEST_F(GenericScannerTest, MergesRaceStartAndStop) {
    scanner = quietScanner(nullptr);  // every half is filed
    std::atomic<bool> done{false};
    auto feed = [&](bool projectors) {
        // Each feeder delivers at least 2000 halves and then goes on until "done" is set, so
        // halves keep arriving through all 1000 start and stop cycles, whichever side is faster.
        for (int i = 0; i < 2000 || !done; ++i) {
            const std::string address = "10.0.0." + std::to_string(i % 8);
            found(projectors ? std::shared_ptr<ZKPrototypeDevice>(projector(address))
                             : std::shared_ptr<ZKPrototypeDevice>(remoteHost(address)));
        }
    };
    std::thread projectors(feed, true);
    std::thread hosts(feed, false);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        scanner->startScan();
        scanner->stopScan();
    }
    done = true;
    projectors.join();
    hosts.join();
    // Halves that arrive after the last stop in the loop are still filed, as merging needs no
    // running scan. One more cycle after both threads have been joined clears them; without it the
    // tables could hold leftovers.
    scanner->startScan();
    scanner->stopScan();
    EXPECT_TRUE(scanner->genericDevices().empty());
    EXPECT_TRUE(scanner->projectorDeices().empty());
    EXPECT_TRUE(reports->disappeared().empty());
    // Guards against an empty success: the feeders did reach the delegate, so the empty tables are
    // the work of the stop.
    EXPECT_FALSE(reports->reports().empty());
}
