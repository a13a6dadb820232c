#include "app/receivers/ZKPrototypeDeviceScanner.h"

ZKPrototypeDeviceScanner::ZKPrototypeDeviceScanner(double scanDuration,
                                                   std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)
    : m_duration(scanDuration), m_delegate(std::move(delegate)) {}

std::shared_ptr<ZKPrototypeDeviceScannerDelegate> ZKPrototypeDeviceScanner::delegate() const {
    std::lock_guard guard(m_lock);
    return m_delegate.lock();
}

void ZKPrototypeDeviceScanner::setDelegate(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    std::lock_guard guard(m_lock);
    m_delegate = std::move(delegate);
}

std::shared_ptr<ZKPredicate> ZKPrototypeDeviceScanner::predicate() const {
    std::lock_guard guard(m_lock);
    return m_predicate;
}

void ZKPrototypeDeviceScanner::setPredicate(std::shared_ptr<ZKPredicate> predicate) {
    std::lock_guard guard(m_lock);
    m_predicate = std::move(predicate);
}

void ZKPrototypeDeviceScanner::reportDiscovered(const std::shared_ptr<ZKPrototypeDevice>& device) {
    if (auto target = delegate()) {
        target->scannerDiscoveriedDevice(*this, device);
    }
}

void ZKPrototypeDeviceScanner::reportDisappeared(const std::shared_ptr<ZKPrototypeDevice>& device) {
    if (auto target = delegate()) {
        target->scannerDisappearedDevice(*this, device);
    }
}

void ZKPrototypeDeviceScanner::reportFailure(const plat::Error& error) {
    if (auto target = delegate()) {
        target->scannerFailToScan(*this, error);
    }
}
