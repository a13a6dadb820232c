// SocketEngine's lingering close: after a local close the writes issued before it still leave,
// then our end of the stream, while the peer keeps taking bytes.
#include "platform/net/IoService.h"
#include "platform/net/SocketEngine.h"

namespace plat::net::detail {

// A local close: the writes queued go on leaving through the same queue, unreported; once the
// last is handed over our side of the stream ends. What the peer still sends is dropped. The close
// ends when the peer has taken everything and closed too, or after `bound` seconds of plat::Clock
// in which nothing more reached it: with a reset while bytes were still on their way.
void SocketEngine::beginClose(double bound) {
    m_status.enter(State::Closing);
    m_close.begin(bound, bytesOnTheirWay());
    armCloseCheck();
    IoService::shared().post([self = shared_from_this(), generation = m_generation] {
        std::lock_guard lock(self->m_mutex);
        if (generation == self->m_generation && self->m_status.state() == State::Closing) {
            self->sendQueued();
            self->receive();
        }
    });
}

// While closing: bytes that have not reached the peer yet, queued here or held by the system
// unacknowledged (our end included once it went out).
size_t SocketEngine::bytesOnTheirWay() const {
    return m_writes.untaken() + m_link->heldBytes();
}

void SocketEngine::armCloseCheck() {
    // Held weakly: what is on its way holds the socket, and a clock nobody moves holds nothing.
    afterTimeout(m_close.checkEvery(), [weak = weak_from_this(), generation = m_generation] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_mutex);
            self->checkClose(generation);
        }
    });
}

void SocketEngine::checkClose(uint64_t generation) {
    if (generation != m_generation || m_status.state() != State::Closing) {
        return;
    }
    const size_t left = bytesOnTheirWay();
    switch (m_close.step(left, m_peerEnded)) {
        case LingeringClose::Step::Wait:
            armCloseCheck();
            break;
        case LingeringClose::Step::End:
            endClose(false);
            break;
        case LingeringClose::Step::Reset:
            endClose(true);
            break;
    }
}

// On the I/O thread, once the last write is handed over: our side of the stream ends after it.
void SocketEngine::endOurSide() {
    if (m_close.endSent()) {
        return;
    }
    m_close.markEndSent();
    m_link->endOurSide();
}

// While closing, a receive brought bytes (dropped), the peer's end, or an error.
void SocketEngine::receivedWhileClosing(const ErrorCode& error) {
    if (!error) {
        receive();
    } else if (error == boost::asio::error::eof) {
        m_peerEnded = true;  // it may still read what we send
        if (m_close.endSent() && bytesOnTheirWay() == 0) {
            endClose(false);
        }
    } else {
        endClose(false);
    }
}

void SocketEngine::endClose(bool reset) {
    m_status.enter(State::Disconnected);
    ++m_generation;
    m_writes.clear();
    m_receiving = false;
    m_peerEnded = false;
    IoService::shared().post([link = std::move(m_link), reset] { reset ? link->abort() : link->close(); });
    m_close.end();
}

}  // namespace plat::net::detail
