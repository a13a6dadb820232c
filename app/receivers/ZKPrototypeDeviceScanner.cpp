/*
 * Holds what scanners share and passes their reports to the delegate. Each report method asks
 * delegate() for a strong pointer and does nothing when it gets null, so a concrete scanner can
 * report without checking first. The delegate and predicate are read and replaced only through
 * m_settings.
 */
#include "app/receivers/ZKPrototypeDeviceScanner.h"

#include <utility>

ZKPrototypeDeviceScanner::ZKPrototypeDeviceScanner(double scanDuration,
                                                   std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)
    : m_duration(scanDuration), m_settings(Settings{std::move(delegate), nullptr}) {}

std::shared_ptr<ZKPrototypeDeviceScannerDelegate> ZKPrototypeDeviceScanner::delegate() const {
    // Locking the weak pointer yields an owner, so the delegate cannot be destroyed while the
    // caller uses it.
    return m_settings.with([](const Settings& settings) { return settings.delegate.lock(); });
}

void ZKPrototypeDeviceScanner::setDelegate(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    m_settings.with([&](Settings& settings) { settings.delegate = std::move(delegate); });
}

std::shared_ptr<ZKPredicate> ZKPrototypeDeviceScanner::predicate() const {
    return m_settings.with([](const Settings& settings) { return settings.predicate; });
}

void ZKPrototypeDeviceScanner::setPredicate(std::shared_ptr<ZKPredicate> predicate) {
    // The predicate before is let go outside the lock.
    auto previous = m_settings.with([&](Settings& settings) { return std::exchange(settings.predicate, predicate); });
}

void ZKPrototypeDeviceScanner::reportDiscovered(const std::shared_ptr<ZKPrototypeDevice>& device) {
    // The guarded read is over before the delegate is called, so the delegate may call
    // setDelegate() or setPredicate() from inside its report without meeting a held lock.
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

void ZKPrototypeDeviceScanner::reportMulticastDNS(bool running) {
    if (auto target = delegate()) {
        if (running) {
            target->scannerRegainedMulticastDNS(*this);
        } else {
            target->scannerLostMulticastDNS(*this);
        }
    }
}
