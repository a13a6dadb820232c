#pragma once
// Finds nothing. It is registered so that the offline receiver has a scanner and a transmitter,
// and it makes the offline receiver that offline mode selects.

#include "app/receivers/ZKPrototypeDeviceScanner.h"

#include <memory>

class ZKOfflineDevice;

class ZKOfflineDeviceScanner : public ZKPrototypeDeviceScanner {
public:
    static constexpr const char* kClassName = "ZKOfflineDeviceScanner";

    static std::shared_ptr<ZKOfflineDeviceScanner> create(double scanDuration,
                                                          std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    using ZKPrototypeDeviceScanner::ZKPrototypeDeviceScanner;

    void startScan() override {}
    void stopScan() override {}

    // A new offline receiver at "1.1.1.1".
    static std::shared_ptr<ZKOfflineDevice> offlineDevice();
};
