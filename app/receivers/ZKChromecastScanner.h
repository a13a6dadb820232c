#pragma once
// Turns the Cast library's device scanner into a scanner of the registry: a Chromecast that comes
// online is reported as a new ZKChromecastDevice, one that goes offline as a new record with the
// same address. Each start makes a fresh Cast scanner; a stop ends it later on the main queue, and
// a start made before that cancels the pending stop. The scan duration and predicate are unused.
//
// The Cast scanner and the pending stop belong to the scanner's serial queue. A start waits for
// its block, so the scan runs once it returns; a stop is posted. The Cast scanner tells its
// listeners later, on the main queue, so starting it from the queue calls nothing back.

#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "platform/core/SerialOwner.h"
#include "platform/services/cast/DeviceScanner.h"

#include <cstdint>
#include <memory>

class ZKChromecastScanner : public ZKPrototypeDeviceScanner,
                            public plat::cast::DeviceScannerListener,
                            public std::enable_shared_from_this<ZKChromecastScanner> {
public:
    static constexpr const char* kClassName = "ZKChromecastScanner";

    static std::shared_ptr<ZKChromecastScanner> create(double scanDuration,
                                                       std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    ~ZKChromecastScanner() override;

    void startScan() override;
    void stopScan() override;
    // The Cast scanner while a scan runs.
    std::shared_ptr<plat::cast::DeviceScanner> scanner() const;

    void deviceDidComeOnline(const plat::cast::Device& device) override;
    void deviceDidGoOffline(const plat::cast::Device& device) override;
    void multicastDNSDidGoAway() override;
    void multicastDNSDidComeBack() override;

private:
    ZKChromecastScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    void finishStop(uint64_t generation);

    const plat::SerialOwner m_owner{"lumora.chromecast.scanner"};  // owns the fields below
    std::shared_ptr<plat::cast::DeviceScanner> m_scanner;
    uint64_t m_stopGeneration = 0;  // a stop runs only when no start or stop came after it
    bool m_stopPending = false;
};
