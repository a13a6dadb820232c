/*
 * Resolves one service's host, port, address and text record through Avahi and watches its text
 * record for changes. Calls from outside run under m_mutex and then the session's lock, whereas
 * Avahi's callbacks hold the session's lock alone; results go to the delegate through the relay.
 * resolve() starts an Avahi resolver and a timer, and whichever of answer, failure, expiry or
 * stop() comes first ends the resolution. Monitoring runs beside it on the same session until
 * stop() or destruction ends both.
 */
#include "platform/net/ServiceResolver.h"

#include "platform/net/AvahiSession.h"
#include "platform/net/DelegateRelay.h"
#include "platform/net/NetServiceError.h"

#include <avahi-client/lookup.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <mutex>

namespace plat::net {

namespace {

constexpr uint16_t kClassIN = 1;
constexpr uint16_t kTypeTXT = 16;

Data socketAddress(const AvahiAddress& address, uint16_t port, AvahiIfIndex interface) {
    if (address.proto == AVAHI_PROTO_INET) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        // Avahi holds the address in network byte order already but gives the port in host order,
        // so htons goes on the port alone.
        in.sin_addr.s_addr = address.data.ipv4.address;
        auto* bytes = reinterpret_cast<const uint8_t*>(&in);
        return Data(bytes, bytes + sizeof in);
    }
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(port);
    std::memcpy(&in6.sin6_addr, address.data.ipv6.address, sizeof in6.sin6_addr);
    // A link-local address such as fe80::1 may exist on several links, so the interface must go
    // with it. An unspecified interface is negative and sets no scope.
    if (IN6_IS_ADDR_LINKLOCAL(&in6.sin6_addr) && interface > 0) {
        in6.sin6_scope_id = static_cast<uint32_t>(interface);
    }
    auto* bytes = reinterpret_cast<const uint8_t*>(&in6);
    return Data(bytes, bytes + sizeof in6);
}

Data txtData(AvahiStringList* txt) {
    // The first call, without a buffer, gives the size needed; the second fills it.
    Data data(avahi_string_list_serialize(txt, nullptr, 0));
    avahi_string_list_serialize(txt, data.data(), data.size());
    return data;
}

}  // namespace

class ServiceResolver::Impl : public std::enable_shared_from_this<ServiceResolver::Impl> {
public:
    using Relay = DelegateRelay<ServiceResolver, ServiceResolverDelegate>;

    Impl(std::shared_ptr<NetService> service, std::weak_ptr<ServiceResolverDelegate> delegate, DispatchQueue queue)
        : m_service(std::move(service)), m_relay(std::make_shared<Relay>(std::move(delegate), std::move(queue))) {}

    // Avahi's callbacks carry this object's bare address, so the resolver and the record browser
    // must be freed before the members go. Unlike stop(), this tells the delegate nothing.
    ~Impl() {
        std::lock_guard guard(m_mutex);
        end();
    }

    void resolve(double timeout) {
        std::lock_guard guard(m_mutex);
        if (m_resolving) {
            notResolved(netServicesErrorDictionary(NetServicesError::ActivityInProgress, "already resolving"));
            return;
        }
        if (!connect()) {
            return;
        }
        // Held until will resolve is posted, so an answer on the poll thread cannot be posted
        // ahead of it. It also covers the read of m_generation for the timer.
        AvahiSession::Lock lock(*m_session);
        // Set first, because startResolver() clears it again when Avahi refuses.
        m_resolving = true;
        if (!startResolver()) {
            return;
        }
        m_relay->post([](ServiceResolverDelegate& delegate, ServiceResolver& resolver) {
            delegate.serviceWillResolve(resolver);
        });
        // The timer is not cancelled when the resolution ends; it carries the generation instead.
        // A first resolve() under generation 0 that is answered moves it to 1, so when its timer
        // fires during a second resolve(), 0 differs from 1 and the second goes on.
        DispatchQueue::global().after(timeout, [weak = weak_from_this(), generation = m_generation] {
            if (auto self = weak.lock()) {
                self->expire(generation);
            }
        });
    }

    void startMonitoring() {
        std::lock_guard guard(m_mutex);
        // A second call while monitoring does nothing. A missing daemon is told as did not
        // resolve, through connect().
        if (m_monitor || !connect()) {
            return;
        }
        char fullName[AVAHI_DOMAIN_NAME_MAX];
        std::string domain = NetService::withoutFinalDot(m_service->domain());
        // A record browser wants the full name in one string, so an empty domain becomes "local"
        // here, where startResolver() can pass null for the default. A name that does not join
        // ends the call without word to the delegate.
        if (avahi_service_name_join(fullName, sizeof fullName, m_service->name().c_str(),
                                    NetService::withoutFinalDot(m_service->type()).c_str(),
                                    domain.empty() ? "local" : domain.c_str()) < 0) {
            return;
        }
        AvahiSession::Lock lock(*m_session);
        m_monitor = avahi_record_browser_new(m_session->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, fullName,
                                             kClassIN, kTypeTXT, AvahiLookupFlags(0), &Impl::txtChanged, this);
    }

    void stop() {
        std::lock_guard guard(m_mutex);
        // Did stop is posted even when nothing was running.
        end();
        m_relay->post(
            [](ServiceResolverDelegate& delegate, ServiceResolver& resolver) { delegate.serviceDidStop(resolver); });
    }

    std::shared_ptr<Relay> relay() const { return m_relay; }

private:
    // The calls below run with m_mutex held.
    bool connect() {
        // The session is kept once obtained, so resolving and monitoring share it; end() does not
        // let go of it.
        if (m_session) {
            return true;
        }
        Value error;
        m_session = AvahiSession::get(error);
        if (!m_session) {
            notResolved(error);
        }
        return m_session != nullptr;
    }

    void end() {
        if (!m_session) {
            return;
        }
        AvahiSession::Lock lock(*m_session);
        m_resolving = false;
        // Makes a timer still pending from the ended resolution stale.
        ++m_generation;
        freeResolver();
        if (m_monitor) {
            avahi_record_browser_free(m_monitor);
            m_monitor = nullptr;
        }
    }

    void expire(unsigned generation) {
        std::lock_guard guard(m_mutex);
        // m_session is set by now: the timer starts after connect() and nothing clears the
        // session. The check below needs its lock, as the poll thread may be ending the resolution
        // at this moment.
        AvahiSession::Lock lock(*m_session);
        if (!m_resolving || generation != m_generation) {
            return;
        }
        m_resolving = false;
        freeResolver();
        notResolved(netServicesErrorDictionary(NetServicesError::Timeout, "the service did not resolve in time"));
    }

    // With the session locked (also on the poll thread).
    bool startResolver() {
        std::string domain = NetService::withoutFinalDot(m_service->domain());
        m_resolver = avahi_service_resolver_new(
            m_session->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, m_service->name().c_str(),
            NetService::withoutFinalDot(m_service->type()).c_str(), domain.empty() ? nullptr : domain.c_str(),
            AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), &Impl::resolved, this);
        if (!m_resolver) {
            m_resolving = false;
            notResolved(AvahiSession::errorDictionary(avahi_client_errno(m_session->client())));
        }
        return m_resolver != nullptr;
    }

    void freeResolver() {
        if (m_resolver) {
            avahi_service_resolver_free(m_resolver);
            m_resolver = nullptr;
        }
    }

    void notResolved(Value error) {
        m_relay->post([error = std::move(error)](ServiceResolverDelegate& delegate, ServiceResolver& resolver) {
            delegate.serviceDidNotResolve(resolver, error);
        });
    }

    // On the poll thread, with the session locked.
    static void resolved(AvahiServiceResolver* /*resolver*/, AvahiIfIndex interface, AvahiProtocol /*protocol*/,
                         AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                         const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                         AvahiLookupResultFlags /*flags*/, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        // One answer is enough: left alive, the resolver could report again for another interface
        // or protocol. The service therefore gets at most one address.
        self->freeResolver();
        if (event != AVAHI_RESOLVER_FOUND) {
            int error = avahi_client_errno(self->m_session->client());
            // The daemon gives up sooner than our time-out: keep asking until it expires.
            if (error == AVAHI_ERR_TIMEOUT) {
                // m_generation is left alone, so the timer set by resolve() still bounds the
                // retries.
                self->startResolver();
                return;
            }
            self->m_resolving = false;
            ++self->m_generation;
            self->notResolved(AvahiSession::errorDictionary(error));
            return;
        }
        self->m_resolving = false;
        ++self->m_generation;
        // A fresh object carries the result, so m_service, which later resolutions read, stays as
        // it was.
        auto service = std::make_shared<NetService>(name, type, domain);
        service->setHostName(NetService::withFinalDot(hostName ? hostName : ""));
        service->setPort(port);
        if (address) {
            service->setAddresses({socketAddress(*address, port, interface)});
        }
        service->setTXTRecordData(txtData(txt));
        self->m_relay->post([service](ServiceResolverDelegate& delegate, ServiceResolver& resolver) {
            delegate.serviceDidResolveAddress(resolver, service);
        });
    }

    static void txtChanged(AvahiRecordBrowser* /*browser*/, AvahiIfIndex /*interface*/, AvahiProtocol /*protocol*/,
                           AvahiBrowserEvent event, const char* /*name*/, uint16_t /*clazz*/, uint16_t /*type*/,
                           const void* rdata, size_t size, AvahiLookupResultFlags /*flags*/, void* userdata) {
        // A changed record comes as a removal and a new one, and the new one holds the text. It
        // may come once per interface and protocol.
        if (event != AVAHI_BROWSER_NEW || !rdata) {
            return;
        }
        auto* bytes = static_cast<const uint8_t*>(rdata);
        auto* self = static_cast<Impl*>(userdata);
        // The bytes are copied here because the buffer is Avahi's and the delegate runs later, on
        // the queue.
        self->m_relay->post(
            [data = Data(bytes, bytes + size)](ServiceResolverDelegate& delegate, ServiceResolver& resolver) {
                delegate.serviceDidUpdateTXTRecordData(resolver, data);
            });
    }

    std::shared_ptr<NetService> m_service;
    std::shared_ptr<Relay> m_relay;
    std::mutex m_mutex;  // guards the calls from outside; taken before the session's lock
    std::shared_ptr<AvahiSession> m_session;
    // Under the session's lock:
    AvahiServiceResolver* m_resolver = nullptr;
    AvahiRecordBrowser* m_monitor = nullptr;
    bool m_resolving = false;
    unsigned m_generation = 0;  // moves on when a resolution ends, so a late expiry does nothing
};

std::shared_ptr<ServiceResolver> ServiceResolver::create(std::shared_ptr<NetService> service,
                                                         std::weak_ptr<ServiceResolverDelegate> delegate,
                                                         DispatchQueue queue) {
    std::shared_ptr<ServiceResolver> resolver(new ServiceResolver());
    resolver->m_service = service;
    resolver->m_impl = std::make_shared<Impl>(std::move(service), std::move(delegate), std::move(queue));
    // Must precede the first call, as the relay names this resolver to the delegate.
    resolver->m_impl->relay()->setSocket(resolver);
    return resolver;
}

ServiceResolver::~ServiceResolver() = default;

void ServiceResolver::resolveWithTimeout(double timeout) {
    m_impl->resolve(timeout);
}

void ServiceResolver::startMonitoring() {
    m_impl->startMonitoring();
}

void ServiceResolver::stop() {
    m_impl->stop();
}

}  // namespace plat::net
