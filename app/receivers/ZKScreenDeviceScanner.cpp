#include "app/receivers/ZKScreenDeviceScanner.h"

#include "app/receivers/ZKScreenDevice.h"
#include "platform/net/NetServiceError.h"

std::shared_ptr<ZKScreenDeviceScanner> ZKScreenDeviceScanner::create(
    double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    std::shared_ptr<ZKScreenDeviceScanner> scanner(new ZKScreenDeviceScanner(scanDuration, std::move(delegate)));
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
    for (auto& [name, resolver] : m_unresolvedServices) {
        resolver->stop();
    }
}

void ZKScreenDeviceScanner::startScan() {
    std::lock_guard guard(m_scanLock);
    m_bonjourBrowser->searchForServices(kServiceType, kServiceDomain);
}

void ZKScreenDeviceScanner::stopScan() {
    std::lock_guard guard(m_scanLock);
    m_bonjourBrowser->stop();
    decltype(m_unresolvedServices) pending;
    {
        std::lock_guard unresolved(m_unresolvedLock);
        pending.swap(m_unresolvedServices);
    }
    for (auto& [name, resolver] : pending) {
        resolver->stop();
    }
}

std::map<std::string, std::shared_ptr<ZKScreenDevice>> ZKScreenDeviceScanner::screenDevices() const {
    std::lock_guard guard(m_screenDevicesLock);
    return m_screenDevices;
}

std::map<std::string, std::shared_ptr<plat::net::ServiceResolver>> ZKScreenDeviceScanner::unresolvedServices() const {
    std::lock_guard guard(m_unresolvedLock);
    return m_unresolvedServices;
}

void ZKScreenDeviceScanner::serviceBrowserWillSearch(plat::net::ServiceBrowser&) {
    std::lock_guard guard(m_browserLock);
    setScanning(true);
}

void ZKScreenDeviceScanner::serviceBrowserDidStopSearch(plat::net::ServiceBrowser&) {
    std::lock_guard guard(m_browserLock);
    setScanning(false);
}

void ZKScreenDeviceScanner::serviceBrowserDidNotSearch(plat::net::ServiceBrowser&, const plat::Value& errorDict) {
    const auto& domain = errorDict[plat::net::kNetServicesErrorDomain];
    const auto& code = errorDict[plat::net::kNetServicesErrorCode];
    const auto& text = errorDict["NSLocalizedDescription"];
    reportFailure({.domain = domain.isString() ? domain.asString() : std::string(),
                   .code = code.isIntegral() ? static_cast<long>(code.asInt64()) : 0,
                   .localizedDescription = text.isString() ? text.asString() : std::string(),
                   .userInfo = errorDict});
}

void ZKScreenDeviceScanner::serviceBrowserDidFindService(plat::net::ServiceBrowser&,
                                                         const std::shared_ptr<plat::net::NetService>& service, bool) {
    if (!service) {
        return;
    }
    auto resolver = plat::net::ServiceResolver::create(service, weak_from_this());
    resolver->startMonitoring();
    std::shared_ptr<plat::net::ServiceResolver> replaced;
    {
        std::lock_guard guard(m_unresolvedLock);
        auto& slot = m_unresolvedServices[service->name()];
        replaced = std::move(slot);
        slot = resolver;
    }
    if (replaced) {
        replaced->stop();
    }
    resolver->resolveWithTimeout(kResolveTimeout);
}

void ZKScreenDeviceScanner::serviceBrowserDidRemoveService(plat::net::ServiceBrowser&,
                                                           const std::shared_ptr<plat::net::NetService>& service,
                                                           bool) {
    if (!service) {
        return;
    }
    if (auto pending = takeUnresolved(service->name())) {
        pending->stop();
    }
    std::lock_guard guard(m_screenDevicesLock);
    auto filed = m_screenDevices.find(service->name());
    if (filed == m_screenDevices.end()) {
        return;
    }
    auto record = std::move(filed->second);
    m_screenDevices.erase(filed);
    reportDisappeared(record);
}

void ZKScreenDeviceScanner::serviceWillResolve(plat::net::ServiceResolver&) {
    // Filed when the resolution was started: the table holds the resolver that keeps it going.
}

void ZKScreenDeviceScanner::serviceDidResolveAddress(plat::net::ServiceResolver& resolver,
                                                     const std::shared_ptr<plat::net::NetService>& service) {
    if (!service || !isCurrent(resolver)) {
        return;
    }
    const auto done = takeUnresolved(resolver.service()->name());
    auto record = ZKScreenDevice::create(service);
    std::lock_guard guard(m_screenDevicesLock);
    m_screenDevices[resolver.service()->name()] = record;
    reportDiscovered(record);
}

void ZKScreenDeviceScanner::serviceDidNotResolve(plat::net::ServiceResolver& resolver, const plat::Value& errorDict) {
    if (!isCurrent(resolver)) {
        return;
    }
    const auto& code = errorDict[plat::net::kNetServicesErrorCode];
    if (code.isIntegral() && code.asInt64() == kResolveTimeoutError) {
        resolver.resolveWithTimeout(kResolveTimeout);
        return;
    }
    const auto dropped = takeUnresolved(resolver.service()->name());
}

std::shared_ptr<plat::net::ServiceResolver> ZKScreenDeviceScanner::takeUnresolved(const std::string& name) {
    std::lock_guard guard(m_unresolvedLock);
    auto filed = m_unresolvedServices.find(name);
    if (filed == m_unresolvedServices.end()) {
        return nullptr;
    }
    auto resolver = std::move(filed->second);
    m_unresolvedServices.erase(filed);
    return resolver;
}

bool ZKScreenDeviceScanner::isCurrent(const plat::net::ServiceResolver& resolver) const {
    std::lock_guard guard(m_unresolvedLock);
    auto filed = m_unresolvedServices.find(resolver.service()->name());
    return filed != m_unresolvedServices.end() && filed->second.get() == &resolver;
}
