/*
 * Shares one Avahi client, and the thread it runs on, among all who hold a reference, and turns
 * Avahi's states and error codes into notices and error dictionaries. get() and waiting() look up
 * the current session under one mutex and call make() when there is none or it has failed. Avahi
 * reports states to clientChanged(), which updates m_running and m_failed and tells the watchers.
 * When the last holder lets go, the destructor ends the thread.
 */
#include "platform/net/AvahiSession.h"

#include "platform/net/NetServiceError.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <mutex>
#include <utility>

namespace plat::net {

namespace {

std::mutex& sessionMutex() {
    static std::mutex mutex;
    return mutex;
}

// Weak, so that a session lives only as long as somebody uses it. Read and written under
// sessionMutex().
std::weak_ptr<AvahiSession>& currentSession() {
    static std::weak_ptr<AvahiSession> session;
    return session;
}

}  // namespace

std::shared_ptr<AvahiSession> AvahiSession::get(Value& error) {
    std::lock_guard guard(sessionMutex());
    auto session = currentSession().lock();
    // m_failed is atomic because it is read here without the poll's lock. A failed session that is
    // replaced lives on until its own holders let go.
    if (!session || session->m_failed) {
        session = make(error);
        if (!session) {
            return nullptr;
        }
        currentSession() = session;
    }
    // avahi_client_new reports the first state before it returns, so even a session just made
    // knows whether a daemon is there. The lock ends with the inner block: a return below may drop
    // the last reference, and the destructor joins the poll thread, which would deadlock with the
    // lock held.
    bool running = false;
    {
        Lock lock(*session);
        running = session->m_running;
    }
    if (!running) {
        error = errorDictionary(AVAHI_ERR_NO_DAEMON);
        return nullptr;
    }
    return session;
}

std::shared_ptr<AvahiSession> AvahiSession::waiting() {
    std::lock_guard guard(sessionMutex());
    // Whether the client runs is not asked: a session still waiting for its daemon is shared too.
    // get() finds the same one and gives null until the daemon comes.
    if (auto session = currentSession().lock(); session && !session->m_failed) {
        return session;
    }
    Value error;
    auto session = make(error);
    if (session) {
        currentSession() = session;
    }
    return session;
}

std::shared_ptr<AvahiSession> AvahiSession::make(Value& error) {
    std::shared_ptr<AvahiSession> session(new AvahiSession());
    session->m_poll = avahi_threaded_poll_new();
    if (!session->m_poll) {
        error = errorDictionary(AVAHI_ERR_NO_MEMORY);
        return nullptr;
    }
    int code = 0;
    // The callback gets a bare pointer, which stays valid because the destructor stops the poll
    // thread first. It already runs during this call, when m_client is still null and there are no
    // watchers.
    session->m_client = avahi_client_new(
        avahi_threaded_poll_get(session->m_poll), AVAHI_CLIENT_NO_FAIL,
        [](AvahiClient* client, AvahiClientState state, void* userdata) { clientChanged(client, state, userdata); },
        session.get(), &code);
    // On failure the half-made session is destroyed on return; the destructor checks which parts
    // exist.
    if (!session->m_client || avahi_threaded_poll_start(session->m_poll) < 0) {
        error = errorDictionary(session->m_client ? AVAHI_ERR_FAILURE : code);
        return nullptr;
    }
    return session;
}

// The thread stops first, so that no callback runs while the client is freed. The client goes
// before the poll it was made on.
AvahiSession::~AvahiSession() {
    if (m_poll) {
        avahi_threaded_poll_stop(m_poll);
    }
    if (m_client) {
        avahi_client_free(m_client);
    }
    if (m_poll) {
        avahi_threaded_poll_free(m_poll);
    }
}

void AvahiSession::watch(const void* key, std::function<void(bool running)> watcher) {
    // A client that already runs may report no further change, so the watcher is told here, on the
    // caller's thread.
    if (m_running) {
        watcher(true);
    }
    m_watchers.emplace_back(key, std::move(watcher));
}

void AvahiSession::unwatch(const void* key) {
    std::erase_if(m_watchers, [key](const auto& entry) { return entry.first == key; });
}

// Called from avahi_client_new (before the poll runs) and then on the poll thread.
void AvahiSession::clientChanged(AvahiClient* /*client*/, int state, void* userdata) {
    auto* self = static_cast<AvahiSession*>(userdata);
    // Registering and collision concern the daemon's host name; the daemon itself is there, so
    // both count as running.
    const bool running =
        state == AVAHI_CLIENT_S_RUNNING || state == AVAHI_CLIENT_S_REGISTERING || state == AVAHI_CLIENT_S_COLLISION;
    if (state == AVAHI_CLIENT_FAILURE) {
        self->m_failed = true;
    }
    // Only a change is passed on: going from registering to running stays true and tells nobody. A
    // failure is passed on even when the client never ran, so that those waiting learn that this
    // session is over.
    if (running == self->m_running && state != AVAHI_CLIENT_FAILURE) {
        return;
    }
    self->m_running = running;
    for (const auto& [key, watcher] : self->m_watchers) {
        watcher(running);
    }
}

Value AvahiSession::errorDictionary(int avahiError) {
    switch (avahiError) {
        case AVAHI_ERR_TIMEOUT:
            return netServicesErrorDictionary(NetServicesError::Timeout, "multicast DNS timed out");
        case AVAHI_ERR_COLLISION:
            return netServicesErrorDictionary(NetServicesError::Collision, avahi_strerror(avahiError));
        case AVAHI_ERR_NOT_FOUND:
            return netServicesErrorDictionary(NetServicesError::NotFound, avahi_strerror(avahiError));
        case AVAHI_ERR_INVALID_SERVICE_NAME:
        case AVAHI_ERR_INVALID_SERVICE_TYPE:
        case AVAHI_ERR_INVALID_DOMAIN_NAME:
        case AVAHI_ERR_INVALID_HOST_NAME:
        case AVAHI_ERR_INVALID_PORT:
        case AVAHI_ERR_INVALID_RECORD:
        case AVAHI_ERR_INVALID_KEY:
        case AVAHI_ERR_INVALID_ARGUMENT:
            return netServicesErrorDictionary(NetServicesError::BadArgument, avahi_strerror(avahiError));
        case AVAHI_ERR_NO_DAEMON:
        case AVAHI_ERR_DISCONNECTED:
        case AVAHI_ERR_DBUS_ERROR:
        case AVAHI_ERR_BAD_STATE:
            return netServicesErrorDictionary(NetServicesError::Unknown, kMulticastDNSUnavailable);
        default:
            return netServicesErrorDictionary(NetServicesError::Unknown,
                                              kMulticastDNSUnavailable + ": " + avahi_strerror(avahiError));
    }
}

AvahiSession::Lock::Lock(AvahiSession& session) : m_session(session) {
    avahi_threaded_poll_lock(m_session.m_poll);
}

AvahiSession::Lock::~Lock() {
    avahi_threaded_poll_unlock(m_session.m_poll);
}

}  // namespace plat::net
