#pragma once
// Starting and stopping a search. A scanner that finds nothing answers both by doing nothing.

class ZKPrototypeDeviceScannerProtocol {
public:
    virtual ~ZKPrototypeDeviceScannerProtocol() = default;
    virtual void startScan() = 0;
    virtual void stopScan() = 0;
};
