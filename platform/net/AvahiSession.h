#pragma once
// The process's connection to the Avahi daemon: one threaded poll (a thread of Avahi's own) and one
// client, made on first use and made again once the daemon has gone away. Avahi calls made from
// other threads hold an AvahiSession::Lock; callbacks on the poll thread already hold it, and must
// neither take it again nor drop the last reference of anything that does. Internal to platform/net.

#include "platform/foundation/Value.h"

#include <atomic>
#include <memory>
#include <string>

struct AvahiClient;
struct AvahiThreadedPoll;

namespace plat::net {

class AvahiSession {
public:
    // The live session, or none when no daemon answers (then `error` holds the error dictionary).
    static std::shared_ptr<AvahiSession> get(Value& error);
    ~AvahiSession();
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;

    AvahiClient* client() const { return m_client; }
    // The error dictionary for Avahi's error code `avahiError`.
    static Value errorDictionary(int avahiError);

    class Lock {
    public:
        explicit Lock(AvahiSession& session);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        AvahiSession& m_session;
    };

private:
    AvahiSession() = default;
    static void clientChanged(AvahiClient* client, int state, void* userdata);

    AvahiThreadedPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    std::atomic<bool> m_failed{false};  // the daemon went away
};

}  // namespace plat::net
