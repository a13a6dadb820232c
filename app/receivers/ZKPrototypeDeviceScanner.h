#pragma once
// The base of every scanner: a scan duration (the concrete scanner's probe or report interval), a
// weakly held delegate that receives the reports, and an optional predicate the registry hands
// over after making the scanner. A delegate that has gone away receives nothing.
//
// The delegate and the predicate are one guarded value: reports read it from the seekers'
// threads, and the process-wide remote seeker, a scanner too, cannot wait for a queue as it goes.

#include "app/receivers/ZKPrototypeDeviceScannerDelegate.h"
#include "app/receivers/ZKPrototypeDeviceScannerProtocol.h"
#include "platform/core/Guarded.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class ZKPredicate;

class ZKPrototypeDeviceScanner : public ZKPrototypeDeviceScannerProtocol {
public:
    ZKPrototypeDeviceScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);

    double duration() const { return m_duration; }
    bool isScanning() const { return m_isScanning; }
    virtual std::optional<std::string> identifier() const { return std::nullopt; }

    std::shared_ptr<ZKPrototypeDeviceScannerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    std::shared_ptr<ZKPredicate> predicate() const;
    void setPredicate(std::shared_ptr<ZKPredicate> predicate);

protected:
    void setScanning(bool scanning) { m_isScanning = scanning; }
    // Hand a report to the delegate, when there still is one.
    void reportDiscovered(const std::shared_ptr<ZKPrototypeDevice>& device);
    void reportDisappeared(const std::shared_ptr<ZKPrototypeDevice>& device);
    void reportFailure(const plat::Error& error);
    void reportMulticastDNS(bool running);

private:
    const double m_duration;
    std::atomic<bool> m_isScanning{false};
    struct Settings {
        std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate;
        std::shared_ptr<ZKPredicate> predicate;
    };
    plat::Guarded<Settings> m_settings;
};
