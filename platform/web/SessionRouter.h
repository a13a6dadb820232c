#pragma once
// Hands what the browser says to the page session it belongs to ("": the browser's own). Events go
// to their session's handler on the main queue in arrival order, so they are never delivered
// inside a call; answers go through the main queue too, in order with the events. Screencast
// frames are coalesced per session. Nothing runs for a session once it is forgotten, nor for any
// once the router is closed.

#include "platform/foundation/Value.h"
#include "platform/web/FrameCoalescer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace plat::web {

class SessionRouter : public std::enable_shared_from_this<SessionRouter> {
public:
    using EventHandler = std::function<void(const std::string& method, const plat::Value& params)>;
    static constexpr const char* kScreencastFrame = "Page.screencastFrame";

    static std::shared_ptr<SessionRouter> create() { return std::shared_ptr<SessionRouter>(new SessionRouter()); }
    SessionRouter(const SessionRouter&) = delete;
    SessionRouter& operator=(const SessionRouter&) = delete;

    // A null handler drops the session's events, those already on their way too.
    void setHandler(const std::string& sessionId, EventHandler handler);
    // Forgets the session: its handler, and whatever is on its way to it.
    void forget(const std::string& sessionId);
    // Runs `work` on the main queue, unless the router is closed or `sessionId` (when not "")
    // forgotten by then.
    void runFor(const std::string& sessionId, std::function<void()> work);
    // The event `message` (its method and params) for its session's handler.
    void deliver(const std::string& sessionId, const std::string& method, plat::Value message);
    // A screencast frame: only the session's newest reaches its handler.
    void deliverFrame(const std::string& sessionId, plat::Value message);
    // Every session with a handler hears `event` once, on the main queue.
    void tellEveryone(const std::string& event);
    // Nothing is delivered from now on.
    void close();

private:
    struct Session {
        EventHandler handler;
        FrameCoalescer frames;
    };

    SessionRouter() = default;
    // Whether `sessionId` still takes answers (m_mutex held).
    bool takes(const std::string& sessionId) const;

    mutable std::mutex m_mutex;                 // guards what follows
    std::map<std::string, Session> m_sessions;  // by session id
    bool m_closed = false;
};

}  // namespace plat::web
