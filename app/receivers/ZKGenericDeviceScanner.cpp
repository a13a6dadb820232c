/*
 * Runs two seekers side by side and pairs what they find by address. Each seeker reports to this
 * object as its delegate: the report is sorted by record type, filed on the serial queue, and
 * passed on to the scanner's own delegate once the queue has been left. A predicate is applied to
 * remote hosts alone, so with one set a projector waits in its table until an accepted host turns
 * up at its address. The static builders at the end make predicates over a host's family, vendor,
 * address and client mode.
 */
#include "app/receivers/ZKGenericDeviceScanner.h"

#include "app/receivers/ZKComparisonPredicate.h"
#include "app/receivers/ZKCompoundPredicate.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKProjectorSeeker.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "platform/core/Assert.h"
#include "platform/core/Guarded.h"
#include "platform/core/HeldPost.h"

namespace {

// What scanners start with; tests change it.
struct ScannerDefaults {
    uint16_t projectorPort = ZKProjectorSeeker::kDefaultPort;
    std::optional<std::vector<std::string>> probeTargets;
};
plat::Guarded<ScannerDefaults> scannerDefaults;

using Key = ZKComparisonPredicate::Key;
constexpr ZKLike::Options kCase{.caseInsensitive = true};
constexpr ZKLike::Options kCaseAndDiacritics{.caseInsensitive = true, .diacriticInsensitive = true};

// A host that names no family passes as well as one named lumora, whatever the case of its
// letters.
std::shared_ptr<ZKPredicate> familyCondition() {
    return ZKCompoundPredicate::orPredicateWithSubpredicates(
        {ZKComparisonPredicate::like(Key::family, "lumora", kCase), ZKComparisonPredicate::isNil(Key::family)});
}

// Client mode lets a host through at an address other than the two listed.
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
    // One copy under the lock, so the port and the targets come from the same moment; later
    // changes of the defaults do not reach this scanner.
    const auto defaults = scannerDefaults.get();
    m_projectorPort = defaults.projectorPort;
    m_probeTargets = defaults.probeTargets;
}

void ZKGenericDeviceScanner::setDefaultProjectorPort(uint16_t port) {
    scannerDefaults.with([port](ScannerDefaults& defaults) { defaults.projectorPort = port; });
}

void ZKGenericDeviceScanner::setDefaultProbeTargets(std::optional<std::vector<std::string>> targets) {
    scannerDefaults.with([&](ScannerDefaults& defaults) { defaults.probeTargets = std::move(targets); });
}

void ZKGenericDeviceScanner::resetForTesting() {
    scannerDefaults.set({});
}

ZKGenericDeviceScanner::~ZKGenericDeviceScanner() {
    // The shared remote seeker outlives this scanner; its reports then find no delegate.
    if (m_remoteSeeker && isScanning()) {
        // The seeker is shared by the process, so it is stopped here only while this scanner still
        // counts as scanning; after stopScan() it is left alone. The projector seeker below is the
        // scanner's own and is closed in either case.
        m_remoteSeeker->stopScan();
    }
    if (m_projectorSeeker) {
        m_projectorSeeker->stopScan();
        m_projectorSeeker->close();
    }
}

void ZKGenericDeviceScanner::setProjectorPort(uint16_t port) {
    plat::postHeld(m_owner, weak_from_this(), [port](ZKGenericDeviceScanner& self) { self.m_projectorPort = port; });
}

void ZKGenericDeviceScanner::setProbeTargets(std::optional<std::vector<std::string>> targets) {
    plat::postHeld(m_owner, weak_from_this(),
                   [targets = std::move(targets)](ZKGenericDeviceScanner& self) { self.m_probeTargets = targets; });
}

std::shared_ptr<ZKRemoteHostSeeker> ZKGenericDeviceScanner::remoteSeeker() const {
    return m_owner.run([this] { return m_remoteSeeker; });
}

std::shared_ptr<ZKProjectorSeeker> ZKGenericDeviceScanner::projectorSeeker() const {
    return m_owner.run([this] { return m_projectorSeeker; });
}

std::map<std::string, std::shared_ptr<ZKGenericDevice>> ZKGenericDeviceScanner::genericDevices() const {
    // The map is copied, but the records in it are the live ones, which later reports may still
    // change.
    return m_owner.run([this] { return m_genericDevices; });
}

std::map<std::string, std::shared_ptr<ZKProjectorDevice>> ZKGenericDeviceScanner::projectorDeices() const {
    return m_owner.run([this] { return m_projectorDeices; });
}

void ZKGenericDeviceScanner::startScan() {
    m_owner.run([this] { startSeekers(); });
}

void ZKGenericDeviceScanner::startSeekers() {
    if (isScanning()) {
        return;
    }
    if (!m_remoteSeeker) {
        // Taken once and kept across stops. weak_from_this() needs the scanner to be owned by a
        // shared_ptr already, which holds here but not yet in the constructor.
        m_remoteSeeker = ZKRemoteHostSeeker::defaultSeeker();
        m_remoteSeeker->setDelegate(weak_from_this());
        // The shared seeker is given targets only if some were set, so an unset value does not
        // replace what it already has; the scanner's own projector seeker below takes either.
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
    // The records are let go off the queue.
    auto forgotten = m_owner.run([this] {
        std::pair<std::map<std::string, std::shared_ptr<ZKGenericDevice>>,
                  std::map<std::string, std::shared_ptr<ZKProjectorDevice>>>
            tables;
        if (!isScanning()) {
            return tables;
        }
        // The scanning flag is raised only after both seekers have been taken, so neither pointer
        // is null here.
        m_remoteSeeker->stopScan();
        m_projectorSeeker->stopScan();
        setScanning(false);
        tables.first.swap(m_genericDevices);
        tables.second.swap(m_projectorDeices);
        return tables;
    });
}

void ZKGenericDeviceScanner::scannerDiscoveriedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                                      const std::shared_ptr<ZKPrototypeDevice>& device) {
    auto projector = std::dynamic_pointer_cast<ZKProjectorDevice>(device);
    auto remoteHost = std::dynamic_pointer_cast<ZKRemoteHost>(device);
    // Records are filed by address, so a report without one, or of neither half's type, is
    // dropped.
    const auto address = device ? device->ipAddress() : std::nullopt;
    if ((!projector && !remoteHost) || !address) {
        return;
    }
    const auto filter = predicate();
    const auto merged = m_owner.run([&]() -> std::shared_ptr<ZKGenericDevice> {
        auto filed = m_genericDevices.find(*address);
        // An address already filed keeps its record, so a delegate that holds it sees the new half
        // appear in the same object.
        auto record = filed != m_genericDevices.end() ? filed->second : ZKGenericDevice::create();
        if (projector) {
            record->setProjector(projector);
            m_projectorDeices[*address] = projector;
        } else {
            record->setRemoteHost(remoteHost);
        }
        // With a predicate, a projector's report ends here: the projector is in its table, and in
        // the merged record too if one was filed, while a record newly made for it is dropped.
        // Without a predicate it goes on and is reported even with no host.
        if (filter && (!remoteHost || !filter->evaluate(*remoteHost))) {
            return nullptr;
        }
        // With a predicate, a projector reported first waits in its table. When an accepted host
        // arrives at the same address, its new record takes the projector out of that table, and
        // the delegate is told once, of both halves together.
        if (!record->projector()) {
            if (auto waiting = m_projectorDeices.find(record->ipAddress().value_or(*address));
                waiting != m_projectorDeices.end()) {
                record->setProjector(std::move(waiting->second));
                m_projectorDeices.erase(waiting);
            }
        }
        m_genericDevices[*address] = record;
        return record;
    });
    if (merged) {
        reportDiscovered(merged);
    }
}

void ZKGenericDeviceScanner::scannerDisappearedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                                      const std::shared_ptr<ZKPrototypeDevice>& device) {
    const auto address = device ? device->ipAddress() : std::nullopt;
    if (!address) {
        return;
    }
    const auto gone = m_owner.run([&]() -> std::shared_ptr<ZKGenericDevice> {
        auto filed = m_genericDevices.find(*address);
        if (filed == m_genericDevices.end()) {
            return nullptr;
        }
        auto record = filed->second;
        // Only the half of the reported type is cleared. If a record has both, losing the
        // projector leaves the host, so nothing is reported until the host goes too.
        if (std::dynamic_pointer_cast<ZKProjectorDevice>(device)) {
            record->setProjector(nullptr);
        } else if (std::dynamic_pointer_cast<ZKRemoteHost>(device)) {
            record->setRemoteHost(nullptr);
        }
        if (record->projector() || record->remoteHost()) {
            return nullptr;
        }
        // Clearing the halves kept the record's address, so the delegate can still tell which
        // device has gone.
        m_genericDevices.erase(filed);
        return record;
    });
    if (gone) {
        reportDisappeared(gone);
    }
}

void ZKGenericDeviceScanner::scannerFailToScan(ZKPrototypeDeviceScanner& /*scanner*/, const plat::Error& error) {
    // A failure of either seeker is passed on as it is; this method changes neither table and does
    // not stop the other seeker.
    reportFailure(error);
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::lumoraPredicate() {
    return lumoraPredicate("lumora");
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::lumoraPredicate(const std::string& vendor) {
    // Every condition must hold. An empty vendor throws from vendorPredicate() before a predicate
    // is returned.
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
    // There is no address condition, so a host at any address passes if its vendor and family fit.
    return ZKCompoundPredicate::andPredicateWithSubpredicates(
        {ZKComparisonPredicate::like(Key::vendor, "lumora", kCase), familyCondition()});
}

std::shared_ptr<ZKPredicate> ZKGenericDeviceScanner::vendorPredicate(const std::string& vendor) {
    ZK_ASSERT(!vendor.empty(), "vendor should not be nil");
    return ZKComparisonPredicate::like(Key::vendor, vendor, kCase);
}
