#include "platform/net/ServiceBrowser.h"

#include "platform/net/AvahiSession.h"
#include "platform/net/NetServiceError.h"

#include <avahi-client/lookup.h>

#include <deque>
#include <map>
#include <mutex>
#include <tuple>

namespace plat::net {

class ServiceBrowser::Impl : public std::enable_shared_from_this<ServiceBrowser::Impl> {
public:
    Impl(std::weak_ptr<ServiceBrowserDelegate> delegate, DispatchQueue queue)
        : m_delegate(std::move(delegate)), m_queue(std::move(queue)) {}

    ~Impl() { stopBrowsing(); }

    void search(const std::string& type, const std::string& domain) {
        std::lock_guard guard(m_mutex);
        if (m_browser) {
            post({Event::DidNotSearch, nullptr,
                  netServicesErrorDictionary(NetServicesError::ActivityInProgress, "already searching")});
            return;
        }
        Value error;
        m_session = AvahiSession::get(error);
        if (!m_session) {
            post({Event::DidNotSearch, nullptr, error});
            return;
        }
        AvahiSession::Lock lock(*m_session);
        std::string bareDomain = NetService::withoutFinalDot(domain);
        m_browser = avahi_service_browser_new(
            m_session->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, NetService::withoutFinalDot(type).c_str(),
            bareDomain.empty() ? nullptr : bareDomain.c_str(), AvahiLookupFlags(0), &Impl::browsed, this);
        if (!m_browser) {
            post(
                {Event::DidNotSearch, nullptr, AvahiSession::errorDictionary(avahi_client_errno(m_session->client()))});
            return;
        }
        post({Event::WillSearch, nullptr, {}});
    }

    void stop() {
        std::lock_guard guard(m_mutex);
        if (stopBrowsing()) {
            post({Event::DidStop, nullptr, {}});
        }
    }

    std::weak_ptr<ServiceBrowser> m_owner;

private:
    struct Event {
        enum Kind { WillSearch, Found, Removed, DidNotSearch, DidStop } kind;
        std::shared_ptr<NetService> service;
        Value error;
    };
    using Key = std::tuple<std::string, std::string, std::string>;

    // Called with m_mutex held; true when a search was running.
    bool stopBrowsing() {
        if (!m_browser) {
            return false;
        }
        AvahiSession::Lock lock(*m_session);
        avahi_service_browser_free(m_browser);
        m_browser = nullptr;
        m_seen.clear();
        return true;
    }

    // On the poll thread, with the session locked.
    static void browsed(AvahiServiceBrowser* /*browser*/, AvahiIfIndex /*interface*/, AvahiProtocol /*protocol*/,
                        AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                        AvahiLookupResultFlags /*flags*/, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        switch (event) {
            case AVAHI_BROWSER_NEW:
            case AVAHI_BROWSER_REMOVE: {
                Key key{name, type, domain};
                int& count = self->m_seen[key];
                bool added = event == AVAHI_BROWSER_NEW;
                count += added ? 1 : -1;
                if ((added && count == 1) || (!added && count == 0)) {
                    self->post(
                        {added ? Event::Found : Event::Removed, std::make_shared<NetService>(name, type, domain), {}});
                }
                if (count <= 0) {
                    self->m_seen.erase(key);
                }
                break;
            }
            case AVAHI_BROWSER_FAILURE:
                self->post({Event::DidNotSearch, nullptr,
                            AvahiSession::errorDictionary(avahi_client_errno(self->m_session->client()))});
                break;
            default:
                break;
        }
    }

    void post(Event event) {
        std::lock_guard lock(m_eventsMutex);
        m_events.push_back(std::move(event));
        if (!m_scheduled) {
            m_scheduled = true;
            m_queue.async([weak = weak_from_this()] {
                if (auto self = weak.lock()) {
                    self->drain();
                }
            });
        }
    }

    void drain() {
        for (;;) {
            Event event;
            bool moreComing = false;
            {
                std::lock_guard lock(m_eventsMutex);
                if (m_events.empty()) {
                    m_scheduled = false;
                    return;
                }
                event = std::move(m_events.front());
                m_events.pop_front();
                moreComing = !m_events.empty() &&
                             (m_events.front().kind == Event::Found || m_events.front().kind == Event::Removed);
            }
            auto delegate = m_delegate.lock();
            auto owner = m_owner.lock();
            if (!delegate || !owner) {
                continue;
            }
            switch (event.kind) {
                case Event::WillSearch:
                    delegate->serviceBrowserWillSearch(*owner);
                    break;
                case Event::Found:
                    delegate->serviceBrowserDidFindService(*owner, event.service, moreComing);
                    break;
                case Event::Removed:
                    delegate->serviceBrowserDidRemoveService(*owner, event.service, moreComing);
                    break;
                case Event::DidNotSearch:
                    delegate->serviceBrowserDidNotSearch(*owner, event.error);
                    break;
                case Event::DidStop:
                    delegate->serviceBrowserDidStopSearch(*owner);
                    break;
            }
        }
    }

    std::weak_ptr<ServiceBrowserDelegate> m_delegate;
    DispatchQueue m_queue;
    std::mutex m_mutex;  // guards the search; taken before the session's lock
    std::shared_ptr<AvahiSession> m_session;
    AvahiServiceBrowser* m_browser = nullptr;
    std::map<Key, int> m_seen;  // interfaces on which each service is present (session lock)
    std::mutex m_eventsMutex;
    std::deque<Event> m_events;
    bool m_scheduled = false;
};

std::shared_ptr<ServiceBrowser> ServiceBrowser::create(std::weak_ptr<ServiceBrowserDelegate> delegate,
                                                       DispatchQueue queue) {
    std::shared_ptr<ServiceBrowser> browser(new ServiceBrowser());
    browser->m_impl = std::make_shared<Impl>(std::move(delegate), std::move(queue));
    browser->m_impl->m_owner = browser;
    return browser;
}

ServiceBrowser::~ServiceBrowser() = default;

void ServiceBrowser::searchForServices(const std::string& type, const std::string& domain) {
    m_impl->search(type, domain);
}

void ServiceBrowser::stop() {
    m_impl->stop();
}

}  // namespace plat::net
