#pragma once
// Resolves a found multicast-DNS service to its host name, port, addresses and TXT record through
// the Avahi daemon, and watches its TXT record on request. Results reach the delegate on the queue
// given at creation (the main queue unless told otherwise), in order.
//
// The time-out reads plat::Clock (with a manual clock only advancing time expires it); until then
// the daemon keeps being asked. A resolution that has not succeeded when it expires reports did not
// resolve with the code Timeout (-72007). A second resolve while one runs fails with
// ActivityInProgress; with no daemon it fails with "multicast DNS is not available". stop() ends
// the resolution and the monitoring and reports did stop.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/net/NetService.h"

#include <memory>

namespace plat::net {

class ServiceResolver;

class ServiceResolverDelegate {
public:
    virtual ~ServiceResolverDelegate() = default;
    virtual void serviceWillResolve(ServiceResolver& /*resolver*/) {}
    // `service` is a resolved copy of the service given at creation.
    virtual void serviceDidResolveAddress(ServiceResolver& /*resolver*/,
                                          const std::shared_ptr<NetService>& /*service*/) {}
    virtual void serviceDidNotResolve(ServiceResolver& /*resolver*/, const Value& /*errorDict*/) {}
    virtual void serviceDidUpdateTXTRecordData(ServiceResolver& /*resolver*/, const Data& /*data*/) {}
    virtual void serviceDidStop(ServiceResolver& /*resolver*/) {}
};

class ServiceResolver {
public:
    static std::shared_ptr<ServiceResolver> create(std::shared_ptr<NetService> service,
                                                   std::weak_ptr<ServiceResolverDelegate> delegate,
                                                   DispatchQueue queue = DispatchQueue::main());
    ~ServiceResolver();
    ServiceResolver(const ServiceResolver&) = delete;
    ServiceResolver& operator=(const ServiceResolver&) = delete;

    const std::shared_ptr<NetService>& service() const { return m_service; }

    void resolveWithTimeout(double timeout);
    // Reports every TXT record the service announces from now on, until stop().
    void startMonitoring();
    void stop();

    class Impl;

private:
    ServiceResolver() = default;
    std::shared_ptr<NetService> m_service;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat::net
