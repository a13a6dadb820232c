/*
 * Takes one connection from connect or accept to its end. A connect is started on the I/O thread
 * and comes back in connected(), which starts the front write and read; from then on pump() and
 * the completion handlers keep both queues moving. Failures, time-outs and local closes all go
 * through finish(), so the delegate hears one end per connection. m_generation rises when a
 * connection starts or ends, which turns handlers and timers still holding the old number into
 * no-ops. Socket work is posted to the I/O thread, and shared state is touched under m_mutex.
 */
#include "platform/net/SocketEngine.h"

#include "platform/net/IoService.h"
#include "platform/net/KeepAlive.h"

namespace plat::net::detail {

using boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

SocketEngine::SocketEngine(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue)
    : m_relay(std::make_shared<Relay>(std::move(delegate), std::move(queue))),
      m_reports(std::make_shared<WriteReports>(m_relay)) {}

// Only announces the connection. Receiving starts with delegateSet() or the first queued read, so
// bytes are not taken before someone asks.
void SocketEngine::adopt(AcceptedSocket&& accepted) {
    std::lock_guard lock(m_mutex);
    m_link = std::make_shared<SocketLink>(std::move(accepted.socket));
    becomeConnected();
    notifyConnected();
}

void SocketEngine::delegateSet() {
    std::lock_guard lock(m_mutex);
    if (m_status.state() == State::Connected) {
        schedulePump();
    }
}

std::optional<Error> SocketEngine::connect(const boost::asio::ip::address& address, uint16_t port, double timeout) {
    std::lock_guard lock(m_mutex);
    const State state = m_status.state();
    if (state == State::Connecting || state == State::Connected || state == State::Closing) {
        return socketError(SocketErrorCode::BadConfig);
    }
    ErrorCode error;
    tcp::socket made(IoService::shared().context());
    made.open(address.is_v4() ? tcp::v4() : tcp::v6(), error);
    if (error) {
        return errorFrom(error);
    }
    KeepAlive::turnOn(made.native_handle());
    m_link = std::make_shared<SocketLink>(std::move(made));
    m_status.enter(State::Connecting);
    // Drops received bytes left from an earlier connection, but not the reads already queued,
    // which start once connected.
    m_reads.clearBytes();
    m_peerEnded = false;
    // Must precede armTimeout(), which captures m_generation: a timer armed with the old number
    // would never expire this attempt.
    uint64_t generation = ++m_generation;
    armTimeout(timeout, 0, SocketErrorCode::ConnectTimeout);
    IoService::shared().post(
        [self = shared_from_this(), link = m_link, generation, endpoint = tcp::endpoint(address, port)] {
            link->socket().async_connect(endpoint, [self, link, generation](const ErrorCode& failure) {
                std::lock_guard lock(self->m_mutex);
                self->connected(generation, failure);
            });
        });
    return std::nullopt;
}

void SocketEngine::disconnect(double linger) {
    std::lock_guard lock(m_mutex);
    finish(std::nullopt, linger);
}

std::optional<ReleasedSocket> SocketEngine::release() {
    std::future<std::optional<ReleasedSocket>> done;
    {
        std::lock_guard lock(m_mutex);
        // Refused while a write is queued or under way, since its remaining bytes would be lost
        // with the handover.
        if (m_status.state() != State::Connected || m_writes.started() || !m_writes.empty() || m_release) {
            return std::nullopt;
        }
        m_release = std::make_shared<std::promise<std::optional<ReleasedSocket>>>();
        done = m_release->get_future();
    }
    IoService::shared().post([self = shared_from_this()] {
        std::lock_guard lock(self->m_mutex);
        if (!self->m_release) {
            return;  // ended meanwhile
        }
        // A receive in flight has to return first, because it may already have taken bytes that
        // belong to the new owner. received() then sees m_release, keeps those bytes and completes
        // the release.
        if (self->m_receiving) {
            ErrorCode ignored;
            self->m_link->socket().cancel(ignored);  // its handler completes the release
        } else {
            self->completeRelease();
        }
    });
    // Blocks with m_mutex let go, as the I/O thread needs it to fulfil the promise.
    return done.get();
}

// What is told after this call is told after it.
void SocketEngine::notify(Relay::Call call) {
    m_reports->close();
    m_relay->post(std::move(call));
}

void SocketEngine::schedulePump() {
    IoService::shared().post([self = shared_from_this()] {
        std::lock_guard lock(self->m_mutex);
        self->pump();
    });
}

// On the I/O thread.
void SocketEngine::pump() {
    if (m_status.state() != State::Connected) {
        return;
    }
    if (!m_writes.started() && !m_writes.empty()) {
        beginWrite();
        sendQueued();
    }
    serveReads();
}

void SocketEngine::armTimeout(double seconds, uint64_t id, SocketErrorCode code) {
    // Held weakly, so a long time-out does not keep an abandoned engine alive.
    afterTimeout(seconds, [self = weak_from_this(), generation = m_generation, id, code] {
        if (auto engine = self.lock()) {
            std::lock_guard lock(engine->m_mutex);
            engine->timedOut(generation, id, code);
        }
    });
}

void SocketEngine::timedOut(uint64_t generation, uint64_t id, SocketErrorCode code) {
    if (generation != m_generation) {
        return;
    }
    // A read's timer counts only while that read is still in front: if read 1 completed and read 2
    // is now waiting, the timer with id 1 does nothing.
    bool live = (code == SocketErrorCode::ConnectTimeout && m_status.state() == State::Connecting) ||
                (code == SocketErrorCode::ReadTimeout && !m_reads.empty() && m_reads.front().id == id);
    if (live) {
        finish(socketError(code));
    }
}

// Ends the connection once: drops what is pending and tells the delegate. With `linger` (a local
// close of a connected socket), the writes queued still leave first (beginClose()). An error
// while closing ends the close, unreported.
void SocketEngine::finish(std::optional<Error> error, std::optional<double> linger) {
    // Wakes the caller blocked in release() with no socket.
    if (m_release) {
        m_release->set_value(std::nullopt);
        m_release.reset();
    }
    const State state = m_status.state();
    if (state == State::Closing) {
        if (error) {
            endClose(false);
        }
        return;
    }
    // Nothing is connected, so the queues are emptied without a second report to the delegate.
    if (state != State::Connecting && state != State::Connected) {
        m_reads.clearReads();
        m_writes.clear();
        return;
    }
    // A connect still under way has sent nothing, so it ends at once even when a linger is given.
    if (state == State::Connected && linger) {
        beginClose(*linger);
    } else {
        m_status.enter(State::Disconnected);
        ++m_generation;
        m_writes.clear();
        IoService::shared().post([link = std::move(m_link)] { link->close(); });
    }
    const bool closing = m_status.state() == State::Closing;
    m_reads.clearReads();
    m_reads.clearBytes();
    // A receive in flight stays marked during a lingering close, so that receive() does not start
    // a second one. Otherwise the flag is reset here, because the outdated handler returns before
    // clearing it.
    m_receiving = m_receiving && closing;
    m_peerEnded = m_peerEnded && closing;
    m_writeDeadline.clear();
    notify([error = std::move(error)](TcpSocketDelegate& delegate, TcpSocket& socket) {
        delegate.socketDidDisconnect(socket, error);
    });
}

void SocketEngine::becomeConnected() {
    m_status.enter(State::Connected, m_link->connected());
}

void SocketEngine::notifyConnected() {
    notify([ends = m_status.ends()](TcpSocketDelegate& delegate, TcpSocket& socket) {
        delegate.socketDidConnect(socket, ends.host, ends.port);
    });
}

void SocketEngine::connected(uint64_t generation, const ErrorCode& error) {
    if (generation != m_generation || m_status.state() != State::Connecting) {
        return;
    }
    if (error) {
        finish(errorFrom(error));
        return;
    }
    becomeConnected();
    // What was queued meanwhile starts (and its time-outs run) before the delegate hears.
    if (!m_writes.empty()) {
        beginWrite();
        sendQueued();
    }
    startFrontRead();
    notifyConnected();
    // Comes last, so that data or an end found here is reported after the connect.
    serveReads();
}

}  // namespace plat::net::detail
