/*
 * Moves work and events for sessions onto the main queue. What is queued holds the router weakly
 * and checks on its turn, under m_mutex, whether the router has closed or the session named is
 * gone. So forget() and close() also stop what was queued before them. Handlers run after the lock
 * is released, so they may call back into the router.
 */
#include "platform/web/SessionRouter.h"

#include "platform/core/DispatchQueue.h"

#include <utility>
#include <vector>

namespace plat::web {

void SessionRouter::setHandler(const std::string& sessionId, EventHandler handler) {
    std::lock_guard lock(m_mutex);
    // A new id gets its entry here, even with a null handler: the session then counts as known
    // while its events are dropped.
    m_sessions[sessionId].handler = std::move(handler);
}

void SessionRouter::forget(const std::string& sessionId) {
    std::lock_guard lock(m_mutex);
    m_sessions.erase(sessionId);
}

// Takes no lock itself: the caller holds m_mutex, as runFor() does. The empty id needs no entry.
bool SessionRouter::takes(const std::string& sessionId) const {
    return !m_closed && (sessionId.empty() || m_sessions.count(sessionId) != 0);
}

void SessionRouter::runFor(const std::string& sessionId, std::function<void()> work) {
    std::weak_ptr<SessionRouter> weak = weak_from_this();
    DispatchQueue::main().async([weak, sessionId, work = std::move(work)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        {
            std::lock_guard lock(self->m_mutex);
            if (!self->takes(sessionId)) {
                return;
            }
        }
        work();
    });
}

void SessionRouter::deliver(const std::string& sessionId, const std::string& method, plat::Value message) {
    std::weak_ptr<SessionRouter> weak = weak_from_this();
    DispatchQueue::main().async([weak, sessionId, method, message = std::move(message)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        EventHandler handler;
        {
            std::lock_guard lock(self->m_mutex);
            auto session = self->m_sessions.find(sessionId);
            if (self->m_closed || session == self->m_sessions.end()) {
                return;
            }
            // Looked up on delivery, so an event queued before setHandler() reaches the new
            // handler; the copy outlives a handler that replaces itself while running.
            handler = session->second.handler;
        }
        if (handler) {
            handler(method, message["params"]);
        }
    });
}

void SessionRouter::deliverFrame(const std::string& sessionId, plat::Value message) {
    uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        auto session = m_sessions.find(sessionId);
        if (session == m_sessions.end()) {
            return;
        }
        // The frame waits in its session and only its number is queued, so forget() drops it with
        // the entry.
        number = session->second.frames.put(std::move(message));
    }
    std::weak_ptr<SessionRouter> weak = weak_from_this();
    DispatchQueue::main().async([weak, sessionId, number] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        EventHandler handler;
        std::optional<plat::Value> frame;
        {
            std::lock_guard lock(self->m_mutex);
            auto session = self->m_sessions.find(sessionId);
            if (self->m_closed || session == self->m_sessions.end()) {
                return;
            }
            frame = session->second.frames.take(number);
            if (!frame) {
                return;
            }
            handler = session->second.handler;
        }
        if (handler) {
            handler(kScreencastFrame, (*frame)["params"]);
        }
    });
}

void SessionRouter::tellEveryone(const std::string& event) {
    std::weak_ptr<SessionRouter> weak = weak_from_this();
    DispatchQueue::main().async([weak, event] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::vector<EventHandler> handlers;
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_closed) {
                return;
            }
            for (auto& [id, session] : self->m_sessions) {
                if (session.handler) {
                    // Taking the handler out makes this its last event unless setHandler() gives
                    // one again. The entry stays, so runFor() still accepts the session.
                    handlers.push_back(std::exchange(session.handler, nullptr));
                }
            }
        }
        for (auto& handler : handlers) {
            handler(event, plat::Value(Json::objectValue));
        }
    });
}

void SessionRouter::close() {
    std::lock_guard lock(m_mutex);
    // Entries and handlers stay, but queued turns see the flag and stop, including one from
    // tellEveryone() that has not run yet.
    m_closed = true;
}

}  // namespace plat::web
