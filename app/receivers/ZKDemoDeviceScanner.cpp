/*
 * Plays the part of a network scanner with one receiver made in the constructor. Starting reports
 * it at once and sets a repeating timer whose ticks report the same object again; stopping ends
 * the timer. The static makers build further demo receivers without a scanner.
 */
#include "app/receivers/ZKDemoDeviceScanner.h"

#include "app/receivers/ZKDemoDevice.h"
#include "platform/core/Timer.h"

std::shared_ptr<ZKDemoDeviceScanner> ZKDemoDeviceScanner::create(
    double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    return std::make_shared<ZKDemoDeviceScanner>(scanDuration, std::move(delegate));
}

ZKDemoDeviceScanner::ZKDemoDeviceScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)
    : ZKPrototypeDeviceScanner(scanDuration, std::move(delegate)), m_device(demoDevice()) {}

ZKDemoDeviceScanner::~ZKDemoDeviceScanner() {
    stopScan();
}

void ZKDemoDeviceScanner::startScan() {
    // A second start while running keeps the existing timer, so ticks don't double, but still
    // reports once.
    if (!m_timer) {
        // The scanner holds the timer, so a strong capture would form a cycle and the destructor
        // would never run to stop it.
        std::weak_ptr<ZKDemoDeviceScanner> weak = weak_from_this();
        m_timer = plat::Timer::scheduledTimer(duration(), true, [weak](plat::Timer&) {
            if (auto self = weak.lock()) {
                self->reportFakeDevice();
            }
        });
    }
    reportDiscovered(m_device);
}

void ZKDemoDeviceScanner::stopScan() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void ZKDemoDeviceScanner::reportFakeDevice() {
    if (m_device) {
        reportDiscovered(m_device);
    }
}

std::shared_ptr<ZKDemoDevice> ZKDemoDeviceScanner::demoDevice() {
    auto device = ZKDemoDevice::create();
    device->setIpAddress(kDemoAddress);
    return device;
}

std::shared_ptr<ZKDemoDevice> ZKDemoDeviceScanner::offlineDevice() {
    auto device = demoDevice();
    // Overrides the mask set by create(): "music", for one, goes from "enable" to "disable".
    device->setBitmaskDictionary(ZKPrototypeDevice::StringDictionary{{"lumora", "disable"},
                                                                     {"update", "enable"},
                                                                     {"music", "disable"},
                                                                     {"video", "disable"},
                                                                     {"setting", "disable"},
                                                                     {"lumoair", "enable"}});
    return device;
}
