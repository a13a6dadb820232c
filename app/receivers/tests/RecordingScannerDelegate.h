#pragma once
// A scanner delegate that records every report, from any thread.

#include "app/receivers/ZKPrototypeDeviceScannerDelegate.h"

#include <memory>
#include <mutex>
#include <vector>

namespace support {

class RecordingScannerDelegate : public ZKPrototypeDeviceScannerDelegate {
public:
    using Devices = std::vector<std::shared_ptr<ZKPrototypeDevice>>;

    void scannerDiscoveriedDevice(ZKPrototypeDeviceScanner&, const std::shared_ptr<ZKPrototypeDevice>& d) override {
        std::lock_guard guard(m_lock);
        m_reports.push_back(d);
    }
    void scannerDisappearedDevice(ZKPrototypeDeviceScanner&, const std::shared_ptr<ZKPrototypeDevice>& d) override {
        std::lock_guard guard(m_lock);
        m_disappeared.push_back(d);
    }
    void scannerFailToScan(ZKPrototypeDeviceScanner&, const plat::Error& error) override {
        std::lock_guard guard(m_lock);
        m_failures.push_back(error);
    }

    Devices reports() const {
        std::lock_guard guard(m_lock);
        return m_reports;
    }
    Devices disappeared() const {
        std::lock_guard guard(m_lock);
        return m_disappeared;
    }
    std::vector<plat::Error> failures() const {
        std::lock_guard guard(m_lock);
        return m_failures;
    }

private:
    mutable std::mutex m_lock;
    Devices m_reports;
    Devices m_disappeared;
    std::vector<plat::Error> m_failures;
};

}  // namespace support
