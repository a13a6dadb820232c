/*
 * Checks how screen boxes found over mDNS become device records, from raw TXT and socket-address
 * bytes up to the device registry. Small builders make those bytes, the fixture plays the service
 * browser by calling the scanner's delegate methods directly, and a recording delegate or the
 * registry's change notification shows what came out. The plain fixture needs no daemon; tests of
 * its mDNS variant publish real services and first ask for the test Avahi daemon. Scanner
 * time-outs run on the manual clock, while answers from outside the process are awaited with
 * waitUntil, so the clock moves only where a test says so.
 */
#include "app/receivers/NetServiceTexts.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDemoDeviceScanner.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/receivers/ZKScreenDeviceScanner.h"
#include "app/receivers/tests/RecordingScannerDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/NetService.h"
#include "platform/net/tests/MdnsRecorders.h"
#include "platform/ui/Driver.h"
#include "platform/ui/tests/UiFixture.h"
#include "tests/support/BackgroundProcess.h"
#include "tests/support/Bytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <any>
#include <cstring>

namespace {

using plat::net::NetService;
using support::bytesOf;
using support::RecordingScannerDelegate;

// Fills the transmitter slot of registerScanner in tests that only scan. No instance is ever made:
// create() hands back null.
class NoTransmitter {
public:
    static constexpr const char* kClassName = "NoTransmitter";
    static std::shared_ptr<ZKDataTransmitter> create() { return nullptr; }
};

// Copies the whole socket structure, its size taken from the argument's type, so on Linux an IPv4
// address gives 16 bytes and an IPv6 one 28.
template <typename SocketAddress>
plat::Data bytesOfAddress(const SocketAddress& address) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
    return plat::Data(bytes, bytes + sizeof address);
}

// Port and address are stored in network byte order. The result of inet_pton is not looked at, so
// the text has to be a valid numeric address.
plat::Data ipv4(const char* text, uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    inet_pton(AF_INET, text, &in.sin_addr);
    return bytesOfAddress(in);
}

// Flow label and scope id stay zero, so even a link-local address such as fe80::1:2 names no
// interface.
plat::Data ipv6(const char* text, uint16_t port) {
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    inet_pton(AF_INET6, text, &in6.sin6_addr);
    return bytesOfAddress(in6);
}

// Builds a TXT record as DNS carries it: each entry is one length byte and then its text, with no
// terminator. "deviceid=abc" becomes 0x0C and 12 characters. An entry may have at most 255 bytes,
// because a longer size would wrap in the length byte.
plat::Data txt(std::initializer_list<std::string> entries) {
    plat::Data data;
    for (const auto& entry : entries) {
        data.push_back(uint8_t(entry.size()));
        data.insert(data.end(), entry.begin(), entry.end());
    }
    return data;
}

// The process id keeps boxes of test processes running at the same time apart, since they may
// share one daemon.
std::string uniqueName(const std::string& stem) {
    return stem + "-" + std::to_string(getpid());
}

class ScreenScannerTest : public ::testing::Test {
protected:
    // The registry is one object for the process, so scanners registered by one test would
    // otherwise still be there in the next. This body runs before the members are destroyed, while
    // the clock and the home still exist.
    ~ScreenScannerTest() override { ZKDeviceController::resetForTesting(); }

    // A service as the browser hands it over, not yet resolved.
    static std::shared_ptr<NetService> browsed(const std::string& name) {
        // Only name, type and domain are known at this stage; host, port and addresses come from
        // the resolution that the scanner starts.
        return std::make_shared<NetService>(name, ZKScreenDeviceScanner::kServiceType, "local.");
    }
    // Stands for the browser's callback. On return the service is listed in unresolvedServices()
    // under its name.
    void find(const std::shared_ptr<NetService>& service) {
        scanner->serviceBrowserDidFindService(*scanner->bonjourBrowser(), service, false);
    }
    // Works at either stage: it takes out a service still being resolved as well as one already
    // filed as a record.
    void remove(const std::shared_ptr<NetService>& service) {
        scanner->serviceBrowserDidRemoveService(*scanner->bonjourBrowser(), service, false);
    }

    TestHome home;
    // Declared before the scanner, so it is there when the scanner is made and outlives it:
    // members are destroyed in reverse order.
    plat::testing::ManualClock clock;
    std::shared_ptr<RecordingScannerDelegate> reports = std::make_shared<RecordingScannerDelegate>();
    // Must stay below the recording delegate, which its initialiser uses.
    std::shared_ptr<ZKScreenDeviceScanner> scanner = ZKScreenDeviceScanner::create(0.5, reports);
};

// The same, against the test Avahi daemon.
class ScreenScannerMdns : public ScreenScannerTest {};

}  // namespace

TEST(NetServiceUtility, TXTRecordTexts) {
    const struct {
        const char* what;
        plat::Data data;
        std::map<std::string, std::string> texts;
    } cases[] = {
        {"two keys", txt({"deviceid=abc", "srcvers=20000"}), {{"deviceid", "abc"}, {"srcvers", "20000"}}},
        {"a value that is not UTF-8", txt({"deviceid=abc", "bad=\xff\xfe"}), {{"deviceid", "abc"}}},
        {"empty record", {}, {}},
    };
    for (const auto& c : cases) {
        // A value that cannot be decoded costs only its own key; the readable entries beside it
        // are kept, and an empty record gives an empty map.
        EXPECT_EQ(NetServiceTexts::stringDictionaryFromTXTRecordData(c.data), c.texts) << c.what;
    }
}

TEST(NetServiceUtility, AddressTextsInTheServicesOrder) {
    NetService service("Box", "_lumoscreen._tcp.", "local.");
    plat::Data unknown = ipv4("10.0.0.9", 1);
    const sa_family_t unix = AF_UNIX;
    // Only the leading family field is overwritten. The rest is still a well-formed IPv4 address,
    // so it is the family alone that gets this entry passed over.
    std::memcpy(unknown.data(), &unix, sizeof unix);
    plat::Data cut = ipv6("fe80::1", 1);
    // Twelve bytes hold family, port, flow label and just the first 4 of the 16 address bytes: the
    // family still says IPv6, but the address is incomplete.
    cut.resize(12);
    service.setAddresses({ipv4("192.168.1.20", 8765), unknown, ipv6("fe80::1:2", 8765), cut, {}});
    // Of five entries the unknown family, the cut one and the empty one are skipped without ending
    // the walk, and the two good ones keep their order.
    EXPECT_EQ(NetServiceTexts::ipAddress(service), (std::vector<std::string>{"192.168.1.20", "fe80::1:2"}));
}

// A record made from a resolved service, with and without the TXT keys it reads.
TEST(ScreenDevice, MadeFromAResolvedService) {
    auto service = std::make_shared<NetService>("Box One", "_lumoscreen._tcp.", "local.");
    service->setHostName("box.local.");
    service->setPort(8765);
    service->setAddresses({ipv6("::1", 8765), ipv4("127.0.0.1", 8765)});
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it, so "name" is expected to
    // be missing from the record's texts.
    service->setTXTRecordData(txt({"deviceid=abc", "srcvers=20000", "name=\xc3\x28"}));
    const auto record = ZKScreenDevice::create(service);
    EXPECT_EQ(record->netService(), service);
    EXPECT_EQ(record->displayName(), "Box One");
    EXPECT_EQ(record->hostName(), "box.local.");
    // The first address in the service's own order is taken; IPv4 is not preferred, though it is
    // there too.
    EXPECT_EQ(record->ipAddress(), "::1");
    EXPECT_EQ(record->port(), "8765");
    EXPECT_EQ(record->objectForKey("deviceid"), "abc");
    EXPECT_EQ(record->srcvers(), "20000");
    EXPECT_EQ(record->txtRecord().count("name"), 0u);
    EXPECT_EQ(record->serviceBitMask(), 0x13B4CFu);

    auto bare = std::make_shared<NetService>("Box Two", "_lumoscreen._tcp.", "local.");
    const auto unnamed = ZKScreenDevice::create(bare);
    EXPECT_EQ(unnamed->objectForKey("deviceid"), "Box Two");  // no host name yet: the service name
    // A missing address is reported as no value, not as an empty text.
    EXPECT_EQ(unnamed->ipAddress(), std::nullopt);
}

// With no daemon answering, the other scanners still report and the error is shown once per
// run, at the end of a scan that found nothing: never over a list that has rows.
TEST_F(ScreenScannerTest, NoDaemonShowsOneAlertOncePerRunAndNeverOverRows) {
    // Points D-Bus at a socket path that does not exist, so the daemon stays out of reach even on
    // a machine where one is running.
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string());
    plat::ui::testing::Driver driver;
    ZKDeviceController::resetForTesting();  // a new run
    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner<ZKScreenDeviceScanner, NoTransmitter, ZKScreenDevice>();
    // The demo scanner needs no network and supplies the one row that has to keep the alert away.
    registry->registerScanner<ZKDemoDeviceScanner, NoTransmitter, ZKDemoDevice>();

    registry->startScan();
    // Runs what is already due without letting time pass.
    clock.advance(0);
    EXPECT_TRUE(driver.alerts().empty());
    ASSERT_EQ(registry->disvoceredDevices().size(), 1u);
    EXPECT_EQ(registry->disvoceredDevices()[0]->className(), ZKDemoDevice::kClassName);
    EXPECT_FALSE(registry->scannerForClass(ZKScreenDeviceScanner::kClassName)->isScanning());

    // With the demo scanner gone the next scans find nothing, which is the condition for the
    // alert.
    registry->unregisterAllScannerForAllDevices();
    registry->registerScanner<ZKScreenDeviceScanner, NoTransmitter, ZKScreenDevice>();
    // Two scans within the same run: the first shows the alert, the second fails in the same way
    // but stays quiet.
    for (const size_t shown : {1u, 0u}) {
        registry->stopScan();
        registry->startScan();
        clock.advance(0);
        EXPECT_TRUE(registry->disvoceredDevices().empty());
        const auto alerts = driver.alerts();
        ASSERT_EQ(alerts.size(), shown);
        if (shown) {
            EXPECT_EQ(alerts[0].title, "Error");
            // rfind with position 0 tests for a prefix, so further detail may follow the fixed
            // text.
            EXPECT_EQ(alerts[0].message.rfind(plat::net::kMulticastDNSUnavailable, 0), 0u) << alerts[0].message;
            // The alert has to be dismissed here, and given a second to go, or it would still be
            // counted in the round that expects none.
            ASSERT_TRUE(driver.tapAlertButton("OK"));
            clock.advance(1);
        }
    }
}

// A report comes after its record is filed or taken out, not under it: the delegate may read the
// scanner back.
TEST_F(ScreenScannerTest, TheDelegateReadsTheScannerBackFromItsReport) {
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string());
    // The delegate calls this from inside each report and keeps the count in "filed", so it shows
    // how many records the scanner held at that moment.
    auto reader = std::make_shared<support::FiledCountingDelegate>([](ZKPrototypeDeviceScanner& reporting) {
        return dynamic_cast<ZKScreenDeviceScanner&>(reporting).screenDevices().size();
    });
    scanner->setDelegate(reader);
    const auto service = browsed("Box");
    find(service);
    const auto resolver = scanner->unresolvedServices().at("Box");  // its failure waits for the main queue
    // The success is delivered by hand before the clock is advanced. Were the main queue run
    // first, the waiting failure would drop the service and nothing would be reported.
    scanner->serviceDidResolveAddress(*resolver, service);
    EXPECT_EQ(reader->filed, 1u);
    remove(service);
    EXPECT_EQ(reader->filed, 0u);
    EXPECT_EQ(reader->reports().size(), 1u);
    EXPECT_EQ(reader->disappeared().size(), 1u);
}

// A resolution that fails for any reason but a time-out drops the service without a report.
TEST_F(ScreenScannerTest, FailedResolutionDropsTheService) {
    ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string());
    find(browsed("Box"));
    EXPECT_EQ(scanner->unresolvedServices().count("Box"), 1u);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return scanner->unresolvedServices().empty(); }));
    // Twenty seconds cover four retry periods of 5 s, so a failure wrongly treated as a time-out
    // would have put the service back to work by then.
    clock.advance(20);
    EXPECT_TRUE(reports->reports().empty());
    EXPECT_TRUE(scanner->screenDevices().empty());
}

// A published screen box reaches the registry once and leaves it when its publisher goes. The
// registry files receivers by address, and every box here is at 127.0.0.1: one box at a time.
TEST_F(ScreenScannerMdns, PublishedBoxComesAndGoes) {
    REQUIRE_TEST_AVAHI();
    const std::string one = uniqueName("Box One"), two = uniqueName("Box Two");
    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner<ZKScreenDeviceScanner, NoTransmitter, ZKScreenDevice>();
    std::vector<std::pair<std::string, std::shared_ptr<ZKPrototypeDevice>>> changes;  // of our two boxes
    // The observer gets every device change in the registry, so it keeps only the two boxes named
    // here; other services on the network may come and go. It refers to local variables and is
    // therefore removed before the test ends.
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        kZKDeviceControllerDevicesChangedNotification, nullptr, [&](const plat::Notification& note) {
            auto device = std::any_cast<std::shared_ptr<ZKPrototypeDevice>>(
                note.userInfo.at(kZKDeviceControllerDevicesChangedDevice));
            if (device->displayName() == one || device->displayName() == two) {
                changes.emplace_back(
                    std::any_cast<std::string>(note.userInfo.at(kZKDeviceControllerDevicesChangedType)), device);
            }
        });
    support::BackgroundProcess first(
        {"avahi-publish-service", "-s", one, "_lumoscreen._tcp", "8765", "deviceid=abc", "srcvers=20000"});

    registry->startScan();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !changes.empty(); }));
    // Runs whatever is still queued, so that a second report of the same box would show in the
    // count below.
    clock.advance(0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, kZKDeviceControllerDevicesChangedTypeDisvoceried);
    const auto box = std::dynamic_pointer_cast<ZKScreenDevice>(changes[0].second);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->displayName(), one);
    EXPECT_EQ(box->ipAddress(), "127.0.0.1");
    EXPECT_EQ(box->objectForKey("deviceid"), "abc");
    EXPECT_EQ(box->srcvers(), "20000");
    EXPECT_EQ(box->port(), "8765");
    EXPECT_EQ(box->serviceBitMask(), 0x13B4CFu);
    bool filed = false;
    for (const auto& device : registry->disvoceredDevices()) {
        // Compares pointers: the registry must list the very object it announced.
        filed = filed || device == box;
    }
    EXPECT_TRUE(filed);

    first.stop();
    // The departure has to be seen before the second box is published, because both have the
    // address 127.0.0.1. It carries the same object as the arrival.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return changes.size() == 2; }));
    EXPECT_EQ(changes[1].first, kZKDeviceControllerDevicesChangedTypeDisappeared);
    EXPECT_EQ(changes[1].second, box);

    // Without "deviceid" the host name stands in; a value that is not UTF-8 is left out.
    support::BackgroundProcess second(
        {"avahi-publish-service", "-s", two, "_lumoscreen._tcp", "8766", "srcvers=1", "bad=\xff\xfe"});
    ASSERT_TRUE(plat::testing::waitUntil([&] { return changes.size() == 3; }));
    const auto other = std::dynamic_pointer_cast<ZKScreenDevice>(changes[2].second);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->hostName());
    EXPECT_NE(other->hostName(), two);
    EXPECT_EQ(other->objectForKey("deviceid"), other->hostName());
    EXPECT_EQ(other->netService()->txtRecord().count("bad"), 1u);  // announced, but not text
    EXPECT_EQ(other->txtRecord(), (ZKPrototypeDevice::StringDictionary{{"srcvers", "1"}}));
    plat::NotificationCenter::defaultCenter().removeObserver(token);
    registry->stopScan();
}

// A resolution that times out is tried again every 5 s for as long as the service remains: a box
// that appears only later is reported, one removed meanwhile never is.
TEST_F(ScreenScannerMdns, TimedOutResolutionIsRetried) {
    REQUIRE_TEST_AVAHI();
    const auto late = browsed(uniqueName("Late Box"));
    const auto gone = browsed(uniqueName("Gone Box"));
    find(late);
    find(gone);
    // Kept to show that a retry goes on with the same resolver object instead of making a new one.
    const auto resolver = scanner->unresolvedServices().at(late->name());
    // Nobody publishes either name yet, so each round of 5 s ends in a time-out and must leave
    // both services waiting.
    for (int round = 0; round < 2; ++round) {
        clock.advance(ZKScreenDeviceScanner::kResolveTimeout);
        EXPECT_EQ(scanner->unresolvedServices().size(), 2u);
        EXPECT_EQ(scanner->unresolvedServices().at(late->name()), resolver);
    }
    // Removing a service between two attempts has to end its retries.
    remove(gone);
    EXPECT_EQ(scanner->unresolvedServices().count(gone->name()), 0u);

    support::BackgroundProcess publisher({"avahi-publish-service", late->name(), "_lumoscreen._tcp", "8767"});
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !reports->reports().empty(); }));
    // Two more periods give a repeated report, or a late one for the removed box, the chance to
    // appear; exactly one report may exist.
    clock.advance(ZKScreenDeviceScanner::kResolveTimeout * 2);
    ASSERT_EQ(reports->reports().size(), 1u);
    EXPECT_EQ(reports->reports()[0]->displayName(), late->name());
    EXPECT_TRUE(scanner->unresolvedServices().empty());
}
