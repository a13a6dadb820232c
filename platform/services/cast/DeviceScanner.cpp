/*
 * Turns multicast DNS results into a list of Cast devices. Each new service name gets a resolver,
 * kept in m_resolvers; when that reports an address, the service becomes a Device, joins m_devices
 * and is announced to the listeners. Removal undoes both steps. The service name ties resolver and
 * device together, and a set m_browser marks a scan in progress.
 */
#include "platform/services/cast/DeviceScanner.h"

#include "platform/services/cast/Logger.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace plat::cast {

namespace {

// A missing key and an empty value both come back as an empty string. The record holds raw bytes,
// hence the copy through iterators.
std::string textValue(const net::TXTRecord& record, const std::string& key) {
    auto found = record.find(key);
    return found == record.end() ? std::string() : std::string(found->second.begin(), found->second.end());
}

}  // namespace

// Plain new because the constructor is private and out of make_shared's reach. The object must be
// owned by a shared_ptr, or weak_from_this() would hand the browser and resolvers an empty
// delegate.
std::shared_ptr<DeviceScanner> DeviceScanner::create() {
    return std::shared_ptr<DeviceScanner>(new DeviceScanner);
}

void DeviceScanner::addListener(std::weak_ptr<DeviceScannerListener> listener) {
    m_listeners.push_back(std::move(listener));
}

// Listeners that have already died are dropped in the same pass.
void DeviceScanner::removeListener(const std::shared_ptr<DeviceScannerListener>& listener) {
    std::erase_if(m_listeners, [&](const auto& held) {
        auto live = held.lock();
        return !live || live == listener;
    });
}

// A second call during a scan changes nothing.
void DeviceScanner::startScan() {
    if (m_browser) {
        return;
    }
    m_browser = net::ServiceBrowser::create(weak_from_this());
    m_browser->searchForServices(kCastServiceType, "");
}

// Forgets the devices without telling the listeners, so a caller that mirrors the list must clear
// its own copy. The next scan starts with no resolvers and announces the devices afresh.
void DeviceScanner::stopScan() {
    if (!m_browser) {
        return;
    }
    m_browser->stop();
    m_browser.reset();
    for (auto& [name, resolver] : m_resolvers) {
        resolver->stop();
    }
    m_resolvers.clear();
    m_devices.clear();
}

std::vector<Device> DeviceScanner::devices() const {
    return m_devices;
}

// Takes the first IPv4 address and ignores the rest. The size is checked before the copy, so an
// entry of another length, such as an IPv6 address, is skipped. The bytes are copied into a
// sockaddr_in because the buffer need not be aligned for one.
std::optional<Device> DeviceScanner::deviceFromService(const net::NetService& service) {
    for (const auto& address : service.addresses()) {
        sockaddr_in in{};
        if (address.size() != sizeof in) {
            continue;
        }
        std::memcpy(&in, address.data(), sizeof in);
        if (in.sin_family != AF_INET) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        auto record = service.txtRecord();
        Device device;
        device.deviceID = textValue(record, "id");
        device.friendlyName = textValue(record, "fn");
        device.ipAddress = text;
        device.servicePort = uint16_t(service.port());
        device.serviceName = service.name();
        // Without an "fn" entry the service name serves as the name to show.
        if (device.friendlyName.empty()) {
            device.friendlyName = service.name();
        }
        return device;
    }
    return std::nullopt;
}

template <class Call>
void DeviceScanner::tellListeners(Call call) {
    // Iterates over a copy, so a listener may add or remove listeners from inside its call. One
    // added then hears only the next report. The lock keeps each listener alive while it is
    // called.
    auto listeners = m_listeners;
    for (const auto& held : listeners) {
        if (auto listener = held.lock()) {
            call(*listener);
        }
    }
}

void DeviceScanner::serviceBrowserDidFindService(net::ServiceBrowser&, const std::shared_ptr<net::NetService>& service,
                                                 bool) {
    // The resolver stays in the map after it has answered, so the same name found again starts no
    // second resolve until the service is removed or the scan stops.
    if (m_resolvers.count(service->name())) {
        return;
    }
    auto resolver = net::ServiceResolver::create(service, weak_from_this());
    m_resolvers[service->name()] = resolver;
    resolver->resolveWithTimeout(kResolveTimeout);
}

void DeviceScanner::serviceBrowserDidRemoveService(net::ServiceBrowser&,
                                                   const std::shared_ptr<net::NetService>& service, bool) {
    if (auto found = m_resolvers.find(service->name()); found != m_resolvers.end()) {
        found->second->stop();
        m_resolvers.erase(found);
    }
    auto device = std::find_if(m_devices.begin(), m_devices.end(),
                               [&](const Device& known) { return known.serviceName == service->name(); });
    if (device == m_devices.end()) {
        return;
    }
    // Copied out first, as erasing invalidates the iterator. The list is already up to date when
    // the listeners are told, so devices() no longer holds the one that went.
    Device gone = *device;
    m_devices.erase(device);
    Logger::log("serviceBrowserDidRemoveService", "Device went offline: " + gone.friendlyName);
    tellListeners([&](DeviceScannerListener& listener) { listener.deviceDidGoOffline(gone); });
}

void DeviceScanner::serviceBrowserDidLoseDaemon(net::ServiceBrowser&, const Value&) {
    Logger::log("serviceBrowserDidLoseDaemon", "Multicast DNS went away");
    tellListeners([](DeviceScannerListener& listener) { listener.multicastDNSDidGoAway(); });
}

void DeviceScanner::serviceBrowserDidRegainDaemon(net::ServiceBrowser&) {
    Logger::log("serviceBrowserDidRegainDaemon", "Multicast DNS is back");
    tellListeners([](DeviceScannerListener& listener) { listener.multicastDNSDidComeBack(); });
}

void DeviceScanner::serviceDidResolveAddress(net::ServiceResolver&, const std::shared_ptr<net::NetService>& service) {
    auto device = deviceFromService(*service);
    // An answer that arrives after stopScan() is dropped here; otherwise it would put a device
    // back into the cleared list.
    if (!device || !m_browser) {
        return;
    }
    auto known = std::find_if(m_devices.begin(), m_devices.end(),
                              [&](const Device& other) { return other.serviceName == device->serviceName; });
    // A service resolved again replaces its entry in place, for example with a new address. Its
    // position stays and the listeners hear nothing, since it never went offline.
    if (known != m_devices.end()) {
        *known = *device;
        return;
    }
    m_devices.push_back(*device);
    Logger::log("serviceDidResolveAddress", "Device came online: " + device->friendlyName);
    tellListeners([&](DeviceScannerListener& listener) { listener.deviceDidComeOnline(*device); });
}

void DeviceScanner::serviceDidNotResolve(net::ServiceResolver&, const Value&) {
    // The resolver stays until its service is removed: a device that could not be reached is not
    // asked again until it announces itself anew.
}

}  // namespace plat::cast
