#pragma once
// Announces one multicast-DNS service through the Avahi daemon until stop() or the publisher goes.
// When the name is taken on the network the service is renamed ("Name #2", ...) and announced
// again; name() tells the name in use. Results reach the delegate on the queue given at creation
// (the main queue unless told otherwise), in order. With no daemon, publishing fails with
// "multicast DNS is not available". A daemon that goes away while the service is announced takes
// it along; once a daemon runs again the service is announced anew under the same name.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/net/NetService.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat::net {

class ServicePublisher;

class ServicePublisherDelegate {
public:
    virtual ~ServicePublisherDelegate() = default;
    virtual void serviceWillPublish(ServicePublisher& /*publisher*/) {}
    virtual void serviceDidPublish(ServicePublisher& /*publisher*/) {}
    virtual void serviceDidNotPublish(ServicePublisher& /*publisher*/, const Value& /*errorDict*/) {}
    virtual void serviceDidStop(ServicePublisher& /*publisher*/) {}
};

class ServicePublisher {
public:
    // `domain` "" is the default domain; `name` "" is the machine's host name.
    static std::shared_ptr<ServicePublisher> create(const std::string& name, const std::string& type, uint16_t port,
                                                    TXTRecord txtRecord,
                                                    std::weak_ptr<ServicePublisherDelegate> delegate,
                                                    DispatchQueue queue = DispatchQueue::main(),
                                                    const std::string& domain = "");
    ~ServicePublisher();
    ServicePublisher(const ServicePublisher&) = delete;
    ServicePublisher& operator=(const ServicePublisher&) = delete;

    void publish();
    void stop();
    std::string name() const;

    class Impl;

private:
    ServicePublisher() = default;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat::net
