#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDemoDeviceScanner.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKOfflineDeviceScanner.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <any>

namespace {

class RecordingScannerDelegate : public ZKPrototypeDeviceScannerDelegate {
public:
    void scannerDiscoveriedDevice(ZKPrototypeDeviceScanner&, const std::shared_ptr<ZKPrototypeDevice>& d) override {
        reports.push_back(d);
    }
    std::vector<std::shared_ptr<ZKPrototypeDevice>> reports;
};

// Transmitters stay opaque here; the scan needs none.
class NoTransmitter {
public:
    static constexpr const char* kClassName = "NoTransmitter";
    static std::shared_ptr<ZKDataTransmitter> create() { return nullptr; }
};

class ScanFixture : public ::testing::Test {
protected:
    ~ScanFixture() override {
        plat::NotificationCenter::defaultCenter().removeObserver(m_token);
        ZKDeviceController::resetForTesting();
    }
    void observe() {
        m_token = plat::NotificationCenter::defaultCenter().addObserver(
            kZKDeviceControllerDevicesChangedNotification, nullptr, [this](const plat::Notification& note) {
                types.push_back(std::any_cast<std::string>(note.userInfo.at(kZKDeviceControllerDevicesChangedType)));
            });
    }

    TestHome home;
    plat::testing::ManualClock clock;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::vector<std::string> types;

private:
    plat::NotificationCenter::ObserverToken m_token;
};

}  // namespace

// The demo scanner reports its one receiver at once and at every tick until stopped; a second
// start makes no second timer.
TEST_F(ScanFixture, DemoScannerReportsOnEveryTick) {
    auto delegate = std::make_shared<RecordingScannerDelegate>();
    auto scanner = ZKDemoDeviceScanner::create(0.5, delegate);
    scanner->stopScan();  // no timer yet: nothing happens
    scanner->startScan();
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports[0]->ipAddress(), "1.1.1.1");

    clock.advance(1.0);
    EXPECT_EQ(delegate->reports.size(), 3u);
    scanner->startScan();
    clock.advance(0.5);
    EXPECT_EQ(delegate->reports.size(), 5u);  // one for the start, one tick
    for (const auto& report : delegate->reports) {
        EXPECT_EQ(report, scanner->device());
    }
    EXPECT_FALSE(scanner->isScanning());

    scanner->stopScan();
    clock.advance(2.0);
    EXPECT_EQ(delegate->reports.size(), 5u);
}

// Through the registry: the scan returns after one second of clock time with the demo receiver
// filed; a second start neither waits nor empties the table.
TEST_F(ScanFixture, RegistryScanFindsTheDemoReceiver) {
    observe();
    registry->registerScanner<ZKDemoDeviceScanner, NoTransmitter, ZKDemoDevice>();
    registry->startScan();
    EXPECT_DOUBLE_EQ(clock.now(), 1.0);
    auto found = registry->disvoceredDevices();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->ipAddress(), "1.1.1.1");
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types[0], kZKDeviceControllerDevicesChangedTypeDisvoceried);

    registry->startScan();
    EXPECT_DOUBLE_EQ(clock.now(), 1.0);
    EXPECT_EQ(registry->disvoceredDevices(), found);

    registry->stopScan();
    const auto seen = types.size();
    clock.advance(2.0);
    EXPECT_EQ(types.size(), seen);
}

// The offline scanner finds nothing; the stand-in receivers the two scanners make sit at 1.1.1.1.
TEST_F(ScanFixture, OfflineScannerFindsNothing) {
    observe();
    registry->registerScanner<ZKOfflineDeviceScanner, NoTransmitter, ZKOfflineDevice>();
    registry->startScan();
    registry->stopScan();
    EXPECT_TRUE(registry->disvoceredDevices().empty());
    EXPECT_TRUE(types.empty());

    EXPECT_EQ(ZKOfflineDeviceScanner::offlineDevice()->ipAddress(), "1.1.1.1");
    EXPECT_EQ(ZKDemoDeviceScanner::demoDevice()->ipAddress(), "1.1.1.1");
    const auto small = ZKDemoDeviceScanner::offlineDevice();
    EXPECT_EQ(small->bitmaskDictionary()->size(), 6u);
    EXPECT_EQ(small->bitmaskDictionary()->at("lumoair"), "enable");
}
