#pragma once
// The process-wide registry of receivers. Screens register, per record class, a scanner class, an
// optional predicate and a transmitter class; the registry makes each scanner and each transmitter
// from its class when first needed (one transmitter per transmitter class, shared by the record
// classes registered with it), files the receivers found by address, tells its delegate and posts
// kZKDeviceControllerDevicesChangedNotification when one comes or goes, and shows a scanner's
// failure in an alert.
//
// startScan runs the current run loop for one second, so scanners that report from this thread's
// run loop have reported when it returns; a scan already running makes it return at once. Every
// field belongs to the registry's serial queue (plat::SerialOwner): calls that change a field post
// to it and return, calls that read one wait for it; scanners and transmitters are made and let go,
// and the delegate and observers are told, outside it.

#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "app/receivers/ZKPrototypeDeviceScannerDelegate.h"
#include "platform/core/SerialOwner.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZKDataTransmitter;
class ZKDeviceControllerDelegate;
class ZKPredicate;
class ZKPrototypeDevice;

inline const std::string kZKDeviceControllerDevicesChangedNotification =
    "kZKDeviceControllerDevicesChangedNotification";
inline const std::string kZKDeviceControllerDevicesChangedType = "kZKDeviceControllerDevicesChangedType";
inline const std::string kZKDeviceControllerDevicesChangedTypeDisvoceried =
    "kZKDeviceControllerDevicesChangedTypeDisvoceried";
inline const std::string kZKDeviceControllerDevicesChangedTypeDisappeared =
    "kZKDeviceControllerDevicesChangedTypeDisappeared";
inline const std::string kZKDeviceControllerDevicesChangedDevice = "kZKDeviceControllerDevicesChangedDevice";

class ZKDeviceController : public ZKPrototypeDeviceScannerDelegate,
                           public std::enable_shared_from_this<ZKDeviceController> {
public:
    static constexpr double kScannerDuration = 0.5;
    static constexpr double kScanWait = 1.0;

    // A scanner class: its name and how to make one.
    struct ScannerClass {
        std::string name;
        std::function<std::shared_ptr<ZKPrototypeDeviceScanner>(
            double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate)>
            make;
    };
    // A transmitter class: its name and how to make one without arguments.
    struct TransmitterClass {
        std::string name;
        std::function<std::shared_ptr<ZKDataTransmitter>()> make;
    };

    static std::shared_ptr<ZKDeviceController> sharedDeviceController();
    // Unregisters everything of the shared registry (its transmitters stop) and lets it go; the
    // next call starts a new one. The program calls it on the way out, while the platform lives.
    static void releaseShared();
    // releaseShared, and a new run for the discovery notices.
    static void resetForTesting();

    // Scanner::create(duration, delegate), Transmitter::create() and the three kClassName
    // constants make the classes.
    template <typename Scanner, typename Transmitter, typename Record>
    void registerScanner(std::shared_ptr<ZKPredicate> scannerPredicate = nullptr) {
        registerScanner(ScannerClass{Scanner::kClassName,
                                     [](double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate) {
                                         return std::shared_ptr<ZKPrototypeDeviceScanner>(
                                             Scanner::create(scanDuration, std::move(delegate)));
                                     }},
                        std::move(scannerPredicate),
                        TransmitterClass{Transmitter::kClassName,
                                         [] { return std::shared_ptr<ZKDataTransmitter>(Transmitter::create()); }},
                        Record::kClassName);
    }
    void registerScanner(ScannerClass scanner, std::shared_ptr<ZKPredicate> scannerPredicate,
                         TransmitterClass transmitterClass, const std::string& forDeviceClass);
    void unregisterScannerDeviceClass(const std::string& deviceClass);
    void unregisterAllScannerForAllDevices();

    // Made on first request with the duration 0.5 s, the registry as delegate and the predicate
    // registered for the class; null for a class never registered.
    std::shared_ptr<ZKPrototypeDeviceScanner> scannerForClass(const std::string& scannerClass);

    void startScan();
    void stopScan();
    std::vector<std::shared_ptr<ZKPrototypeDevice>> disvoceredDevices() const;

    // The transmitter of a record class; made on first request. Null for no class or a class
    // without a registration.
    std::shared_ptr<ZKDataTransmitter> dataTransmitterForClass(const std::string& deviceClass);
    // Both go by the selected receiver.
    std::shared_ptr<ZKDataTransmitter> dataTransmitterForDevice(const std::shared_ptr<ZKPrototypeDevice>& device);
    std::shared_ptr<ZKDataTransmitter> dataTransmitterForCurrentDevice();

    std::shared_ptr<ZKPrototypeDevice> selectedDevice() const;
    void setSelectedDevice(std::shared_ptr<ZKPrototypeDevice> device);
    std::shared_ptr<ZKDeviceControllerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<ZKDeviceControllerDelegate> delegate);
    void chooseDevice(const void* sender = nullptr);

    void scannerDiscoveriedDevice(ZKPrototypeDeviceScanner& scanner,
                                  const std::shared_ptr<ZKPrototypeDevice>& device) override;
    void scannerDisappearedDevice(ZKPrototypeDeviceScanner& scanner,
                                  const std::shared_ptr<ZKPrototypeDevice>& device) override;
    void scannerFailToScan(ZKPrototypeDeviceScanner& scanner, const plat::Error& error) override;
    void scannerLostMulticastDNS(ZKPrototypeDeviceScanner& scanner) override;
    void scannerRegainedMulticastDNS(ZKPrototypeDeviceScanner& scanner) override;

private:
    ZKDeviceController() = default;
    // Posts a change of the fields to the queue; it does nothing once the registry is gone.
    void update(std::function<void(ZKDeviceController&)> change);
    void postChange(const std::string& type, const std::shared_ptr<ZKPrototypeDevice>& device);

    const plat::SerialOwner m_owner{"lumora.registry"};  // owns every field below
    bool m_scanning = false;
    std::map<std::string, std::shared_ptr<ZKPrototypeDeviceScanner>> m_scanners;
    std::map<std::string, std::shared_ptr<ZKDataTransmitter>> m_transmitters;
    std::map<std::string, std::string> m_scannerClassMappingDict;
    std::map<std::string, std::shared_ptr<ZKPredicate>> m_scannerPredicateClassMappingDict;
    std::map<std::string, std::string> m_transmitterClassMappingDict;
    std::map<std::string, ScannerClass> m_scannerClasses;
    std::map<std::string, TransmitterClass> m_transmitterClasses;
    std::map<std::string, std::shared_ptr<ZKPrototypeDevice>> m_discoveredDevices;  // by address
    std::shared_ptr<ZKPrototypeDevice> m_selectedDevice;
    std::weak_ptr<ZKDeviceControllerDelegate> m_delegate;
};
