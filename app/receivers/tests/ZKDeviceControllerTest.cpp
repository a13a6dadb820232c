#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKDeviceControllerDelegate.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKPredicate.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Thread.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>

namespace {

// A scanner the test drives by hand; it reports what the test tells it to.
class HandScanner : public ZKPrototypeDeviceScanner {
public:
    static constexpr const char* kClassName = "HandScanner";
    static inline int made = 0;
    static inline int started = 0;
    static inline int stopped = 0;
    static inline std::shared_ptr<ZKPrototypeDevice> reportFromQueue;  // reported half a second after start

    static std::shared_ptr<HandScanner> create(double duration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> d) {
        ++made;
        return std::make_shared<HandScanner>(duration, std::move(d));
    }
    using ZKPrototypeDeviceScanner::ZKPrototypeDeviceScanner;
    void startScan() override {
        ++started;
        if (reportFromQueue) {
            plat::DispatchQueue::global().after(0.5, [this, device = reportFromQueue] { found(device); });
        }
    }
    void stopScan() override { ++stopped; }
    void found(const std::shared_ptr<ZKPrototypeDevice>& device) { reportDiscovered(device); }
    void gone(const std::shared_ptr<ZKPrototypeDevice>& device) { reportDisappeared(device); }
    void fail(const plat::Error& error) { reportFailure(error); }
};

// Transmitters are opaque to the registry: a handle that owns a tag is enough to observe identity.
class CountingTransmitter {
public:
    static constexpr const char* kClassName = "CountingTransmitter";
    static inline int made = 0;
    static std::shared_ptr<ZKDataTransmitter> create() {
        ++made;
        auto tag = std::make_shared<int>(made);
        return std::shared_ptr<ZKDataTransmitter>(tag, reinterpret_cast<ZKDataTransmitter*>(tag.get()));
    }
};

class AcceptAll : public ZKPredicate {
public:
    bool evaluate(const ZKPrototypeDevice&) const override { return true; }
};

class CountingDelegate : public ZKDeviceControllerDelegate {
public:
    void didDiscoverDeviceOnNetwork() override { ++discovered; }
    void didDetectDeviceDisappeared() override { ++disappeared; }
    void shouldDisplayModalDeviceController() override { ++chosen; }
    int discovered = 0, disappeared = 0, chosen = 0;
};

struct Change {
    std::string type;
    std::shared_ptr<ZKPrototypeDevice> device;
};

class DeviceControllerTest : public ::testing::Test {
protected:
    DeviceControllerTest() {
        HandScanner::made = HandScanner::started = HandScanner::stopped = 0;
        HandScanner::reportFromQueue = nullptr;
        CountingTransmitter::made = 0;
        m_token = plat::NotificationCenter::defaultCenter().addObserver(
            kZKDeviceControllerDevicesChangedNotification, nullptr, [this](const plat::Notification& note) {
                EXPECT_EQ(note.object, registry.get());
                changes.push_back({std::any_cast<std::string>(note.userInfo.at(kZKDeviceControllerDevicesChangedType)),
                                   std::any_cast<std::shared_ptr<ZKPrototypeDevice>>(
                                       note.userInfo.at(kZKDeviceControllerDevicesChangedDevice))});
            });
        registry->setDelegate(delegate);
    }
    ~DeviceControllerTest() override {
        plat::NotificationCenter::defaultCenter().removeObserver(m_token);
        ZKDeviceController::resetForTesting();
    }

    std::shared_ptr<HandScanner> scanner() {
        return std::dynamic_pointer_cast<HandScanner>(registry->scannerForClass(HandScanner::kClassName));
    }
    static std::shared_ptr<ZKProjectorDevice> at(const std::string& address) {
        auto device = ZKProjectorDevice::create();
        device->setIpAddress(address);
        return device;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::vector<Change> changes;

private:
    plat::NotificationCenter::ObserverToken m_token;
};

}  // namespace

// Receivers are filed by address, the later one winning, with one notification per report.
TEST_F(DeviceControllerTest, FilesFoundReceiversByAddress) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    auto first = at("10.0.0.1");
    auto second = at("10.0.0.1");
    scanner()->found(first);
    scanner()->found(second);
    scanner()->found(ZKProjectorDevice::create());  // no address: announced, not filed

    EXPECT_EQ(registry->disvoceredDevices(), std::vector<std::shared_ptr<ZKPrototypeDevice>>{second});
    EXPECT_EQ(delegate->discovered, 3);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].type, kZKDeviceControllerDevicesChangedTypeDisvoceried);
    EXPECT_EQ(changes[1].device, second);
}

// A disappearance removes the receiver filed at the reported address and announces the filed
// object; at an unknown address only the delegate hears of it.
TEST_F(DeviceControllerTest, DisappearanceAnnouncesTheFiledRecord) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    auto filed = at("10.0.0.1");
    scanner()->found(filed);
    changes.clear();

    scanner()->gone(at("10.0.0.9"));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(delegate->disappeared, 1);

    scanner()->gone(at("10.0.0.1"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].type, kZKDeviceControllerDevicesChangedTypeDisappeared);
    EXPECT_EQ(changes[0].device, filed);
    EXPECT_TRUE(registry->disvoceredDevices().empty());
    EXPECT_EQ(delegate->disappeared, 2);
}

// One transmitter per transmitter class, made on first request and shared by the record classes
// registered with it; the lookup goes by the selected receiver.
TEST_F(DeviceControllerTest, OneTransmitterPerTransmitterClass) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKDemoDevice>();
    registry->registerScanner<HandScanner, CountingTransmitter, ZKOfflineDevice>();
    EXPECT_EQ(registry->dataTransmitterForCurrentDevice(), nullptr);  // nothing selected
    EXPECT_EQ(CountingTransmitter::made, 0);

    auto demo = registry->dataTransmitterForClass(ZKDemoDevice::kClassName);
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(registry->dataTransmitterForClass(ZKOfflineDevice::kClassName), demo);
    EXPECT_EQ(CountingTransmitter::made, 1);
    EXPECT_EQ(registry->dataTransmitterForClass(ZKProjectorDevice::kClassName), nullptr);

    registry->setSelectedDevice(ZKOfflineDevice::create());
    EXPECT_EQ(registry->dataTransmitterForDevice(ZKDemoDevice::create()), demo);
    EXPECT_EQ(registry->dataTransmitterForCurrentDevice(), demo);
}

// Unregistering everything drops scanners, transmitters and receivers but keeps the selection.
TEST_F(DeviceControllerTest, UnregisterAllKeepsTheSelection) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    auto selected = at("10.0.0.1");
    registry->setSelectedDevice(selected);
    ASSERT_NE(registry->dataTransmitterForCurrentDevice(), nullptr);
    scanner()->found(selected);

    registry->unregisterAllScannerForAllDevices();
    EXPECT_EQ(HandScanner::stopped, 1);
    EXPECT_EQ(registry->dataTransmitterForCurrentDevice(), nullptr);
    EXPECT_EQ(registry->selectedDevice(), selected);
    EXPECT_TRUE(registry->disvoceredDevices().empty());
    EXPECT_EQ(registry->scannerForClass(HandScanner::kClassName), nullptr);
}

// Unregistering one record class removes its receivers (and those of derived classes), its
// scanner and its transmitter, without stopping the scanner.
TEST_F(DeviceControllerTest, UnregisterOneRecordClass) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    auto first = scanner();
    first->found(at("10.0.0.1"));
    first->found(ZKDemoDevice::create());  // not a projector: stays (no address, so not filed)
    auto demo = ZKDemoDevice::create();
    demo->setIpAddress("1.1.1.1");
    first->found(demo);

    registry->unregisterScannerDeviceClass(ZKProjectorDevice::kClassName);
    EXPECT_EQ(registry->disvoceredDevices(), std::vector<std::shared_ptr<ZKPrototypeDevice>>{demo});
    EXPECT_EQ(HandScanner::stopped, 0);
    EXPECT_EQ(registry->dataTransmitterForClass(ZKProjectorDevice::kClassName), nullptr);

    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    EXPECT_NE(scanner(), first);  // made again
}

// A predicate reaches a scanner when it is made; registering again without one keeps it.
TEST_F(DeviceControllerTest, PredicateReachesNewScanners) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKDemoDevice>();
    EXPECT_EQ(scanner()->predicate(), nullptr);

    auto filter = std::make_shared<AcceptAll>();
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>(filter);
    EXPECT_EQ(scanner()->predicate(), nullptr);  // made before: keeps what it had
    registry->unregisterScannerDeviceClass(ZKDemoDevice::kClassName);
    registry->registerScanner<HandScanner, CountingTransmitter, ZKDemoDevice>(filter);
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    EXPECT_EQ(scanner()->predicate(), filter);
    EXPECT_EQ(scanner()->duration(), ZKDeviceController::kScannerDuration);
}

// A scan starts every registered scanner (once per registration), waits one second of clock
// time, and a second start while scanning returns at once; stop stops every scanner.
TEST_F(DeviceControllerTest, ScanStartsAndStopsScanners) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKDemoDevice>();
    registry->registerScanner<HandScanner, CountingTransmitter, ZKOfflineDevice>();
    registry->startScan();
    EXPECT_DOUBLE_EQ(clock.now(), 1.0);
    EXPECT_EQ(HandScanner::made, 1);
    EXPECT_EQ(HandScanner::started, 2);

    registry->startScan();
    EXPECT_DOUBLE_EQ(clock.now(), 1.0);
    EXPECT_EQ(HandScanner::started, 2);

    registry->stopScan();
    EXPECT_EQ(HandScanner::stopped, 1);
    registry->startScan();
    EXPECT_EQ(HandScanner::started, 4);
}

// A report from another thread during the scan's wait is filed before the scan returns: reports
// never wait for the lock the scan holds.
TEST_F(DeviceControllerTest, ReportFromAQueueArrivesDuringTheWait) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    auto device = at("10.0.0.3");
    HandScanner::reportFromQueue = device;
    registry->startScan();
    EXPECT_EQ(registry->disvoceredDevices(), std::vector<std::shared_ptr<ZKPrototypeDevice>>{device});
    EXPECT_EQ(delegate->discovered, 1);
    HandScanner::reportFromQueue = nullptr;
}

// Scanners report from their own threads while the app reads the list: each read is a whole list
// and every report ends up filed.
TEST_F(DeviceControllerTest, ReportsFromAnotherThreadWhileTheListIsRead) {
    registry->registerScanner<HandScanner, CountingTransmitter, ZKProjectorDevice>();
    auto hand = scanner();
    constexpr size_t kReports = 50;
    std::atomic<bool> done{false};
    plat::Thread reporter("test.reporter", [&] {
        for (size_t i = 0; i < kReports; ++i) {
            hand->found(at("10.0.1." + std::to_string(i)));
        }
        done = true;
    });
    size_t seen = 0;
    while (!done || seen < kReports) {
        const size_t now = registry->disvoceredDevices().size();
        ASSERT_GE(now, seen);
        seen = now;
    }
    reporter.join();
    EXPECT_EQ(registry->disvoceredDevices().size(), kReports);
}

// A scanner's failure shows one alert and leaves the scan as it was.
TEST_F(DeviceControllerTest, FailureShowsAnAlert) {
    plat::ui::testing::Driver driver;
    registry->registerScanner<HandScanner, CountingTransmitter, ZKDemoDevice>();
    scanner()->fail({.domain = "d", .code = 1, .localizedDescription = "No network", .userInfo = {}});
    clock.advance(0);
    EXPECT_EQ(driver.alerts(), (std::vector<plat::ui::testing::ShownAlert>{{"Error", "No network", {"OK"}}}));
    EXPECT_TRUE(driver.tapAlertButton("OK"));
    EXPECT_TRUE(driver.alerts().empty());
}

TEST_F(DeviceControllerTest, ChooseDeviceAsksTheDelegate) {
    registry->chooseDevice();
    EXPECT_EQ(delegate->chosen, 1);
    EXPECT_EQ(ZKDeviceController::sharedDeviceController(), registry);
}
