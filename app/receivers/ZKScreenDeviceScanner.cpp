/*
 * Browses for screen boxes, resolves each service found and reports the outcome to the delegate. A
 * service is filed by name in m_unresolvedServices while its resolver works, then moves to
 * m_screenDevices as a record. Browser and resolver callbacks change both tables inside m_owner
 * blocks, and act on the result (stopping resolvers, reporting, retrying) after the block has
 * ended. An answer counts only while its resolver is still the one filed under that name.
 */
#include "app/receivers/ZKScreenDeviceScanner.h"

#include "app/receivers/ZKScreenDevice.h"
#include "platform/net/NetServiceError.h"

#include <utility>

std::shared_ptr<ZKScreenDeviceScanner> ZKScreenDeviceScanner::create(
    double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    std::shared_ptr<ZKScreenDeviceScanner> scanner(new ZKScreenDeviceScanner(scanDuration, std::move(delegate)));
    // Kept out of the constructor, where weak_from_this() would still be empty and the browser
    // would be left without a delegate.
    scanner->init();
    return scanner;
}

ZKScreenDeviceScanner::ZKScreenDeviceScanner(double scanDuration,
                                             std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)
    : ZKPrototypeDeviceScanner(scanDuration, std::move(delegate)) {}

void ZKScreenDeviceScanner::init() {
    m_bonjourBrowser = plat::net::ServiceBrowser::create(weak_from_this());
}

ZKScreenDeviceScanner::~ZKScreenDeviceScanner() {
    m_bonjourBrowser->stop();
    // Read without m_owner: the last shared owner is gone, so the weak pointers given to browser
    // and resolvers can no longer be locked.
    for (auto& [name, resolver] : m_unresolvedServices) {
        resolver->stop();
    }
}

void ZKScreenDeviceScanner::startScan() {
    // The scanning flag is not set here; it follows the browser's own callbacks,
    // serviceBrowserWillSearch and serviceBrowserDidStopSearch.
    m_bonjourBrowser->searchForServices(kServiceType, kServiceDomain);
}

void ZKScreenDeviceScanner::stopScan() {
    m_bonjourBrowser->stop();
    // Emptying the table also invalidates answers already on their way, since isCurrent() no
    // longer finds their resolvers. Records in m_screenDevices stay.
    const auto pending = m_owner.run([this] { return std::exchange(m_unresolvedServices, {}); });
    for (const auto& [name, resolver] : pending) {
        resolver->stop();
    }
}

std::map<std::string, std::shared_ptr<ZKScreenDevice>> ZKScreenDeviceScanner::screenDevices() const {
    // Returns a copy, so the caller can walk it while callbacks go on changing the table.
    return m_owner.run([this] { return m_screenDevices; });
}

std::map<std::string, std::shared_ptr<plat::net::ServiceResolver>> ZKScreenDeviceScanner::unresolvedServices() const {
    return m_owner.run([this] { return m_unresolvedServices; });
}

void ZKScreenDeviceScanner::serviceBrowserWillSearch(plat::net::ServiceBrowser&) {
    setScanning(true);
}

void ZKScreenDeviceScanner::serviceBrowserDidStopSearch(plat::net::ServiceBrowser&) {
    setScanning(false);
}

void ZKScreenDeviceScanner::serviceBrowserDidNotSearch(plat::net::ServiceBrowser&, const plat::Value& errorDict) {
    const auto& domain = errorDict[plat::net::kNetServicesErrorDomain];
    const auto& code = errorDict[plat::net::kNetServicesErrorCode];
    const auto& text = errorDict["NSLocalizedDescription"];
    // A domain or description that is not a string becomes empty and a code that is not an integer
    // becomes 0; the whole dictionary still travels in userInfo.
    reportFailure({.domain = domain.isString() ? domain.asString() : std::string(),
                   .code = code.isIntegral() ? static_cast<long>(code.asInt64()) : 0,
                   .localizedDescription = text.isString() ? text.asString() : std::string(),
                   .userInfo = errorDict});
}

void ZKScreenDeviceScanner::serviceBrowserDidLoseDaemon(plat::net::ServiceBrowser&, const plat::Value&) {
    reportMulticastDNS(false);
}

void ZKScreenDeviceScanner::serviceBrowserDidRegainDaemon(plat::net::ServiceBrowser&) {
    reportMulticastDNS(true);
}

void ZKScreenDeviceScanner::serviceBrowserDidFindService(plat::net::ServiceBrowser&,
                                                         const std::shared_ptr<plat::net::NetService>& service, bool) {
    if (!service) {
        return;
    }
    auto resolver = plat::net::ServiceResolver::create(service, weak_from_this());
    resolver->startMonitoring();
    // For a new name operator[] makes a null entry, so the exchange returns null. When "Den" is
    // found a second time, it returns the first resolver, which is then stopped and whose late
    // answers are ignored.
    const auto replaced = m_owner.run([&] { return std::exchange(m_unresolvedServices[service->name()], resolver); });
    if (replaced) {
        replaced->stop();
    }
    // Started only after filing, because an answer that came before it would fail isCurrent() and
    // be lost.
    resolver->resolveWithTimeout(kResolveTimeout);
}

void ZKScreenDeviceScanner::serviceBrowserDidRemoveService(plat::net::ServiceBrowser&,
                                                           const std::shared_ptr<plat::net::NetService>& service,
                                                           bool) {
    if (!service) {
        return;
    }
    // Both tables are cleared in one block. Otherwise a resolution finishing in between could file
    // a record for a service that has already gone.
    const auto [pending, record] = m_owner.run([&] {
        auto resolver = takeUnresolved(service->name());
        std::shared_ptr<ZKScreenDevice> gone;
        if (auto filed = m_screenDevices.find(service->name()); filed != m_screenDevices.end()) {
            gone = std::move(filed->second);
            m_screenDevices.erase(filed);
        }
        return std::make_pair(std::move(resolver), std::move(gone));
    });
    if (pending) {
        pending->stop();
    }
    // A service removed before it ever resolved has no record, so no disappearance is reported for
    // it.
    if (record) {
        reportDisappeared(record);
    }
}

void ZKScreenDeviceScanner::serviceWillResolve(plat::net::ServiceResolver&) {
    // Filed when the resolution was started: the table holds the resolver that keeps it going.
}

void ZKScreenDeviceScanner::serviceDidResolveAddress(plat::net::ServiceResolver& resolver,
                                                     const std::shared_ptr<plat::net::NetService>& service) {
    if (!service) {
        return;
    }
    // Made outside the block to keep the owner's work short; it is discarded if the resolver turns
    // out to be outdated.
    auto record = ZKScreenDevice::create(service);
    // The resolver taken out ends after the block.
    std::shared_ptr<plat::net::ServiceResolver> done;
    const bool filed = m_owner.run([&] {
        if (!isCurrent(resolver)) {
            return false;
        }
        done = takeUnresolved(resolver.service()->name());
        // Replaces an earlier record of the same name without reporting that one as gone.
        m_screenDevices[resolver.service()->name()] = record;
        return true;
    });
    if (filed) {
        // The record is already filed, so a delegate that calls screenDevices() in response can
        // find it there.
        reportDiscovered(record);
    }
}

void ZKScreenDeviceScanner::serviceDidNotResolve(plat::net::ServiceResolver& resolver, const plat::Value& errorDict) {
    const auto& code = errorDict[plat::net::kNetServicesErrorCode];
    // Only a timeout is tried again, with no limit on the count: the attempts end when the service
    // resolves, fails otherwise, is removed or replaced, or the scan stops.
    const bool retry = code.isIntegral() && code.asInt64() == kResolveTimeoutError;
    // Declared outside the block so that the table's reference is released after it, not while the
    // block still uses the resolver.
    std::shared_ptr<plat::net::ServiceResolver> dropped;
    const bool current = m_owner.run([&] {
        if (!isCurrent(resolver)) {
            return false;
        }
        if (!retry) {
            dropped = takeUnresolved(resolver.service()->name());
        }
        return true;
    });
    if (current && retry) {
        resolver.resolveWithTimeout(kResolveTimeout);
    }
}

// Call only inside an m_owner block. Uses find() rather than operator[], so an unknown name gives
// null and leaves no empty entry.
std::shared_ptr<plat::net::ServiceResolver> ZKScreenDeviceScanner::takeUnresolved(const std::string& name) {
    auto filed = m_unresolvedServices.find(name);
    if (filed == m_unresolvedServices.end()) {
        return nullptr;
    }
    auto resolver = std::move(filed->second);
    m_unresolvedServices.erase(filed);
    return resolver;
}

bool ZKScreenDeviceScanner::isCurrent(const plat::net::ServiceResolver& resolver) const {
    auto filed = m_unresolvedServices.find(resolver.service()->name());
    // Compares the object, not just the name: after a service is found again, old and new resolver
    // share the name but only the new one is filed. Also needs an m_owner block.
    return filed != m_unresolvedServices.end() && filed->second.get() == &resolver;
}
