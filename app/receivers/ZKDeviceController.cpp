/*
 * Ties record classes to scanners and transmitters and keeps the list of receivers found.
 * Registration files names and makers; startScan or a transmitter request turns them into objects,
 * and scanners then report back through the delegate methods further down. Lookups take two steps,
 * from record class to scanner or transmitter class name, and from that name to the object.
 * Methods gather what they need in one block on the queue, then do the calls that may re-enter the
 * registry after it.
 */
#include "app/receivers/ZKDeviceController.h"

#include "app/receivers/DiscoveryNotices.h"
#include "app/receivers/ZKDeviceControllerDelegate.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/receivers/Zorkon.h"
#include "platform/core/Guarded.h"
#include "platform/core/HeldPost.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace {

plat::Guarded<std::shared_ptr<ZKDeviceController>> sharedController;

}  // namespace

std::shared_ptr<ZKDeviceController> ZKDeviceController::sharedDeviceController() {
    return sharedController.with([](std::shared_ptr<ZKDeviceController>& shared) {
        // Made on first use, and again on the first use after releaseShared emptied the slot.
        if (!shared) {
            shared.reset(new ZKDeviceController());
        }
        return shared;
    });
}

void ZKDeviceController::resetForTesting() {
    releaseShared();
    DiscoveryNotices::resetForTesting();
}

void ZKDeviceController::releaseShared() {
    // The slot is emptied first, so a call to sharedDeviceController during the unregistering gets
    // a new registry, not this one. The local reference keeps the old one alive until its scanners
    // are stopped and its maps cleared.
    if (auto previous = sharedController.exchange(nullptr)) {
        previous->unregisterAllScannerForAllDevices();
    }
}

void ZKDeviceController::registerScanner(ScannerClass scanner, std::shared_ptr<ZKPredicate> scannerPredicate,
                                         TransmitterClass transmitterClass, const std::string& forDeviceClass) {
    // All maps change in one block, so a reader on the queue sees a registration whole or not at
    // all. Registering a record class again replaces its scanner and transmitter names.
    update([scanner = std::move(scanner), scannerPredicate = std::move(scannerPredicate),
            transmitterClass = std::move(transmitterClass), forDeviceClass](ZKDeviceController& self) {
        self.m_scannerClassMappingDict[forDeviceClass] = scanner.name;
        self.m_transmitterClassMappingDict[forDeviceClass] = transmitterClass.name;
        // Predicates are filed by scanner class, not record class; passing null leaves one
        // registered earlier for the same scanner class in place.
        if (scannerPredicate) {
            self.m_scannerPredicateClassMappingDict[scanner.name] = scannerPredicate;
        }
        self.m_scannerClasses[scanner.name] = scanner;
        self.m_transmitterClasses[transmitterClass.name] = transmitterClass;
    });
}

void ZKDeviceController::unregisterScannerDeviceClass(const std::string& deviceClass) {
    // Let go after the block: a scanner or transmitter may call the registry as it goes.
    std::shared_ptr<ZKPrototypeDeviceScanner> scanner;
    std::shared_ptr<ZKDataTransmitter> transmitter;
    m_owner.run([&] {
        // Goes by kind, so receivers of classes derived from this one leave the list too.
        std::erase_if(m_discoveredDevices, [&](const auto& entry) { return entry.second->isKindOfClass(deviceClass); });
        if (auto found = m_scannerClassMappingDict.find(deviceClass); found != m_scannerClassMappingDict.end()) {
            if (auto filed = m_scanners.find(found->second); filed != m_scanners.end()) {
                scanner = std::move(filed->second);
                m_scanners.erase(filed);
            }
            // The predicate goes before the mapping, because found->second supplies its key and is
            // gone once the mapping is erased.
            m_scannerPredicateClassMappingDict.erase(found->second);
            m_scannerClassMappingDict.erase(found);
        }
        if (auto found = m_transmitterClassMappingDict.find(deviceClass);
            found != m_transmitterClassMappingDict.end()) {
            if (auto filed = m_transmitters.find(found->second); filed != m_transmitters.end()) {
                transmitter = std::move(filed->second);
                m_transmitters.erase(filed);
            }
            m_transmitterClassMappingDict.erase(found);
        }
    });
}

void ZKDeviceController::unregisterAllScannerForAllDevices() {
    // Has to come before the swap below: stopScan takes its list from m_scanners and would find
    // nothing to stop in an empty map.
    stopScan();
    // These outlive the block, so the objects are let go with the queue free and the maps already
    // empty.
    decltype(m_scanners) scanners;
    decltype(m_transmitters) transmitters;
    m_owner.run([&] {
        m_discoveredDevices.clear();
        scanners.swap(m_scanners);
        m_scannerClassMappingDict.clear();
        transmitters.swap(m_transmitters);
        m_transmitterClassMappingDict.clear();
        m_scannerPredicateClassMappingDict.clear();
        m_scannerClasses.clear();
        m_transmitterClasses.clear();
    });
}

std::shared_ptr<ZKPrototypeDeviceScanner> ZKDeviceController::scannerForClass(const std::string& scannerClass) {
    // The scanner filed for the class, else how to make one and its predicate.
    std::shared_ptr<ZKPrototypeDeviceScanner> filed;
    ScannerClass maker;
    std::shared_ptr<ZKPredicate> predicate;
    m_owner.run([&] {
        if (auto found = m_scanners.find(scannerClass); found != m_scanners.end()) {
            filed = found->second;
            return;
        }
        if (auto found = m_scannerClasses.find(scannerClass); found != m_scannerClasses.end()) {
            maker = found->second;
        }
        if (auto found = m_scannerPredicateClassMappingDict.find(scannerClass);
            found != m_scannerPredicateClassMappingDict.end()) {
            predicate = found->second;
        }
    });
    // An unknown class has neither an object nor a maker, so this returns null for it.
    if (filed || !maker.make) {
        return filed;
    }
    // Made off the queue, since a maker is foreign code that may call the registry. The scanner
    // gets a weak reference to its delegate, so the registry and its scanners don't keep each
    // other alive.
    auto scanner = maker.make(kScannerDuration, weak_from_this());
    if (!scanner) {
        return nullptr;
    }
    scanner->setPredicate(std::move(predicate));
    // One scanner per class: one another caller filed meanwhile wins.
    return m_owner.run([&] { return m_scanners.try_emplace(scannerClass, scanner).first->second; });
}

void ZKDeviceController::startScan() {
    std::vector<std::string> scannerClasses;
    // Testing and setting the flag in one step on the queue lets just one of several simultaneous
    // callers go on. The flag stays set after this method returns, until stopScan clears it.
    const bool started = m_owner.run([&] {
        if (std::exchange(m_scanning, true)) {
            return false;
        }
        // Cleared before any scanner starts, so a receiver reported during a scanner's own
        // startScan is not wiped. The selected receiver is a separate field and stays.
        m_discoveredDevices.clear();
        for (const auto& [deviceClass, scannerClass] : m_scannerClassMappingDict) {
            scannerClasses.push_back(scannerClass);
        }
        return true;
    });
    if (!started) {
        return;
    }
    // Runs off the queue because scannerForClass waits for the queue itself, and a scanner may
    // report from within startScan.
    for (const auto& scannerClass : scannerClasses) {
        if (auto scanner = scannerForClass(scannerClass)) {
            scanner->startScan();
        }
    }
    // Scanners work with a duration of 0.5 s, so a wait of 1.0 s leaves time for a timer of that
    // interval to fire, for example at 0.5 s.
    plat::RunLoop::current().runFor(kScanWait);
    // The read waits its turn behind filings already posted, so receivers reported during the wait
    // count; the argument is true when none was found.
    DiscoveryNotices::shared().scanEnded(disvoceredDevices().empty());
}

void ZKDeviceController::stopScan() {
    std::vector<std::shared_ptr<ZKPrototypeDeviceScanner>> scanners;
    // Copies the list so that the scanners can be stopped off the queue, where they are free to
    // call back.
    m_owner.run([&] {
        for (const auto& [name, scanner] : m_scanners) {
            scanners.push_back(scanner);
        }
    });
    for (const auto& scanner : scanners) {
        scanner->stopScan();
    }
    // Posted last: until the scanners have been told to stop, a concurrent startScan still sees a
    // running scan and returns.
    update([](ZKDeviceController& self) { self.m_scanning = false; });
}

std::vector<std::shared_ptr<ZKPrototypeDevice>> ZKDeviceController::disvoceredDevices() const {
    return m_owner.run([this] {
        std::vector<std::shared_ptr<ZKPrototypeDevice>> devices;
        for (const auto& [address, device] : m_discoveredDevices) {
            devices.push_back(device);
        }
        return devices;
    });
}

std::shared_ptr<ZKDataTransmitter> ZKDeviceController::dataTransmitterForClass(const std::string& deviceClass) {
    // The transmitter filed for the class, else its class name and how to make one.
    std::shared_ptr<ZKDataTransmitter> filed;
    std::string transmitterClass;
    TransmitterClass maker;
    // Objects are filed by transmitter class. If record classes A and B both name transmitter T,
    // the request for A makes T and the one for B finds it in m_transmitters.
    m_owner.run([&] {
        auto registered = m_transmitterClassMappingDict.find(deviceClass);
        if (deviceClass.empty() || registered == m_transmitterClassMappingDict.end()) {
            return;
        }
        transmitterClass = registered->second;
        if (auto found = m_transmitters.find(transmitterClass); found != m_transmitters.end()) {
            filed = found->second;
        } else if (auto made = m_transmitterClasses.find(transmitterClass); made != m_transmitterClasses.end()) {
            maker = made->second;
        }
    });
    if (filed || !maker.make) {
        return filed;
    }
    // Two threads may both get here and make one each; the first filed is returned to both, and
    // the other is released when its caller returns.
    auto transmitter = maker.make();
    if (!transmitter) {
        return nullptr;
    }
    // One transmitter per class: one another caller filed meanwhile wins.
    return m_owner.run([&] { return m_transmitters.try_emplace(transmitterClass, transmitter).first->second; });
}

std::shared_ptr<ZKDataTransmitter> ZKDeviceController::dataTransmitterForDevice(
    const std::shared_ptr<ZKPrototypeDevice>& /*device*/) {
    // With nothing selected the class name is empty, which dataTransmitterForClass answers with
    // null.
    auto selected = selectedDevice();
    return dataTransmitterForClass(selected ? selected->className() : std::string());
}

std::shared_ptr<ZKDataTransmitter> ZKDeviceController::dataTransmitterForCurrentDevice() {
    return dataTransmitterForDevice(selectedDevice());
}

std::shared_ptr<ZKPrototypeDevice> ZKDeviceController::selectedDevice() const {
    return m_owner.run([this] { return m_selectedDevice; });
}

void ZKDeviceController::setSelectedDevice(std::shared_ptr<ZKPrototypeDevice> device) {
    // Takes effect later on the queue, yet a selectedDevice() call made afterwards from the same
    // thread waits behind it and sees the new value.
    update([device = std::move(device)](ZKDeviceController& self) { self.m_selectedDevice = device; });
}

std::shared_ptr<ZKDeviceControllerDelegate> ZKDeviceController::delegate() const {
    // Locking yields a strong reference, so the delegate can't vanish while the caller uses it;
    // null means none is set or it is gone.
    return m_owner.run([this] { return m_delegate.lock(); });
}

void ZKDeviceController::setDelegate(std::weak_ptr<ZKDeviceControllerDelegate> delegate) {
    update([delegate = std::move(delegate)](ZKDeviceController& self) { self.m_delegate = delegate; });
}

void ZKDeviceController::chooseDevice(const void* /*sender*/) {
    if (auto target = delegate()) {
        target->shouldDisplayModalDeviceController();
    }
}

void ZKDeviceController::scannerDiscoveriedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                                  const std::shared_ptr<ZKPrototypeDevice>& device) {
    if (!device) {
        return;
    }
    if (auto address = device->ipAddress()) {
        update([address = *address, device](ZKDeviceController& self) { self.m_discoveredDevices[address] = device; });
    }
    // Told after the filing was posted, so a delegate that asks for disvoceredDevices() here finds
    // the receiver in it.
    if (auto target = delegate()) {
        target->didDiscoverDeviceOnNetwork();
    }
    postChange(kZKDeviceControllerDevicesChangedTypeDisvoceried, device);
}

void ZKDeviceController::scannerDisappearedDevice(ZKPrototypeDeviceScanner& /*scanner*/,
                                                  const std::shared_ptr<ZKPrototypeDevice>& device) {
    std::shared_ptr<ZKPrototypeDevice> removed;
    // A null receiver or one without an address removes nothing, but the delegate is still told.
    const auto address = device ? device->ipAddress() : std::nullopt;
    if (address) {
        removed = m_owner.run([&] {
            std::shared_ptr<ZKPrototypeDevice> filed;
            for (auto entry = m_discoveredDevices.begin(); entry != m_discoveredDevices.end(); ++entry) {
                // Compares the address each filed record gives now, not the key it was filed
                // under. The scanner may pass a different object for the same receiver; the filed
                // one is removed and handed to the observers.
                if (entry->second->ipAddress() == address) {
                    filed = std::move(entry->second);
                    m_discoveredDevices.erase(entry);
                    break;
                }
            }
            return filed;
        });
    }
    if (auto target = delegate()) {
        target->didDetectDeviceDisappeared();
    }
    // Observers hear of a loss only when a filed receiver was removed, so a second report of the
    // same loss posts nothing.
    if (removed) {
        postChange(kZKDeviceControllerDevicesChangedTypeDisappeared, removed);
    }
}

void ZKDeviceController::scannerFailToScan(ZKPrototypeDeviceScanner& /*scanner*/, const plat::Error& error) {
    // The alert appears only if the discovery notices decline to hold the failure.
    if (!DiscoveryNotices::shared().holdScanFailure(error)) {
        Zorkon::showError(error);
    }
}

void ZKDeviceController::scannerLostMulticastDNS(ZKPrototypeDeviceScanner& /*scanner*/) {
    DiscoveryNotices::shared().multicastLost();
}

void ZKDeviceController::scannerRegainedMulticastDNS(ZKPrototypeDeviceScanner& /*scanner*/) {
    DiscoveryNotices::shared().multicastBack();
}

void ZKDeviceController::update(std::function<void(ZKDeviceController&)> change) {
    // Passes a weak reference, so a waiting change need not keep the registry alive.
    plat::postHeld(m_owner, weak_from_this(), std::move(change));
}

void ZKDeviceController::postChange(const std::string& type, const std::shared_ptr<ZKPrototypeDevice>& device) {
    // One notification serves both events; observers tell them apart by the type entry and find
    // the receiver under the device entry.
    plat::NotificationCenter::defaultCenter().post(
        kZKDeviceControllerDevicesChangedNotification, this,
        {{kZKDeviceControllerDevicesChangedType, type}, {kZKDeviceControllerDevicesChangedDevice, device}});
}
