#pragma once
// What a scanner reports. Every member is optional and does nothing by default; reports arrive on
// the scanner's own thread.

#include "platform/foundation/Error.h"

#include <memory>

class ZKPrototypeDevice;
class ZKPrototypeDeviceScanner;

class ZKPrototypeDeviceScannerDelegate {
public:
    virtual ~ZKPrototypeDeviceScannerDelegate() = default;

    // A receiver was found or updated.
    virtual void scannerDiscoveriedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                          const std::shared_ptr<ZKPrototypeDevice>& /*device*/) {}
    // A receiver is gone; the record may be a new object carrying only the address.
    virtual void scannerDisappearedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                          const std::shared_ptr<ZKPrototypeDevice>& /*device*/) {}
    // The scanner cannot search.
    virtual void scannerFailToScan(ZKPrototypeDeviceScanner& /*scanner*/, const plat::Error& /*error*/) {}
    // Multicast DNS went away during the scan (its receivers are reported gone first), or is back
    // (its receivers are reported again as found).
    virtual void scannerLostMulticastDNS(ZKPrototypeDeviceScanner& /*scanner*/) {}
    virtual void scannerRegainedMulticastDNS(ZKPrototypeDeviceScanner& /*scanner*/) {}
};
