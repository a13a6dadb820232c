/*
 * Checks how a discovered network service becomes a cast device, first by calling the conversion
 * directly on a hand-built service, then by scanning for a fake receiver that announces itself.
 * The second test needs a running mDNS daemon and skips itself when the environment variable is
 * unset. There the scanner reports to a recorder, and the test waits on the recorder's event
 * strings before it reads the device list.
 */
#include "platform/services/cast/tests/CastRecorder.h"
#include "tests/support/Bytes.h"
#include "tests/support/peers/FakeCastReceiver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

using namespace plat::cast;
using casttest::CastRecorder;
using support::bytesOf;

namespace {

// Packs an address as the raw bytes of a socket structure, with the port in network byte order. A
// family other than AF_INET is built as IPv6, so the length of the result differs between the two.
plat::Data socketAddress(int family, const char* text, uint16_t port) {
    if (family == AF_INET) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        inet_pton(AF_INET, text, &in.sin_addr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&in);
        return plat::Data(bytes, bytes + sizeof in);
    }
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    inet_pton(AF_INET6, text, &in6.sin6_addr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&in6);
    return plat::Data(bytes, bytes + sizeof in6);
}

}  // namespace

TEST(CastDeviceScanner, DeviceFromAResolvedService) {
    plat::net::NetService service("Kitchen TV", "_googlecast._tcp.", "local.");
    service.setPort(8009);
    service.setTXTRecordData(plat::net::NetService::dataFromTXTRecordDictionary(
        {{"id", bytesOf("a1b2c3")}, {"fn", bytesOf("Kitchen")}, {"md", bytesOf("Chromecast")}}));
    EXPECT_FALSE(DeviceScanner::deviceFromService(service));  // no address yet

    service.setAddresses({socketAddress(AF_INET6, "::1", 8009), socketAddress(AF_INET, "10.0.0.7", 8009)});
    auto device = DeviceScanner::deviceFromService(service);
    ASSERT_TRUE(device);
    EXPECT_EQ(*device, (Device{"a1b2c3", "Kitchen", "10.0.0.7", 8009, "Kitchen TV"}));

    // With no "fn" entry left, the friendly name falls back to the service name.
    service.setTXTRecordData({});
    EXPECT_EQ(DeviceScanner::deviceFromService(service)->friendlyName, "Kitchen TV");
}

TEST(CastDeviceScannerMdns, AnnouncedDeviceComesOnlineAndGoesOffline) {
    if (!std::getenv("LUMORA_TEST_AVAHI")) {
        GTEST_SKIP() << "no test avahi-daemon: scripts/test.sh starts one when run as root";
    }
    support::FakeCastReceiver::Options options;
    // The process id keeps the name and id apart from those of another test run that announces on
    // the same network.
    options.friendlyName = "Fake Cast " + std::to_string(getpid());
    options.deviceID = "fake" + std::to_string(getpid());
    options.announce = true;
    support::FakeCastReceiver fake(options);

    auto recorder = std::make_shared<CastRecorder>();
    auto scanner = DeviceScanner::create();
    scanner->addListener(recorder);
    scanner->startScan();
    scanner->startScan();  // a second start changes nothing
    ASSERT_TRUE(recorder->waitFor("online " + options.friendlyName));
    auto device = std::find_if(recorder->online.begin(), recorder->online.end(),
                               [&](const Device& found) { return found.deviceID == options.deviceID; });
    ASSERT_NE(device, recorder->online.end());
    EXPECT_EQ(device->ipAddress, "127.0.0.1");
    EXPECT_EQ(device->servicePort, fake.port());
    EXPECT_EQ(recorder->count("online " + options.friendlyName), 1);

    // The receiver stops while the scan is still running, so the offline event comes from its
    // disappearance and not from stopScan().
    fake.stop();
    EXPECT_TRUE(recorder->waitFor("offline " + options.friendlyName));
    scanner->stopScan();
    EXPECT_FALSE(recorder->offMain);
}
