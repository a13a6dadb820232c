#pragma once
// Finds screen boxes: browses multicast DNS for "_lumoscreen._tcp." in the default domain,
// resolves each service found (5.0 s a try, tried again for as long as it times out), and reports
// a new ZKScreenDevice for each resolved service, filed by service name. A service the browser
// removes is reported gone with the record reported found; one removed before it resolved is
// dropped quietly. isScanning follows the browser's own start and stop events. Stopping keeps
// the records already reported and cancels resolutions under way. Multicast DNS going away and
// coming back during a scan is reported to the delegate, after the records it took.
//
// Browser and resolver calls arrive on the main queue. Both tables belong to the scanner's serial
// queue; resolvers are started and stopped, and reports made, after its blocks. The browser is
// made once, before the scanner is shared, and keeps its own order of start and stop.

#include "app/receivers/ZKPrototypeDeviceScanner.h"
#include "platform/core/SerialOwner.h"
#include "platform/net/ServiceBrowser.h"
#include "platform/net/ServiceResolver.h"

#include <map>
#include <memory>
#include <string>

class ZKScreenDevice;

class ZKScreenDeviceScanner : public ZKPrototypeDeviceScanner,
                              public plat::net::ServiceBrowserDelegate,
                              public plat::net::ServiceResolverDelegate,
                              public std::enable_shared_from_this<ZKScreenDeviceScanner> {
public:
    static constexpr const char* kClassName = "ZKScreenDeviceScanner";
    static inline const std::string kServiceType = "_lumoscreen._tcp.";
    static inline const std::string kServiceDomain = "";
    static constexpr double kResolveTimeout = 5.0;
    static constexpr long kResolveTimeoutError = -72007;  // tried again

    static std::shared_ptr<ZKScreenDeviceScanner> create(double scanDuration,
                                                         std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    ~ZKScreenDeviceScanner() override;

    void startScan() override;
    void stopScan() override;

    const std::shared_ptr<plat::net::ServiceBrowser>& bonjourBrowser() const { return m_bonjourBrowser; }
    // Copies: the records reported and not removed, and the resolutions under way, by service name.
    std::map<std::string, std::shared_ptr<ZKScreenDevice>> screenDevices() const;
    std::map<std::string, std::shared_ptr<plat::net::ServiceResolver>> unresolvedServices() const;

    void serviceBrowserWillSearch(plat::net::ServiceBrowser& browser) override;
    void serviceBrowserDidStopSearch(plat::net::ServiceBrowser& browser) override;
    void serviceBrowserDidNotSearch(plat::net::ServiceBrowser& browser, const plat::Value& errorDict) override;
    void serviceBrowserDidLoseDaemon(plat::net::ServiceBrowser& browser, const plat::Value& errorDict) override;
    void serviceBrowserDidRegainDaemon(plat::net::ServiceBrowser& browser) override;
    void serviceBrowserDidFindService(plat::net::ServiceBrowser& browser,
                                      const std::shared_ptr<plat::net::NetService>& service, bool moreComing) override;
    void serviceBrowserDidRemoveService(plat::net::ServiceBrowser& browser,
                                        const std::shared_ptr<plat::net::NetService>& service,
                                        bool moreComing) override;

    void serviceWillResolve(plat::net::ServiceResolver& resolver) override;
    void serviceDidResolveAddress(plat::net::ServiceResolver& resolver,
                                  const std::shared_ptr<plat::net::NetService>& service) override;
    void serviceDidNotResolve(plat::net::ServiceResolver& resolver, const plat::Value& errorDict) override;

private:
    ZKScreenDeviceScanner(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate);
    void init();
    // On the queue: forgets the resolution of `name`; the resolver is handed back to end after the block.
    std::shared_ptr<plat::net::ServiceResolver> takeUnresolved(const std::string& name);
    // On the queue: whether `resolver` is the one filed for its service (a later find replaces it).
    bool isCurrent(const plat::net::ServiceResolver& resolver) const;

    std::shared_ptr<plat::net::ServiceBrowser> m_bonjourBrowser;

    const plat::SerialOwner m_owner{"lumora.screen.scanner"};  // owns both tables
    std::map<std::string, std::shared_ptr<ZKScreenDevice>> m_screenDevices;
    std::map<std::string, std::shared_ptr<plat::net::ServiceResolver>> m_unresolvedServices;
};
