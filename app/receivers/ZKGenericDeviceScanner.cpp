#include "app/receivers/ZKGenericDeviceScanner.h"

#include "app/receivers/ZKComparisonPredicate.h"
#include "app/receivers/ZKCompoundPredicate.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKProjectorSeeker.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "platform/core/Assert.h"

#include <mutex>

namespace {

std::mutex genericScannerDefaultsLock;  // guards the two defaults below
uint16_t genericScannerDefaultPort = ZKProjectorSeeker::kDefaultPort;
std::optional<std::vector<std::string>> genericScannerDefaultTargets;

using Key = ZKComparisonPredicate::Key;
constexpr ZKLike::Options kCase{.caseInsensitive = true};
constexpr ZKLike::Options kCaseAndDiacritics{.caseInsensitive = true, .diacriticInsensitive = true};

std::shared_ptr<ZKPredicate> familyCondition() {
    return ZKCompoundPredicate::orPredicateWithSubpredicates(
        {ZKComparisonPredicate::like(Key::family, "lumora", kCase), ZKComparisonPredicate::isNil(Key::family)});
}

std::shared_ptr<ZKPredicate> addressCondition() {
    return ZKCompoundPredicate::orPredicateWithSubpredicates(
        {ZKComparisonPredicate::like(Key::ipAddress, "192.168.203.1", kCase),
         ZKComparisonPredicate::like(Key::ipAddress, "192.168.111.1", kCaseAndDiacritics),
         ZKComparisonPredicate::isYes(Key::isClientModeEnable)});
}

std::shared_ptr<ZKPredicate> proFamilyCondition() {
    return ZKComparisonPredicate::like(Key::family, "lumorapro", kCase);
}

std::shared_ptr<ZKPredicate> proAddressCondition() {
    return ZKCompoundPredicate::orPredicateWithSubpredicates(
        {ZKComparisonPredicate::like(Key::ipAddress, "192.168.168.1", kCase),
         ZKComparisonPredicate::isYes(Key::isClientModeEnable)});
}

}  // namespace

std::shared_ptr<ZKGenericDeviceScanner> ZKGenericDeviceScanner::create(
    double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
    return std::shared_ptr<ZKGenericDeviceScanner>(new ZKGenericDeviceScanner(scanDuration, std::move(delegate)));
}

ZKGenericDeviceScanner::ZKGenericDeviceScanner(double scanDuration,
                                               std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)
    : ZKPrototypeDeviceScanner(scanDuration, std::move(delegate)) {
    std::lock_guard guard(genericScannerDefaultsLock);
    m_projectorPort = genericScannerDefaultPort;
    m_probeTargets = genericScannerDefaultTargets;
}

void ZKGenericDeviceScanner::setDefaultProjectorPort(uint16_t port) {
    std::lock_guard guard(genericScannerDefaultsLock);
    genericScannerDefaultPort = port;
}

void ZKGenericDeviceScanner::setDefaultProbeTargets(std::optional<std::vector<std::string>> targets) {
    std::lock_guard guard(genericScannerDefaultsLock);
    genericScannerDefaultTargets = std::move(targets);
}

void ZKGenericDeviceScanner::resetForTesting() {
    std::lock_guard guard(genericScannerDefaultsLock);
    genericScannerDefaultPort = ZKProjectorSeeker::kDefaultPort;
    genericScannerDefaultTargets.reset();
}

ZKGenericDeviceScanner::~ZKGenericDeviceScanner() {
    // The shared remote seeker outlives this scanner; its reports then find no delegate.
    if (m_remoteSeeker && isScanning()) {
        m_remoteSeeker->stopScan();
    }
    if (m_projectorSeeker) {
        m_projectorSeeker->stopScan();
        m_projectorSeeker->close();
    }
}

void ZKGenericDeviceScanner::setProjectorPort(uint16_t port) {
    std::lock_guard guard(m_scanLock);
    m_projectorPort = port;
}

void ZKGenericDeviceScanner::setProbeTargets(std::optional<std::vector<std::string>> targets) {
    std::lock_guard guard(m_scanLock);
    m_probeTargets = std::move(targets);
}

std::shared_ptr<ZKRemoteHostSeeker> ZKGenericDeviceScanner::remoteSeeker() const {
    std::lock_guard guard(m_scanLock);
    return m_remoteSeeker;
}

std::shared_ptr<ZKProjectorSeeker> ZKGenericDeviceScanner::projectorSeeker() const {
    std::lock_guard guard(m_scanLock);
    return m_projectorSeeker;
}

std::map<std::string, std::shared_ptr<ZKGenericDevice>> ZKGenericDeviceScanner::genericDevices() const {
    std::lock_guard guard(m_mergeLock);
    return m_genericDevices;
}

std::map<std::string, std::shared_ptr<ZKProjectorDevice>> ZKGenericDeviceScanner::projectorDeices() const {
    std::lock_guard guard(m_mergeLock);
    return m_projectorDeices;
}

void ZKGenericDeviceScanner::startScan() {
    std::lock_guard guard(m_scanLock);
    if (isScanning()) {
        return;
    }
    if (!m_remoteSeeker) {
        m_remoteSeeker = ZKRemoteHostSeeker::defaultSeeker();
        m_remoteSeeker->setDelegate(weak_from_this());
        if (m_probeTargets) {
            m_remoteSeeker->setProbeTargets(m_probeTargets);
        }
    }
    m_remoteSeeker->startScan();
    if (!m_projectorSeeker) {
        m_projectorSeeker = ZKProjectorSeeker::create(duration(), weak_from_this(), m_projectorPort);
        m_projectorSeeker->setProbeTargets(m_probeTargets);
    }
    m_projectorSeeker->startScan();
    setScanning(true);
}

void ZKGenericDeviceScanner::stopScan() {
    std::lock_guard guard(m_scanLock);
    if (!isScanning()) {
        return;
    }
    m_remoteSeeker->stopScan();
    m_projectorSeeker->stopScan();
    setScanning(false);
    std::lock_guard merge(m_mergeLock);
    m_projectorDeices.clear();
    m_genericDevices.clear();
}

void ZKGenericDeviceScanner::scannerDiscoveriedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                                      const std::shared_ptr<ZKPrototypeDevice>& device) {
    auto projector = std::dynamic_pointer_cast<ZKProjectorDevice>(device);
    auto remoteHost = std::dynamic_pointer_cast<ZKRemoteHost>(device);
    const auto address = device ? device->ipAddress() : std::nullopt;
    if ((!projector && !remoteHost) || !address) {
        return;
    }
    std::lock_guard guard(m_mergeLock);
    auto filed = m_genericDevices.find(*address);
    auto merged = filed != m_genericDevices.end() ? filed->second : ZKGenericDevice::create();
    if (projector) {
        merged->setProjector(projector);
        m_projectorDeices[*address] = projector;
    } else {
        merged->setRemoteHost(remoteHost);
    }
    if (auto filter = predicate(); filter && (!remoteHost || !filter->evaluate(*remoteHost))) {
        return;
    }
    if (!merged->projector()) {
        if (auto waiting = m_projectorDeices.find(merged->ipAddress().value_or(*address));
            waiting != m_projectorDeices.end()) {
            merged->setProjector(std::move(waiting->second));
            m_projectorDeices.erase(waiting);
        }
    }
    m_genericDevices[*address] = merged;
    reportDiscovered(merged);
}

void ZKGenericDeviceScanner::scannerDisappearedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                                      const std::shared_ptr<ZKPrototypeDevice>& device) {
    const auto address = device ? device->ipAddress() : std::nullopt;
    if (!address) {
        return;
    }
    std::lock_guard guard(m_mergeLock);
    auto filed = m_genericDevices.find(*address);
    if (filed == m_genericDevices.end()) {
        return;
    }
    auto merged = filed->second;
    if (std::dynamic_pointer_cast<ZKProjectorDevice>(device)) {
        merged->setProjector(nullptr);
    } else if (std::dynamic_pointer_cast<ZKRemoteHost>(device)) {
        merged->setRemoteHost(nullptr);
    }
    if (!merged->projector() && !merged->remoteHost()) {
        m_genericDevices.erase(filed);
        reportDisappeared(merged);
    }
}

void ZKGenericDeviceScanner::scannerFailToScan(ZKPrototypeDeviceScanner& /*scanner*/, const plat::Error& error) {
    reportFailure(error);
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::lumoraPredicate() {
    return lumoraPredicate("lumora");
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::lumoraPredicate(const std::string& vendor) {
    return ZKCompoundPredicate::andPredicateWithSubpredicates(
        {familyCondition(), vendorPredicate(vendor), addressCondition()});
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::lumoraProPredicate() {
    return ZKCompoundPredicate::andPredicateWithSubpredicates({proFamilyCondition(), proAddressCondition()});
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::lumoraProPredicate(const std::string& vendor) {
    return ZKCompoundPredicate::andPredicateWithSubpredicates({vendorPredicate(vendor), lumoraProPredicate()});
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::lumoraDebugPredicate() {
    return ZKCompoundPredicate::andPredicateWithSubpredicates(
        {ZKComparisonPredicate::like(Key::vendor, "lumora", kCase), familyCondition()});
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::vendorPredicate(const std::string& vendor) {
    ZK_ASSERT(!vendor.empty(), "vendor should not be nil");
    return ZKComparisonPredicate::like(Key::vendor, vendor, kCase);
}
