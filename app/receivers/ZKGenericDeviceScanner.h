#pragma once
// Finds dongles and projectors of the app's family. It drives the process's remote-host seeker
// (control channels) and its own projector seeker (picture channels), merges the two halves found
// at one address into one ZKGenericDevice and reports only merged records. With a predicate set,
// only remote hosts the predicate accepts are reported, and a projector only together with an
// accepted remote host at its address; without one, every half is reported. Stopping forgets
// every merged record without reporting any as gone.
//
// The seekers, their settings and both tables belong to the scanner's serial queue. Start and stop
// wait for their block (the seekers report later, on their own queues); settings are posted. A
// merge files its record on the queue and reports it after, on the seeker's thread, so the delegate
// may call back into the scanner.

#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "app/receivers/ZKPrototypeDeviceScannerDelegate.h"
#include "platform/core/SerialOwner.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKGenericDevice;
class ZKPredicate;
class ZKProjectorDevice;
class ZKProjectorSeeker;
class ZKRemoteHostSeeker;

class ZKGenericDeviceScanner : public ZKPrototypeDeviceScanner,
                               public ZKPrototypeDeviceScannerDelegate,
                               public std::enable_shared_from_this<ZKGenericDeviceScanner> {
public:
    static constexpr const char* kClassName = "ZKGenericDeviceScanner";

    static std::shared_ptr<ZKGenericDeviceScanner> create(double scanDuration,
                                                          std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    ~ZKGenericDeviceScanner() override;

    void startScan() override;
    void stopScan() override;

    // The projector port and where both seekers probe (every interface's broadcast address
    // unless set). Used when the seekers are taken on the first start.
    void setProjectorPort(uint16_t port);
    void setProbeTargets(std::optional<std::vector<std::string>> targets);
    // What scanners made from now on start with (tests: loopback targets and a fake's port);
    // resetForTesting() restores the projector's port and every interface.
    static void setDefaultProjectorPort(uint16_t port);
    static void setDefaultProbeTargets(std::optional<std::vector<std::string>> targets);
    static void resetForTesting();

    std::shared_ptr<ZKRemoteHostSeeker> remoteSeeker() const;
    std::shared_ptr<ZKProjectorSeeker> projectorSeeker() const;
    // Copies of the two tables: merged records, and projectors waiting for or merged with a host.
    std::map<std::string, std::shared_ptr<ZKGenericDevice>> genericDevices() const;
    std::map<std::string, std::shared_ptr<ZKProjectorDevice>> projectorDeices() const;

    void scannerDiscoveriedDevice(ZKPrototypeDeviceScanner& scanner,
                                  const std::shared_ptr<ZKPrototypeDevice>& device) override;
    void scannerDisappearedDevice(ZKPrototypeDeviceScanner& scanner,
                                  const std::shared_ptr<ZKPrototypeDevice>& device) override;
    void scannerFailToScan(ZKPrototypeDeviceScanner& scanner, const plat::Error& error) override;

    // The family filters, evaluated on a remote-host record.
    static std::shared_ptr<ZKPredicate> lumoraPredicate();
    static std::shared_ptr<ZKPredicate> lumoraPredicate(const std::string& vendor);
    static std::shared_ptr<ZKPredicate> lumoraProPredicate();
    static std::shared_ptr<ZKPredicate> lumoraProPredicate(const std::string& vendor);
    static std::shared_ptr<ZKPredicate> lumoraDebugPredicate();
    // The vendor text is the pattern. Throws plat::ProgrammingError for an empty text.
    static std::shared_ptr<ZKPredicate> vendorPredicate(const std::string& vendor);

private:
    ZKGenericDeviceScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    // On the queue: takes the seekers on the first start and starts them.
    void startSeekers();

    const plat::SerialOwner m_owner{"lumora.generic.scanner"};  // owns every field below
    std::shared_ptr<ZKRemoteHostSeeker> m_remoteSeeker;
    std::shared_ptr<ZKProjectorSeeker> m_projectorSeeker;
    uint16_t m_projectorPort = 0;
    std::optional<std::vector<std::string>> m_probeTargets;
    std::map<std::string, std::shared_ptr<ZKGenericDevice>> m_genericDevices;     // by address
    std::map<std::string, std::shared_ptr<ZKProjectorDevice>> m_projectorDeices;  // by address
};
