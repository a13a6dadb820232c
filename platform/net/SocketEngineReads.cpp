// SocketEngine's read path: received bytes complete the reads in order, a peer's end waits behind
// the bytes it sent before, and a release hands the socket over once no receive is in flight.
#include "platform/net/IoService.h"
#include "platform/net/SocketEngine.h"

namespace plat::net::detail {

using ErrorCode = boost::system::error_code;

void SocketEngine::queueRead(ReadOp op) {
    std::lock_guard lock(m_mutex);
    const State state = m_status.state();
    if (state == State::Disconnected || state == State::Closing) {
        return;
    }
    m_reads.push(std::move(op));
    if (state == State::Connected) {
        startFrontRead();
        schedulePump();
    }
}

void SocketEngine::startFrontRead() {
    if (!m_reads.empty() && m_reads.front().id == 0) {
        ReadOp& op = m_reads.front();
        op.id = ++m_operation;
        armTimeout(op.timeout, op.id, SocketErrorCode::ReadTimeout);
    }
}

void SocketEngine::serveReads() {
    while (!m_reads.empty()) {
        startFrontRead();
        auto count = m_reads.completes();
        if (!count) {
            if (m_reads.maxedOut()) {
                finish(socketError(SocketErrorCode::ReadMaxedOut));
                return;
            }
            break;
        }
        const long tag = m_reads.front().tag;
        notify([data = m_reads.take(*count), tag](TcpSocketDelegate& delegate, TcpSocket& socket) {
            delegate.socketDidRead(socket, data, tag);
        });
    }
    if (m_peerEnded) {
        endAfterUnreadBytes();
        return;
    }
    receive();
}

void SocketEngine::serveReadsWhileConnected() {
    if (m_status.state() == State::Connected) {
        serveReads();
    }
}

// The peer has ended its stream. Bytes it sent before are still handed to the reads that ask for
// them: the delegate may ask from the calls on their way to it, so the end waits behind those
// calls, and comes once no read is asked for or one asks for more than came.
void SocketEngine::endAfterUnreadBytes() {
    if (!m_reads.empty() || !m_reads.hasBytes()) {
        finish(socketError(SocketErrorCode::ClosedByPeer));
        return;
    }
    // Behind every call made so far, delegate or not; an older check, ahead of some of them, does
    // nothing.
    m_reports->close();
    m_relay->postTask([weak = weak_from_this(), generation = m_generation, check = ++m_endCheck] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::lock_guard lock(self->m_mutex);
        if (generation != self->m_generation || check != self->m_endCheck ||
            self->m_status.state() != State::Connected) {
            return;
        }
        if (self->m_reads.empty()) {
            self->finish(socketError(SocketErrorCode::ClosedByPeer));  // none was asked for
        } else {
            self->serveReads();
        }
    });
}

void SocketEngine::receive() {
    const size_t wanted = m_reads.wanted();
    if (m_receiving || m_release || wanted == 0) {
        return;
    }
    m_receiving = true;
    m_link->chunk().resize(wanted);
    m_link->socket().async_read_some(
        boost::asio::buffer(m_link->chunk()),
        [self = shared_from_this(), link = m_link, generation = m_generation](const ErrorCode& error, size_t n) {
            std::lock_guard lock(self->m_mutex);
            self->received(generation, *link, error, n);
        });
}

void SocketEngine::received(uint64_t generation, const SocketLink& link, const ErrorCode& error, size_t count) {
    if (generation != m_generation) {
        return;
    }
    m_receiving = false;
    if (m_status.state() == State::Closing) {
        receivedWhileClosing(error);
        return;
    }
    if (m_release) {
        if (!error) {
            m_reads.append(link.chunk().data(), count);
        }
        completeRelease();
        return;
    }
    if (error == boost::asio::error::eof && m_reads.hasBytes()) {
        m_peerEnded = true;
        serveReads();
        return;
    }
    if (error) {
        finish(errorFrom(error));
        return;
    }
    m_reads.append(link.chunk().data(), count);
    serveReads();
}

// On the I/O thread, with no receive in flight.
void SocketEngine::completeRelease() {
    auto promise = std::move(m_release);
    const std::optional<int> fd = m_link->release();
    ReleasedSocket released{fd.value_or(-1), m_reads.takeBytes()};
    m_status.enter(State::Disconnected);
    ++m_generation;
    m_reads.clearReads();
    m_reads.clearBytes();
    m_writes.clear();
    m_link.reset();
    if (fd) {
        promise->set_value(std::move(released));
    } else {
        promise->set_value(std::nullopt);
    }
}

}  // namespace plat::net::detail
