/*
 * Turns Avahi's browse callbacks and the daemon's comings and goings into events for a delegate.
 * Calls from outside change the search under m_mutex; callbacks on the poll thread run under the
 * session's lock, update m_seen and post events. post() queues them and drain() hands them out one
 * by one on the dispatch queue. Lost and Back change the search there too, because the poll thread
 * must not take m_mutex while it holds the session's lock. The order of locks is m_mutex, session,
 * m_eventsMutex.
 */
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

    // Avahi and the session hold this object's bare address, so the browser must be freed and the
    // watch removed before the members go. The delegate is told nothing.
    ~Impl() { stopBrowsing(); }

    void search(const std::string& type, const std::string& domain) {
        std::lock_guard guard(m_mutex);
        if (m_browser || m_waiting) {
            post({Event::DidNotSearch, nullptr,
                  netServicesErrorDictionary(NetServicesError::ActivityInProgress, "already searching")});
            return;
        }
        m_type = NetService::withoutFinalDot(type);
        m_domain = NetService::withoutFinalDot(domain);
        m_lossTold = false;
        Value error;
        m_session = AvahiSession::get(error);
        if (!m_session) {
            // No daemon yet: the search starts as one whose daemon went away.
            post({Event::Absent, nullptr,
                  netServicesErrorDictionary(NetServicesError::Unknown, kMulticastDNSUnavailable)});
            // Absent is queued ahead of the watch, which may post Back at once, so the delegate
            // hears lost before back. m_mutex stays held, so absent() cannot read m_waiting until
            // this call has settled it.
            m_waiting = true;
            waitForDaemon();
            if (!m_session) {
                // Clearing m_waiting makes absent() return false, so the Absent already queued
                // stays silent and the delegate hears just did not search.
                m_waiting = false;
                post({Event::DidNotSearch, nullptr, error});
            }
            return;
        }
        // Held until will search is queued, so that no find from the poll thread gets in ahead of
        // it.
        AvahiSession::Lock lock(*m_session);
        if (browse()) {
            post({Event::WillSearch, nullptr, {}});
        }
    }

    void stop() {
        std::lock_guard guard(m_mutex);
        if (stopBrowsing()) {
            post({Event::DidStop, nullptr, {}});
        }
    }

    // Weak because the browser owns this object; create() sets it before the browser is handed
    // out.
    std::weak_ptr<ServiceBrowser> m_owner;

private:
    struct Event {
        enum Kind { WillSearch, Found, Removed, DidNotSearch, DidStop, Absent, Lost, Back } kind;
        std::shared_ptr<NetService> service;
        Value error;
        const AvahiSession* session = nullptr;  // Lost and Back: the session told
    };
    using Key = std::tuple<std::string, std::string, std::string>;

    // With m_mutex and the session's lock held: starts browsing on m_session and watches its
    // daemon; false (and did not search posted) when Avahi refused.
    bool browse() {
        m_browser = avahi_service_browser_new(m_session->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, m_type.c_str(),
                                              m_domain.empty() ? nullptr : m_domain.c_str(), AvahiLookupFlags(0),
                                              &Impl::browsed, this);
        if (!m_browser) {
            post(
                {Event::DidNotSearch, nullptr, AvahiSession::errorDictionary(avahi_client_errno(m_session->client()))});
            return false;
        }
        watchSession();
        return true;
    }

    // With the session's lock held.
    void watchSession() {
        // Serves as a mark to compare with m_session later: by the time the queue handles an
        // event, the search may have moved to another session. The pointer is not followed.
        const AvahiSession* session = m_session.get();
        m_session->watch(this, [this, session](bool running) { daemonChanged(session, running); });
    }

    // Called with m_mutex held; true when a search was running or waiting for the daemon.
    bool stopBrowsing() {
        const bool searching = m_browser || m_waiting;
        m_waiting = false;
        if (m_session) {
            // The lock keeps callbacks out while the browser is freed and m_seen emptied.
            // m_session stays set, so m_browser and m_waiting tell whether a search runs.
            AvahiSession::Lock lock(*m_session);
            m_session->unwatch(this);
            if (m_browser) {
                avahi_service_browser_free(m_browser);
                m_browser = nullptr;
            }
            m_seen.clear();
        }
        return searching;
    }

    // On the poll thread, with the session locked: a lost daemon takes the services found with it.
    void daemonChanged(const AvahiSession* session, bool running) {
        if (!running) {
            // One removal per service, whatever its count: a service present on three interfaces
            // was found once. They are queued before Lost, and the emptied map lets the next
            // browse count from zero.
            for (const auto& [key, count] : m_seen) {
                const auto& [name, type, domain] = key;
                post({Event::Removed, std::make_shared<NetService>(name, type, domain), {}});
            }
            m_seen.clear();
        }
        post({running ? Event::Back : Event::Lost, nullptr,
              running ? Value() : netServicesErrorDictionary(NetServicesError::Unknown, kMulticastDNSUnavailable),
              session});
    }

    // On the queue: whether the search lost its daemon just now (not when stopped or told before).
    bool lost(const AvahiSession* session) {
        std::lock_guard guard(m_mutex);
        if (!m_session || m_session.get() != session) {
            return false;
        }
        // Read before it is set below. When session A fails the delegate is told; if session B,
        // waited on next, fails as well, told is true and the wait moves on in silence.
        const bool told = m_lossTold;
        // The browser must be freed while its session is still held. This call also clears
        // m_waiting, so the flag is set after it.
        stopBrowsing();
        m_session.reset();
        m_waiting = true;
        m_lossTold = true;
        waitForDaemon();
        return !told;
    }

    // On the queue: whether a search started without a daemon still waits for one, untold.
    bool absent() {
        std::lock_guard guard(m_mutex);
        if (!m_waiting || m_lossTold) {
            return false;
        }
        // Setting it here makes a later Lost in the same wait silent.
        m_lossTold = true;
        return true;
    }

    // With m_mutex held: waits on a session of its own or the live one, which may run already.
    void waitForDaemon() {
        m_session = AvahiSession::waiting();
        if (!m_session) {
            return;
        }
        AvahiSession::Lock lock(*m_session);
        watchSession();
    }

    // On the queue: whether the search that waited browses again.
    bool regained(const AvahiSession* session) {
        std::lock_guard guard(m_mutex);
        if (!m_waiting || m_session.get() != session) {
            return false;
        }
        m_waiting = false;
        m_lossTold = false;
        AvahiSession::Lock lock(*m_session);
        // browse() sets a watch of its own, so the waiting one goes first. If Avahi refuses, did
        // not search is queued and reaches the delegate after the regained call. Will search is
        // not posted on this path.
        m_session->unwatch(this);
        browse();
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
                // Avahi tells of a service once per interface and protocol. Found on two and
                // removed from both, the count goes 1, 2, 1, 0, and the delegate hears of the
                // first and last step alone.
                int& count = self->m_seen[key];
                bool added = event == AVAHI_BROWSER_NEW;
                count += added ? 1 : -1;
                if ((added && count == 1) || (!added && count == 0)) {
                    self->post(
                        {added ? Event::Found : Event::Removed, std::make_shared<NetService>(name, type, domain), {}});
                }
                // Also drops the -1 left by a removal of a service not in the map, which would
                // otherwise swallow its next find.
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

    // At most one drain is scheduled or running at a time, which keeps events in order whatever
    // thread posts them. The block holds the object weakly, so a queued drain does not prolong its
    // life.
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
                    // Cleared under the same lock that found the queue empty: a post() coming next
                    // sees false and schedules a new drain.
                    m_scheduled = false;
                    return;
                }
                event = std::move(m_events.front());
                m_events.pop_front();
                // Only the very next event counts: for Found, Found, DidStop the flag is true,
                // then false.
                moreComing = !m_events.empty() &&
                             (m_events.front().kind == Event::Found || m_events.front().kind == Event::Removed);
            }
            auto delegate = m_delegate.lock();
            auto owner = m_owner.lock();
            // With nobody to tell, events are dropped. A daemon event also ends the search, which
            // lost() or regained() would otherwise carry on.
            if (!delegate || !owner) {
                if (event.kind == Event::Absent || event.kind == Event::Lost || event.kind == Event::Back) {
                    std::lock_guard guard(m_mutex);
                    stopBrowsing();
                }
                continue;
            }
            // No lock is held during delegate calls, so a delegate may call stop() or search again
            // from inside one.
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
                case Event::Absent:
                    if (absent()) {
                        delegate->serviceBrowserDidLoseDaemon(*owner, event.error);
                    }
                    break;
                case Event::Lost:
                    if (lost(event.session)) {
                        delegate->serviceBrowserDidLoseDaemon(*owner, event.error);
                    }
                    break;
                case Event::Back:
                    if (regained(event.session)) {
                        delegate->serviceBrowserDidRegainDaemon(*owner);
                    }
                    break;
            }
        }
    }

    std::weak_ptr<ServiceBrowserDelegate> m_delegate;
    DispatchQueue m_queue;
    std::mutex m_mutex;  // guards the search; taken before the session's lock
    std::shared_ptr<AvahiSession> m_session;
    AvahiServiceBrowser* m_browser = nullptr;
    bool m_waiting = false;   // the search waits for a daemon
    bool m_lossTold = false;  // the delegate heard of the loss the search waits after
    std::string m_type;
    std::string m_domain;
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
