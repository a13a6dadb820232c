#include "platform/net/ServicePublisher.h"

#include "platform/net/AvahiSession.h"
#include "platform/net/DelegateRelay.h"

#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <mutex>

namespace plat::net {

class ServicePublisher::Impl : public std::enable_shared_from_this<ServicePublisher::Impl> {
public:
    static constexpr int kMaxRenames = 100;

    using Relay = DelegateRelay<ServicePublisher, ServicePublisherDelegate>;

    Impl(std::string name, std::string type, uint16_t port, TXTRecord txtRecord, std::string domain,
         std::weak_ptr<ServicePublisherDelegate> delegate, DispatchQueue queue)
        : m_relay(std::make_shared<Relay>(std::move(delegate), std::move(queue))),
          m_name(std::move(name)),
          m_type(NetService::withoutFinalDot(type)),
          m_domain(NetService::withoutFinalDot(domain)),
          m_port(port),
          m_txtRecord(std::move(txtRecord)) {}

    ~Impl() {
        std::lock_guard guard(m_mutex);
        withdraw();
    }

    void publish() {
        std::lock_guard guard(m_mutex);
        if (m_group || m_waiting) {
            return;
        }
        Value error;
        m_session = AvahiSession::get(error);
        if (!m_session) {
            notPublished(error);
            return;
        }
        AvahiSession::Lock lock(*m_session);
        if (m_name.empty()) {
            const char* host = avahi_client_get_host_name(m_session->client());
            m_name = host ? host : "";
        }
        if (!makeGroup()) {
            return;
        }
        m_relay->post([](ServicePublisherDelegate& delegate, ServicePublisher& publisher) {
            delegate.serviceWillPublish(publisher);
        });
        announce();
    }

    void stop() {
        std::lock_guard guard(m_mutex);
        if (withdraw()) {
            m_relay->post([](ServicePublisherDelegate& delegate, ServicePublisher& publisher) {
                delegate.serviceDidStop(publisher);
            });
        }
    }

    std::string name() {
        std::lock_guard guard(m_mutex);
        if (!m_session) {
            return m_name;
        }
        AvahiSession::Lock lock(*m_session);
        return m_name;
    }

    std::shared_ptr<Relay> relay() const { return m_relay; }

private:
    // With m_mutex and the session's lock held: a new entry group on m_session whose daemon is
    // watched; false (and did not publish posted) when Avahi refused.
    bool makeGroup() {
        m_group = avahi_entry_group_new(m_session->client(), &Impl::groupChanged, this);
        if (!m_group) {
            notPublished(AvahiSession::errorDictionary(avahi_client_errno(m_session->client())));
            return false;
        }
        watchSession();
        return true;
    }

    // With the session's lock held: the daemon's comings and goings are handled on the queue.
    void watchSession() {
        const AvahiSession* session = m_session.get();
        m_session->watch(this, [this, session](bool running) {
            m_relay->postTask([weak = weak_from_this(), session, running] {
                if (auto self = weak.lock()) {
                    self->daemonChanged(session, running);
                }
            });
        });
    }

    // On the queue. A daemon that goes away takes the service with it: the publisher waits for a
    // daemon to run and announces the service again, under the name it had.
    void daemonChanged(const AvahiSession* session, bool running) {
        std::lock_guard guard(m_mutex);
        if (!m_session || m_session.get() != session) {
            return;
        }
        if (!running && m_group) {
            withdraw();
            m_waiting = true;
            m_session = AvahiSession::waiting();
            if (!m_session) {
                return;
            }
            AvahiSession::Lock lock(*m_session);
            watchSession();
        } else if (running && m_waiting) {
            m_waiting = false;
            AvahiSession::Lock lock(*m_session);
            m_session->unwatch(this);
            if (makeGroup()) {
                announce();
            }
        }
    }

    // With m_mutex held; true when something was announced or waited for a daemon to announce.
    bool withdraw() {
        const bool announced = m_group || m_waiting;
        m_waiting = false;
        if (!m_session) {
            return announced;
        }
        AvahiSession::Lock lock(*m_session);
        m_session->unwatch(this);
        if (m_group) {
            avahi_entry_group_free(m_group);
            m_group = nullptr;
        }
        return announced;
    }

    // With the session locked (also on the poll thread).
    void announce() {
        AvahiStringList* txt = nullptr;
        for (const auto& [key, value] : m_txtRecord) {
            txt = avahi_string_list_add_pair_arbitrary(txt, key.c_str(), value.data(), value.size());
        }
        int result = AVAHI_ERR_COLLISION;
        // A name taken on this machine is refused at once; one taken elsewhere comes back as a
        // collision of the group.
        for (int attempt = 0; result == AVAHI_ERR_COLLISION && attempt < kMaxRenames; ++attempt) {
            if (attempt > 0) {
                rename();
            }
            result = avahi_entry_group_add_service_strlst(
                m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), m_name.c_str(), m_type.c_str(),
                m_domain.empty() ? nullptr : m_domain.c_str(), nullptr, m_port, txt);
        }
        avahi_string_list_free(txt);
        if (result >= 0) {
            result = avahi_entry_group_commit(m_group);
        }
        if (result < 0) {
            notPublished(AvahiSession::errorDictionary(result));
        }
    }

    void rename() {
        char* alternative = avahi_alternative_service_name(m_name.c_str());
        m_name = alternative;
        avahi_free(alternative);
    }

    void notPublished(Value error) {
        m_relay->post([error = std::move(error)](ServicePublisherDelegate& delegate, ServicePublisher& publisher) {
            delegate.serviceDidNotPublish(publisher, error);
        });
    }

    // On the poll thread, with the session locked; also from avahi_entry_group_new().
    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        switch (state) {
            case AVAHI_ENTRY_GROUP_ESTABLISHED:
                self->m_relay->post([](ServicePublisherDelegate& delegate, ServicePublisher& publisher) {
                    delegate.serviceDidPublish(publisher);
                });
                break;
            case AVAHI_ENTRY_GROUP_COLLISION:
                self->rename();
                avahi_entry_group_reset(group);
                self->announce();
                break;
            case AVAHI_ENTRY_GROUP_FAILURE:
                self->notPublished(
                    AvahiSession::errorDictionary(avahi_client_errno(avahi_entry_group_get_client(group))));
                break;
            default:
                break;
        }
    }

    std::shared_ptr<Relay> m_relay;
    std::mutex m_mutex;  // guards the calls from outside; taken before the session's lock
    std::shared_ptr<AvahiSession> m_session;
    bool m_waiting = false;  // the daemon went away with the service; under m_mutex
    // Under the session's lock:
    AvahiEntryGroup* m_group = nullptr;
    std::string m_name;
    const std::string m_type;
    const std::string m_domain;
    const uint16_t m_port;
    const TXTRecord m_txtRecord;
};

std::shared_ptr<ServicePublisher> ServicePublisher::create(const std::string& name, const std::string& type,
                                                           uint16_t port, TXTRecord txtRecord,
                                                           std::weak_ptr<ServicePublisherDelegate> delegate,
                                                           DispatchQueue queue, const std::string& domain) {
    std::shared_ptr<ServicePublisher> publisher(new ServicePublisher());
    publisher->m_impl =
        std::make_unique<Impl>(name, type, port, std::move(txtRecord), domain, std::move(delegate), std::move(queue));
    publisher->m_impl->relay()->setSocket(publisher);
    return publisher;
}

ServicePublisher::~ServicePublisher() = default;

void ServicePublisher::publish() {
    m_impl->publish();
}

void ServicePublisher::stop() {
    m_impl->stop();
}

std::string ServicePublisher::name() const {
    return m_impl->name();
}

}  // namespace plat::net
