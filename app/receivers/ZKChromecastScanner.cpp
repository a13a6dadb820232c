/*
 * Runs one Cast scan at a time and passes its listener calls on as device records. m_owner guards
 * the Cast scanner, the pending flag and the stop count. A stop takes two hops, first that queue
 * and then the main one, so a start made in between can withdraw it.
 */
#include "app/receivers/ZKChromecastScanner.h"

#include "app/receivers/ZKChromecastDevice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/HeldPost.h"

#include <utility>

std::shared_ptr<ZKChromecastScanner> ZKChromecastScanner::create(
    double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    return std::shared_ptr<ZKChromecastScanner>(new ZKChromecastScanner(scanDuration, std::move(delegate)));
}

ZKChromecastScanner::ZKChromecastScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)
    : ZKPrototypeDeviceScanner(scanDuration, std::move(delegate)) {}

ZKChromecastScanner::~ZKChromecastScanner() {
    // A scan may still be running here: a pending stop holds just a weak pointer and does nothing
    // once this object is gone.
    if (m_scanner) {
        m_scanner->stopScan();
    }
}

void ZKChromecastScanner::startScan() {
    // A start that finds the scan running (a stop still pending, as in a refresh) keeps it, and tells
    // the devices it knows again: the registry cleared its list for the new scan.
    auto running = m_owner.run([this]() -> std::shared_ptr<plat::cast::DeviceScanner> {
        m_stopPending = false;
        if (isScanning()) {
            return m_scanner;
        }
        m_scanner = plat::cast::DeviceScanner::create();
        m_scanner->addListener(weak_from_this());
        m_scanner->startScan();
        setScanning(true);
        // Null marks a fresh scan, whose devices the listener will announce, so the replay below
        // is skipped.
        return nullptr;
    });
    if (running) {
        for (const auto& device : running->devices()) {
            deviceDidComeOnline(device);
        }
    }
}

void ZKChromecastScanner::stopScan() {
    plat::postHeld(m_owner, weak_from_this(), [](ZKChromecastScanner& self) {
        self.m_stopPending = true;
        // The count is raised on the owner queue and captured by value. After two stops it is 2:
        // the first block brings 1 and is turned away, the second ends the scan.
        plat::DispatchQueue::main().async([weak = self.weak_from_this(), generation = ++self.m_stopGeneration] {
            if (auto scanner = weak.lock()) {
                scanner->finishStop(generation);
            }
        });
    });
}

void ZKChromecastScanner::finishStop(uint64_t generation) {
    // The Cast scanner is taken out on the queue and stopped after it.
    auto ended = m_owner.run([&]() -> std::shared_ptr<plat::cast::DeviceScanner> {
        // The flag alone would not do: after stop, start, stop it is set again, and the first
        // stop's block would end the scan too early.
        if (!m_stopPending || generation != m_stopGeneration) {
            return nullptr;
        }
        m_stopPending = false;
        if (!isScanning()) {
            return nullptr;
        }
        setScanning(false);
        // Leaves m_scanner null, so scanner() gives nothing until the next start.
        return std::exchange(m_scanner, nullptr);
    });
    if (ended) {
        ended->stopScan();
        ended->removeListener(shared_from_this());
    }
}

std::shared_ptr<plat::cast::DeviceScanner> ZKChromecastScanner::scanner() const {
    return m_owner.run([this] { return m_scanner; });
}

void ZKChromecastScanner::deviceDidComeOnline(const plat::cast::Device& device) {
    reportDiscovered(ZKChromecastDevice::create(device));
}

void ZKChromecastScanner::deviceDidGoOffline(const plat::cast::Device& device) {
    // This is a new object, not the one reported online, so a receiver of the report can't match
    // it by pointer.
    reportDisappeared(ZKChromecastDevice::create(device));
}

void ZKChromecastScanner::multicastDNSDidGoAway() {
    reportMulticastDNS(false);
}

void ZKChromecastScanner::multicastDNSDidComeBack() {
    reportMulticastDNS(true);
}
