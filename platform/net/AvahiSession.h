#pragma once
// The process's connection to the Avahi daemon: one threaded poll (a thread of Avahi's own) and one
// client, made on first use and made again once the daemon has gone away. Avahi calls made from
// other threads hold an AvahiSession::Lock; callbacks on the poll thread already hold it, and must
// neither take it again nor drop the last reference of anything that does. Internal to platform/net.
//
// A session ends for good when its daemon goes away. One made by waiting() instead waits for a
// daemon to come. Watchers are told, on the poll thread, when the client is running and when it
// has lost its daemon; they are added and removed under the lock.

#include "platform/foundation/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

    // The live session, or one that waits for the daemon to come (none when it cannot be made).
    static std::shared_ptr<AvahiSession> waiting();

    AvahiClient* client() const { return m_client; }
    // Under the lock: `watcher` is told true once the client runs (at once when it runs already),
    // false once its daemon is gone.
    void watch(const void* key, std::function<void(bool running)> watcher);
    void unwatch(const void* key);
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
    // A new session whose client waits for the daemon; none when the poll or client cannot be made.
    static std::shared_ptr<AvahiSession> make(Value& error);
    static void clientChanged(AvahiClient* client, int state, void* userdata);

    AvahiThreadedPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    std::atomic<bool> m_failed{false};                                          // the daemon went away
    bool m_running = false;                                                     // under the lock
    std::vector<std::pair<const void*, std::function<void(bool)>>> m_watchers;  // under the lock
};

}  // namespace plat::net
