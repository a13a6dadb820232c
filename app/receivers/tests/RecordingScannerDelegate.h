/*
 * Stores scanner reports so that a test can check them later. The scanner's calls append to lists
 * under one mutex, and the getters copy a list out under the same mutex, so a test may read while
 * another thread reports. The derived class first asks a callback for a count, then passes the
 * report on to the base class.
 */
#pragma once
// A scanner delegate that records every report, from any thread.

#include "app/receivers/ZKPrototypeDeviceScannerDelegate.h"

#include <atomic>
#include <functional>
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
        // The returned copy is made before the guard lets go, so the caller's list does not change
        // with later reports.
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
    // Mutable because the const getters lock it too.
    mutable std::mutex m_lock;
    Devices m_reports;
    Devices m_disappeared;
    std::vector<plat::Error> m_failures;
};

// Records every report and, from within each, how many records the scanner says it has filed: the
// delegate reads the scanner back as it is told.
class FiledCountingDelegate : public RecordingScannerDelegate {
public:
    using Count = std::function<size_t(ZKPrototypeDeviceScanner&)>;
    // The callback must not be empty, or the first report throws std::bad_function_call.
    explicit FiledCountingDelegate(Count count) : m_count(std::move(count)) {}

    void scannerDiscoveriedDevice(ZKPrototypeDeviceScanner& scanner,
                                  const std::shared_ptr<ZKPrototypeDevice>& d) override {
        // The count comes before the base class takes its lock, so the callback may itself use the
        // getters, and a test that sees the report also finds the count set.
        filed = m_count(scanner);
        RecordingScannerDelegate::scannerDiscoveriedDevice(scanner, d);
    }
    void scannerDisappearedDevice(ZKPrototypeDeviceScanner& scanner,
                                  const std::shared_ptr<ZKPrototypeDevice>& d) override {
        filed = m_count(scanner);
        RecordingScannerDelegate::scannerDisappearedDevice(scanner, d);
    }

    // Starts at 99 so that a count of 0 can be told from no report yet.
    std::atomic<size_t> filed{99};

private:
    Count m_count;
};

}  // namespace support
