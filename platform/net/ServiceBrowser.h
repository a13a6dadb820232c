#pragma once
// Browses for multicast-DNS services of one type, through the Avahi daemon. Results reach the
// delegate on the queue given at creation (the main queue unless told otherwise), in order. A
// service seen on several interfaces is found once and removed when the last of them goes.
// "More coming" tells that another find or removal is already waiting behind this one.
//
// A second search while one runs fails with ActivityInProgress. stop() ends the search and reports
// did stop.
//
// When the daemon goes away during a search, the services found are reported removed and the
// browser reports the daemon lost ("multicast DNS is not available"); it then waits for a daemon,
// and once one runs it browses again and reports the daemon back. Each is reported once per loss.
// The search runs on meanwhile: stop() ends the wait. A search started while no daemon answers is
// one whose daemon went away: lost at once, back once a daemon runs. Only without a system bus,
// where no daemon can come, does the search fail, through serviceBrowserDidNotSearch.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/net/NetService.h"

#include <memory>
#include <string>

namespace plat::net {

class ServiceBrowser;

class ServiceBrowserDelegate {
public:
    virtual ~ServiceBrowserDelegate() = default;
    virtual void serviceBrowserWillSearch(ServiceBrowser& /*browser*/) {}
    virtual void serviceBrowserDidFindService(ServiceBrowser& /*browser*/,
                                              const std::shared_ptr<NetService>& /*service*/, bool /*moreComing*/) {}
    virtual void serviceBrowserDidRemoveService(ServiceBrowser& /*browser*/,
                                                const std::shared_ptr<NetService>& /*service*/, bool /*moreComing*/) {}
    virtual void serviceBrowserDidNotSearch(ServiceBrowser& /*browser*/, const Value& /*errorDict*/) {}
    virtual void serviceBrowserDidStopSearch(ServiceBrowser& /*browser*/) {}
    virtual void serviceBrowserDidLoseDaemon(ServiceBrowser& /*browser*/, const Value& /*errorDict*/) {}
    virtual void serviceBrowserDidRegainDaemon(ServiceBrowser& /*browser*/) {}
};

class ServiceBrowser {
public:
    static std::shared_ptr<ServiceBrowser> create(std::weak_ptr<ServiceBrowserDelegate> delegate,
                                                  DispatchQueue queue = DispatchQueue::main());
    ~ServiceBrowser();
    ServiceBrowser(const ServiceBrowser&) = delete;
    ServiceBrowser& operator=(const ServiceBrowser&) = delete;

    // `domain` "" is the default domain.
    void searchForServices(const std::string& type, const std::string& domain);
    void stop();

    class Impl;

private:
    ServiceBrowser() = default;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat::net
