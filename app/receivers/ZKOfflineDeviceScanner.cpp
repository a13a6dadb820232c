/*
 * Makes scanners through the inherited constructor and, on each call of offlineDevice, a separate
 * offline receiver with the fixed demo address, so changing one such record leaves the others
 * alone.
 */
#include "app/receivers/ZKOfflineDeviceScanner.h"

#include "app/receivers/ZKDemoDeviceScanner.h"
#include "app/receivers/ZKOfflineDevice.h"

std::shared_ptr<ZKOfflineDeviceScanner> ZKOfflineDeviceScanner::create(
    double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    return std::make_shared<ZKOfflineDeviceScanner>(scanDuration, std::move(delegate));
}

std::shared_ptr<ZKOfflineDevice> ZKOfflineDeviceScanner::offlineDevice() {
    auto device = ZKOfflineDevice::create();
    device->setIpAddress(ZKDemoDeviceScanner::kDemoAddress);
    return device;
}
