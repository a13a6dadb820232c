#include "app/receivers/ZKChromecastScanner.h"

#include "app/receivers/ZKChromecastDevice.h"
#include "platform/core/DispatchQueue.h"

std::shared_ptr<ZKChromecastScanner> ZKChromecastScanner::create(
    double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    return std::shared_ptr<ZKChromecastScanner>(new ZKChromecastScanner(scanDuration, std::move(delegate)));
}

ZKChromecastScanner::ZKChromecastScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)
    : ZKPrototypeDeviceScanner(scanDuration, std::move(delegate)) {}

ZKChromecastScanner::~ZKChromecastScanner() {
    if (m_scanner) {
        m_scanner->stopScan();
    }
}

void ZKChromecastScanner::startScan() {
    std::lock_guard guard(m_lock);
    m_stopPending = false;
    if (isScanning()) {
        return;
    }
    m_scanner = plat::cast::DeviceScanner::create();
    m_scanner->addListener(weak_from_this());
    m_scanner->startScan();
    setScanning(true);
}

void ZKChromecastScanner::stopScan() {
    uint64_t generation = 0;
    {
        std::lock_guard guard(m_lock);
        m_stopPending = true;
        generation = ++m_stopGeneration;
    }
    std::weak_ptr<ZKChromecastScanner> weak = weak_from_this();
    plat::DispatchQueue::main().async([weak, generation] {
        if (auto self = weak.lock()) {
            self->finishStop(generation);
        }
    });
}

void ZKChromecastScanner::finishStop(uint64_t generation) {
    std::lock_guard guard(m_lock);
    if (!m_stopPending || generation != m_stopGeneration) {
        return;
    }
    m_stopPending = false;
    if (!isScanning()) {
        return;
    }
    m_scanner->stopScan();
    m_scanner->removeListener(shared_from_this());
    m_scanner.reset();
    setScanning(false);
}

std::shared_ptr<plat::cast::DeviceScanner> ZKChromecastScanner::scanner() const {
    std::lock_guard guard(m_lock);
    return m_scanner;
}

void ZKChromecastScanner::deviceDidComeOnline(const plat::cast::Device& device) {
    reportDiscovered(ZKChromecastDevice::create(device));
}

void ZKChromecastScanner::deviceDidGoOffline(const plat::cast::Device& device) {
    reportDisappeared(ZKChromecastDevice::create(device));
}
