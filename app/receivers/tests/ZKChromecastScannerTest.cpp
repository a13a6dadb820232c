#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKChromecastScanner.h"
#include "app/receivers/ZKDeviceController.h"
#include "platform/core/ManualClock.h"
#include "platform/net/tests/MdnsRecorders.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeCastReceiver.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class NoTransmitter {
public:
    static constexpr const char* kClassName = "NoTransmitter";
    static std::shared_ptr<ZKDataTransmitter> create() { return nullptr; }
};

std::shared_ptr<ZKChromecastDevice> filed(ZKDeviceController& registry, const std::string& deviceID) {
    for (const auto& device : registry.disvoceredDevices()) {
        auto cast = std::dynamic_pointer_cast<ZKChromecastDevice>(device);
        if (cast && cast->objectForKey("deviceid") == deviceID) {
            return cast;
        }
    }
    return nullptr;
}

}  // namespace

// A stop followed at once by a start, in one turn of the main queue, leaves the scan running on the
// same Cast scanner; a second start makes no second one.
TEST(ChromecastScanner, StartCancelsAPendingStop) {
    TestHome home;
    plat::testing::ManualClock clock;
    auto scanner = ZKChromecastScanner::create(0.5, {});
    scanner->startScan();
    const auto cast = scanner->scanner();
    scanner->startScan();
    EXPECT_EQ(scanner->scanner(), cast);

    scanner->stopScan();
    scanner->startScan();
    clock.advance(0);
    EXPECT_TRUE(scanner->isScanning());
    EXPECT_EQ(scanner->scanner(), cast);

    scanner->stopScan();
    EXPECT_TRUE(scanner->isScanning());  // until the main queue runs the stop
    clock.advance(0);
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_FALSE(scanner->scanner());
}

// An announced Chromecast is filed in the registry with the Cast device's facts, and its going
// offline removes it.
TEST(ChromecastScannerMdns, AnnouncedChromecastIsFiledAndRemoved) {
    REQUIRE_TEST_AVAHI();
    TestHome home;
    plat::testing::ManualClock clock;
    support::FakeCastReceiver::Options options;
    options.friendlyName = "Cast Scanner " + std::to_string(getpid());
    options.deviceID = "castscan" + std::to_string(getpid());
    options.announce = true;
    support::FakeCastReceiver fake(options);

    auto registry = ZKDeviceController::sharedDeviceController();
    registry->registerScanner<ZKChromecastScanner, NoTransmitter, ZKChromecastDevice>();
    registry->startScan();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return filed(*registry, options.deviceID) != nullptr; }));
    const auto record = filed(*registry, options.deviceID);
    EXPECT_EQ(record->displayName(), options.friendlyName);
    EXPECT_EQ(record->ipAddress(), "127.0.0.1");
    ASSERT_TRUE(record->chromecastDevice());
    EXPECT_EQ(record->chromecastDevice()->servicePort, fake.port());

    fake.stop();
    EXPECT_TRUE(plat::testing::waitUntil([&] { return filed(*registry, options.deviceID) == nullptr; }));
    registry->stopScan();
    clock.advance(0);
    ZKDeviceController::resetForTesting();
}
