// SocketEngine's write path: every write enters the one write queue, and the queue's front goes
// to the system from the caller's thread while the connection is idle, else from the I/O thread.
#include "platform/net/IoService.h"
#include "platform/net/SocketEngine.h"

#include <cerrno>

namespace plat::net::detail {

using boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

void SocketEngine::queueWrite(std::shared_ptr<const Data> data, double timeout, long tag, bool drained) {
    std::unique_lock lock(m_mutex);
    const State state = m_status.state();
    if (state == State::Disconnected || state == State::Closing) {
        return;
    }
    // A write with none ahead of it goes to the system at once from the caller's thread; the I/O
    // thread takes over what the system does not take now, and the writes behind it. One issued
    // while the last one's report is still on its way is most likely one of a run: it goes to the
    // I/O thread, which gathers the run into few system calls.
    const bool lone =
        state == State::Connected && !m_writes.started() && m_writes.empty() && !m_release && !m_reports->onItsWay();
    m_writes.push({std::move(data), timeout, tag, drained});
    if (state != State::Connected || m_writes.started()) {
        return;
    }
    if (lone) {
        // A failure takes nothing; the I/O thread meets it again and ends the connection.
        const ::iovec front = m_writes.frontRest();
        m_writes.taken(m_link->send(&front, 1).count);
        if (m_writes.frontTaken() && (!drained || nearlyAllLeft())) {
            completeFront();
            return;
        }
    }
    beginWrite();
    if (IoService::shared().isCurrent()) {
        sendQueued();
        return;
    }
    // Woken while m_mutex is held, the I/O thread would only wait for it.
    lock.unlock();
    askToSend();
}

// Starts the front write: its time-out runs from here.
void SocketEngine::beginWrite() {
    m_writes.start();
    setWriteDeadline(m_writes.front().timeout);
}

void SocketEngine::askToSend() {
    IoService::shared().post([self = shared_from_this()] {
        std::lock_guard lock(self->m_mutex);
        self->sendQueued();
    });
}

void SocketEngine::setWriteDeadline(double timeout) {
    if (m_status.state() == State::Closing) {
        m_writeDeadline.clear();
        return;
    }
    if (auto check = m_writeDeadline.set(timeout, m_generation)) {
        armWriteCheck(*check);
    }
}

void SocketEngine::armWriteCheck(const WriteDeadline::Check& check) {
    m_writeDeadline.armed(check, m_generation);
    afterTimeout(check.delay, [self = weak_from_this(), generation = m_generation, at = check.at] {
        if (auto engine = self.lock()) {
            std::lock_guard lock(engine->m_mutex);
            engine->checkWriteDeadline(generation, at);
        }
    });
}

void SocketEngine::checkWriteDeadline(uint64_t generation, double armedFor) {
    if (generation != m_generation) {
        return;
    }
    const auto fired = m_writeDeadline.fired(armedFor, m_writes.started());
    if (fired.expired) {
        finish(socketError(SocketErrorCode::WriteTimeout));
    } else if (fired.again) {
        armWriteCheck(*fired.again);
    }
}

// On the I/O thread: hands the system the rest of the front write and the writes queued behind it
// in one scatter-gather call. A drained write ends the call: what follows it waits until it has
// drained. Writes issued back to back thus leave in few calls, and their completions reach the
// delegate together. While closing, the same calls carry the rest of the queue, without waiting
// for drained writes, and end our side after it.
void SocketEngine::sendQueued() {
    const State state = m_status.state();
    if (m_writes.sending() || (state != State::Connected && state != State::Closing)) {
        return;
    }
    if (m_writes.empty()) {
        if (state == State::Closing) {
            endOurSide();
        }
        return;
    }
    if (!m_writes.started()) {
        return;
    }
    // A drained write with nothing left to hand over only waits to drain.
    if (waitsToDrain(m_writes.front()) && m_writes.frontTaken()) {
        awaitDrained(m_link, m_generation);
        return;
    }
    auto batch = std::make_shared<Gathered>(m_writes.gather(state == State::Connected));
    m_writes.setSending(true);
    // The system call runs after m_mutex is let go, so writes issued meanwhile only queue.
    IoService::shared().post([self = shared_from_this(), link = m_link, generation = m_generation, batch] {
        self->transmit(link, generation, batch);
    });
}

// On the I/O thread, without m_mutex: hands the system a gathered run of writes, or waits for the
// socket to turn writable when it takes nothing now. The link closes only on this thread.
void SocketEngine::transmit(const std::shared_ptr<SocketLink>& link, uint64_t generation,
                            const std::shared_ptr<Gathered>& batch) {
    SocketLink::Sent result{0, ECANCELED};
    if (link->socket().is_open()) {
        result = link->send(batch->pieces.data(), batch->pieces.size());
    }
    if (result.failure == EAGAIN || result.failure == EWOULDBLOCK) {
        link->socket().async_wait(tcp::socket::wait_write,
                                  [self = shared_from_this(), link, generation, batch](const ErrorCode& error) {
                                      if (!error) {
                                          self->transmit(link, generation, batch);
                                          return;
                                      }
                                      std::lock_guard lock(self->m_mutex);
                                      self->sent(generation, link, error, 0);
                                  });
        return;
    }
    std::lock_guard lock(m_mutex);
    sent(generation, link, ErrorCode(result.failure, boost::system::system_category()), result.count);
}

bool SocketEngine::callReturned(uint64_t generation, const ErrorCode& error) {
    if (generation != m_generation) {
        return false;
    }
    m_writes.setSending(false);
    if (error) {
        finish(errorFrom(error));
        return false;
    }
    return true;
}

void SocketEngine::sent(uint64_t generation, const std::shared_ptr<SocketLink>& link, const ErrorCode& error,
                        size_t count) {
    if (!callReturned(generation, error)) {
        return;
    }
    m_writes.taken(count);
    while (!m_writes.empty() && m_writes.frontTaken()) {
        if (waitsToDrain(m_writes.front())) {
            awaitDrained(link, generation);
            return;
        }
        completeFront();
    }
    sendQueued();
    serveReadsWhileConnected();
}

// Reports the front write done; the next one starts, its time-out running from here.
void SocketEngine::completeFront() {
    const long tag = m_writes.popFront();
    if (m_writes.started()) {
        setWriteDeadline(m_writes.front().timeout);
    } else {
        m_writeDeadline.clear();
    }
    if (m_status.state() != State::Connected) {
        return;  // the owner heard the end already
    }
    m_reports->report(tag);
}

// On the I/O thread: with the unsent limit set, the socket turns writable once no more than that
// waits unsent (the reactor re-checks readiness when the wait is armed).
void SocketEngine::awaitDrained(const std::shared_ptr<SocketLink>& link, uint64_t generation) {
    if (nearlyAllLeft()) {
        drained();  // they left at once
        return;
    }
    m_writes.setSending(true);
    link->setUnsentLimit(TcpSocket::kDrainedUnsent);
    link->socket().async_wait(tcp::socket::wait_write,
                              [self = shared_from_this(), link, generation](const ErrorCode& error) {
                                  link->setUnsentLimit(0);
                                  std::lock_guard lock(self->m_mutex);
                                  self->drainedOut(generation, error);
                              });
}

void SocketEngine::drainedOut(uint64_t generation, const ErrorCode& error) {
    if (!callReturned(generation, error)) {
        return;
    }
    // Readiness seen before the limit was set, or a broken connection, also ends the wait while the
    // bytes are still unsent: wait again, or end the connection. A close waits for no drain.
    if (m_status.state() == State::Connected && !nearlyAllLeft()) {
        if (auto broken = m_link->broken()) {
            finish(*broken);
        } else {
            awaitDrained(m_link, m_generation);
        }
        return;
    }
    drained();
}

// The drained front write is done: the next one starts.
void SocketEngine::drained() {
    completeFront();
    sendQueued();
    serveReadsWhileConnected();
}

}  // namespace plat::net::detail
