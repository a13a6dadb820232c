#pragma once
// Hands a socket's delegate calls to the delegate's dispatch queue one at a time, in the order
// they were made, also when that queue is concurrent: a call starts only after the one before it
// returned. The delegate and the socket are looked up when the call runs, so a call made before
// the delegate was cleared or the socket dropped does nothing. A task posted among the calls runs
// in its turn whether or not a delegate is there. Internal to platform/net.

#include "platform/core/DispatchQueue.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace plat::net {

template <class Socket, class Delegate>
class DelegateRelay : public std::enable_shared_from_this<DelegateRelay<Socket, Delegate>> {
public:
    using Call = std::function<void(Delegate&, Socket&)>;

    DelegateRelay(std::weak_ptr<Delegate> delegate, DispatchQueue queue)
        : m_delegate(std::move(delegate)), m_queue(std::move(queue)) {}

    void setSocket(std::weak_ptr<Socket> socket) {
        std::lock_guard lock(m_mutex);
        m_socket = std::move(socket);
    }

    // The queue takes effect from the next batch of calls.
    void setDelegate(std::weak_ptr<Delegate> delegate, DispatchQueue queue) {
        std::lock_guard lock(m_mutex);
        m_delegate = std::move(delegate);
        m_queue = std::move(queue);
    }

    // The delegate as it is now (null when gone or cleared).
    std::shared_ptr<Delegate> delegate() const {
        std::lock_guard lock(m_mutex);
        return m_delegate.lock();
    }

    void clearDelegate() {
        std::lock_guard lock(m_mutex);
        m_delegate.reset();
    }

    void post(Call call) {
        queue([call = std::move(call)](Delegate* delegate, Socket* socket) {
            if (delegate && socket) {
                call(*delegate, *socket);
            }
        });
    }

    void postTask(std::function<void()> task) {
        queue([task = std::move(task)](Delegate*, Socket*) { task(); });
    }

    // A call that runs in its turn also without a delegate or a socket (given as null then).
    using Queued = std::function<void(Delegate*, Socket*)>;
    void postEither(Queued call) { queue(std::move(call)); }

private:
    // The drain is handed to the queue once m_mutex is let go: woken while it is held, its worker
    // would only wait for it.
    void queue(Queued call) {
        std::optional<DispatchQueue> starting;
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(call));
            if (m_scheduled) {
                return;
            }
            m_scheduled = true;
            starting = m_queue;
        }
        starting->async([self = this->shared_from_this()] { self->drain(); });
    }

    void drain() {
        for (;;) {
            Queued call;
            std::shared_ptr<Delegate> delegate;
            std::shared_ptr<Socket> socket;
            {
                std::lock_guard lock(m_mutex);
                if (m_calls.empty()) {
                    m_scheduled = false;
                    return;
                }
                call = std::move(m_calls.front());
                m_calls.pop_front();
                delegate = m_delegate.lock();
                socket = m_socket.lock();
            }
            call(delegate.get(), socket.get());
        }
    }

    mutable std::mutex m_mutex;
    std::weak_ptr<Socket> m_socket;
    std::weak_ptr<Delegate> m_delegate;
    DispatchQueue m_queue;
    std::deque<Queued> m_calls;
    bool m_scheduled = false;  // a drain is queued or running
};

}  // namespace plat::net
