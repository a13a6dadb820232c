#pragma once
// Finds Cast devices by multicast DNS ("_googlecast._tcp", TXT "id" and "fn"). Each service found
// is resolved; once it has an IPv4 address the device comes online for every listener. A service
// that goes away takes its device offline. Listeners are held weakly and told on the main queue.
// When the Avahi daemon goes away, the devices go offline and the listeners are told multicast DNS
// went away; once a daemon runs again they are told it is back, and devices come online as found.

#include "platform/net/ServiceBrowser.h"
#include "platform/net/ServiceResolver.h"
#include "platform/services/cast/Device.h"

#include <map>
#include <memory>
#include <vector>

namespace plat::cast {

inline const std::string kCastServiceType = "_googlecast._tcp.";

class DeviceScannerListener {
public:
    virtual ~DeviceScannerListener() = default;
    virtual void deviceDidComeOnline(const Device& /*device*/) {}
    virtual void deviceDidGoOffline(const Device& /*device*/) {}
    virtual void multicastDNSDidGoAway() {}
    virtual void multicastDNSDidComeBack() {}
};

class DeviceScanner : public net::ServiceBrowserDelegate,
                      public net::ServiceResolverDelegate,
                      public std::enable_shared_from_this<DeviceScanner> {
public:
    static constexpr double kResolveTimeout = 5.0;

    static std::shared_ptr<DeviceScanner> create();

    void addListener(std::weak_ptr<DeviceScannerListener> listener);
    void removeListener(const std::shared_ptr<DeviceScannerListener>& listener);
    void startScan();
    void stopScan();
    bool isScanning() const { return static_cast<bool>(m_browser); }
    // The devices online, in the order they came.
    std::vector<Device> devices() const;

    // A resolved service as a device; nothing without an IPv4 address.
    static std::optional<Device> deviceFromService(const net::NetService& service);

    void serviceBrowserDidFindService(net::ServiceBrowser& browser, const std::shared_ptr<net::NetService>& service,
                                      bool moreComing) override;
    void serviceBrowserDidRemoveService(net::ServiceBrowser& browser, const std::shared_ptr<net::NetService>& service,
                                        bool moreComing) override;
    void serviceBrowserDidLoseDaemon(net::ServiceBrowser& browser, const Value& errorDict) override;
    void serviceBrowserDidRegainDaemon(net::ServiceBrowser& browser) override;
    void serviceDidResolveAddress(net::ServiceResolver& resolver,
                                  const std::shared_ptr<net::NetService>& service) override;
    void serviceDidNotResolve(net::ServiceResolver& resolver, const Value& errorDict) override;

private:
    DeviceScanner() = default;
    template <class Call>
    void tellListeners(Call call);

    std::shared_ptr<net::ServiceBrowser> m_browser;
    std::vector<std::weak_ptr<DeviceScannerListener>> m_listeners;
    std::map<std::string, std::shared_ptr<net::ServiceResolver>> m_resolvers;  // by service name
    std::vector<Device> m_devices;
};

}  // namespace plat::cast
