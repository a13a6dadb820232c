#pragma once
// Reports the one demo receiver ("1.1.1.1") at every start and then at every tick of a run-loop
// timer (the scan duration apart) until stopped. It never marks itself as scanning. It also makes
// the demo receiver that demo mode selects.

#include "app/receivers/ZKPrototypeDeviceScanner.h"

#include <memory>

class ZKDemoDevice;
namespace plat {
class Timer;
}

class ZKDemoDeviceScanner : public ZKPrototypeDeviceScanner, public std::enable_shared_from_this<ZKDemoDeviceScanner> {
public:
    static constexpr const char* kClassName = "ZKDemoDeviceScanner";
    static constexpr const char* kDemoAddress = "1.1.1.1";

    static std::shared_ptr<ZKDemoDeviceScanner> create(double scanDuration,
                                                       std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    ZKDemoDeviceScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    ~ZKDemoDeviceScanner() override;

    const std::shared_ptr<ZKDemoDevice>& device() const { return m_device; }

    void startScan() override;
    void stopScan() override;
    void reportFakeDevice();

    static std::shared_ptr<ZKDemoDevice> demoDevice();
    // A demo receiver offering only a few features.
    static std::shared_ptr<ZKDemoDevice> offlineDevice();

private:
    const std::shared_ptr<ZKDemoDevice> m_device;
    std::shared_ptr<plat::Timer> m_timer;  // running while scanning
};
