#include "platform/net/TcpSocket.h"

#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/Farewells.h"
#include "platform/net/AsioSupport.h"
#include "platform/net/DelegateRelay.h"
#include "platform/net/IoService.h"
#include "platform/net/KeepAlive.h"
#include "platform/net/SocketError.h"

#include <boost/asio/write.hpp>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

namespace plat::net {

using boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using namespace detail;

namespace {

constexpr size_t kChunk = 64 * 1024;      // most one receive asks the system for
constexpr size_t kReadAhead = 64 * 1024;  // buffered beyond the current read, to notice a closing peer
constexpr size_t kGatherWrites = 64;      // most queued writes handed to the system in one call

// One connection's system socket and receive buffer; handlers keep it alive until they have run.
struct Link {
    explicit Link(tcp::socket made) : socket(std::move(made)), fd(socket.native_handle()) {}
    tcp::socket socket;
    const int fd;  // for sends and queries under the lock, which leave the Asio object alone
    std::vector<uint8_t> chunk;
};

// Writes handed to the system in one call, kept alive until it has taken them.
struct Gathered {
    std::shared_ptr<Link> link;
    uint64_t generation = 0;
    std::vector<::iovec> pieces;
    std::vector<std::shared_ptr<const Data>> held;
};

struct WriteOp {
    std::shared_ptr<const Data> data;
    double timeout;
    long tag;
    bool drained = false;
};

// How many unsent bytes let the socket count as writable; 0 restores the system's setting.
void setUnsentLimit(tcp::socket& socket, int bytes) {
    ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

struct ReadOp {
    size_t length = 0;  // for a read to a length
    Data delimiter;     // for a read to a delimiter
    size_t maxLength = 0;
    double timeout;
    long tag;
    uint64_t id = 0;  // set when the read starts
};

void closeLink(const std::shared_ptr<Link>& link) {
    ErrorCode ignored;
    link->socket.close(ignored);
}

// Closes at once, dropping what is still unsent: the peer hears a reset rather than waiting
// behind bytes it does not read.
void abortLink(const std::shared_ptr<Link>& link) {
    ErrorCode ignored;
    link->socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    link->socket.close(ignored);
}

}  // namespace

// Public calls and I/O handlers meet under m_mutex. Asio objects are touched only on the I/O
// thread, except that connect() opens the system socket on the caller's thread before handing it on.
class TcpSocket::Impl : public std::enable_shared_from_this<Impl> {
public:
    // Closing: a local close lets the writes issued before it leave, then ends our side of the
    // stream; the owner has heard the end already.
    enum class State { Idle, Connecting, Connected, Closing, Disconnected };
    using Relay = DelegateRelay<TcpSocket, TcpSocketDelegate>;

    Impl(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue)
        : m_relay(std::make_shared<Relay>(std::move(delegate), std::move(queue))) {}

    mutable std::mutex m_mutex;
    const std::shared_ptr<Relay> m_relay;
    State m_state = State::Idle;
    uint64_t m_generation = 0;  // one per connection: handlers and time-outs of older ones do nothing
    uint64_t m_operation = 0;   // numbers reads, writes and their time-outs
    std::shared_ptr<Link> m_link;
    std::string m_host;
    uint16_t m_port = 0;
    uint16_t m_localPort = 0;
    std::deque<WriteOp> m_writes;
    bool m_writing = false;                 // the front write is on its way
    bool m_sending = false;                 // a system write of the queue's front is in flight
    size_t m_frontSent = 0;                 // bytes of the front write the system has taken
    std::optional<double> m_writeDeadline;  // Clock time the front write fails at
    // One time-out check at a time serves all writes: it re-arms for the front write's deadline.
    std::optional<double> m_writeCheckAt;
    uint64_t m_writeCheckGeneration = 0;
    std::deque<ReadOp> m_reads;
    bool m_receiving = false;
    Data m_pending;                                                          // received, not yet read
    std::shared_ptr<std::promise<std::optional<ReleasedSocket>>> m_release;  // asked for, not yet done
    // The peer ended its stream while received bytes waited to be read: the end is reported once
    // no read takes more of them.
    bool m_peerEnded = false;
    uint64_t m_endCheck = 0;  // numbers the checks of that end; only the newest one decides
    // While closing: the bound on the time without progress, the bytes still on their way when
    // they last fell and when that was, whether our end went out, and the goodbye's hold on a quit.
    double m_closeBound = 0;
    size_t m_closeLeft = 0;
    double m_closeProgressAt = 0;
    bool m_endSent = false;
    Farewells::Token m_farewell;
    // Tags of finished writes whose report is on its way to the delegate and still takes more.
    // Under m_writtenLock as well, which the report takes alone: a report never waits for a send
    // that holds m_mutex.
    std::mutex m_writtenLock;
    std::shared_ptr<std::vector<long>> m_written;

    // Under m_mutex: what finishes after this starts a report of its own.
    void closeWrittenBatch() {
        std::lock_guard lock(m_writtenLock);
        m_written.reset();
    }

    // Under m_mutex: a finished write's report has not reached the delegate's queue yet.
    bool reportOnItsWay() {
        std::lock_guard lock(m_writtenLock);
        return m_written != nullptr;
    }

    // Under m_mutex. What is told after this call is told after it.
    void notify(Relay::Call call) {
        closeWrittenBatch();
        m_relay->post(std::move(call));
    }

    // Under m_mutex: a finished write joins the report on its way to the delegate, while nothing
    // else was told since; otherwise it starts a new one. Writes finished back to back thus reach
    // the delegate in one hop, each in its turn.
    void reportWritten(long tag) {
        std::shared_ptr<std::vector<long>> batch;
        {
            std::lock_guard lock(m_writtenLock);
            if (m_written) {
                m_written->push_back(tag);
                return;
            }
            batch = m_written = std::make_shared<std::vector<long>>(1, tag);
        }
        m_relay->postEither([weak = weak_from_this(), batch](TcpSocketDelegate*, TcpSocket* socket) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            std::vector<long> tags;
            {
                std::lock_guard lock(self->m_writtenLock);
                if (self->m_written == batch) {
                    self->m_written.reset();
                }
                tags.swap(*batch);
            }
            for (long tag : tags) {
                auto delegate = self->m_relay->delegate();  // a delegate cleared meanwhile hears no more
                if (!delegate || !socket) {
                    return;
                }
                delegate->socketDidWrite(*socket, tag);
            }
        });
    }

    void schedulePump() {
        IoService::shared().post([self = shared_from_this()] {
            std::lock_guard lock(self->m_mutex);
            self->pump();
        });
    }

    void armTimeout(double seconds, uint64_t id, SocketErrorCode code) {
        afterTimeout(seconds, [self = weak_from_this(), generation = m_generation, id, code] {
            if (auto impl = self.lock()) {
                std::lock_guard lock(impl->m_mutex);
                impl->timedOut(generation, id, code);
            }
        });
    }

    void timedOut(uint64_t generation, uint64_t id, SocketErrorCode code) {
        if (generation != m_generation) {
            return;
        }
        bool live = (code == SocketErrorCode::ConnectTimeout && m_state == State::Connecting) ||
                    (code == SocketErrorCode::ReadTimeout && !m_reads.empty() && m_reads.front().id == id);
        if (live) {
            finish(socketError(code));
        }
    }

    // Ends the connection once: drops what is pending and tells the delegate. With `linger` (a
    // local close of a connected socket), the writes queued still leave first (beginClose()). An
    // error while closing ends the close, unreported.
    void finish(std::optional<Error> error, std::optional<double> linger = std::nullopt) {
        if (m_release) {
            m_release->set_value(std::nullopt);
            m_release.reset();
        }
        if (m_state == State::Closing) {
            if (error) {
                endClose(false);
            }
            return;
        }
        if (m_state != State::Connecting && m_state != State::Connected) {
            m_reads.clear();
            m_writes.clear();
            return;
        }
        if (m_state == State::Connected && linger) {
            beginClose(*linger);
        } else {
            m_state = State::Disconnected;
            ++m_generation;
            m_writes.clear();
            m_writing = m_sending = false;
            m_frontSent = 0;
            IoService::shared().post([link = std::move(m_link)] { closeLink(link); });
        }
        m_reads.clear();
        m_pending.clear();
        m_receiving = m_receiving && m_state == State::Closing;
        m_peerEnded = m_peerEnded && m_state == State::Closing;
        m_writeDeadline.reset();
        m_host.clear();
        m_port = m_localPort = 0;
        notify([error = std::move(error)](TcpSocketDelegate& delegate, TcpSocket& socket) {
            delegate.socketDidDisconnect(socket, error);
        });
    }

    // A local close: the writes queued go on leaving through the same queue, unreported; once the
    // last is handed over our side of the stream ends. What the peer still sends is dropped. The
    // close ends when the peer has taken everything and closed too, or after `bound` seconds of
    // plat::Clock in which nothing more reached it: with a reset while bytes were still on their way.
    void beginClose(double bound) {
        m_state = State::Closing;
        m_closeBound = bound;
        m_closeLeft = bytesOnTheirWay();
        m_closeProgressAt = Clock::now();
        m_endSent = false;
        m_farewell = Farewells::begin();
        armCloseCheck();
        IoService::shared().post([self = shared_from_this(), generation = m_generation] {
            std::lock_guard lock(self->m_mutex);
            if (generation == self->m_generation && self->m_state == State::Closing) {
                self->sendQueued();
                self->receive();
            }
        });
    }

    // Under m_mutex while closing: bytes that have not reached the peer yet, queued here or held by
    // the system unacknowledged (our end included once it went out).
    size_t bytesOnTheirWay() const {
        size_t queued = 0;
        for (const WriteOp& op : m_writes) {
            queued += op.data->size();
        }
        queued -= std::min(queued, m_frontSent);
        int held = 0;
        if (::ioctl(m_link->fd, SIOCOUTQ, &held) != 0 || held < 0) {
            held = 0;
        }
        return queued + size_t(held);
    }

    void armCloseCheck() {
        const double every = std::clamp(m_closeBound / 8, 0.005, 0.1);
        // Held weakly: what is on its way holds the socket, and a clock nobody moves holds nothing.
        afterTimeout(every, [weak = weak_from_this(), generation = m_generation] {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                self->checkClose(generation);
            }
        });
    }

    void checkClose(uint64_t generation) {
        if (generation != m_generation || m_state != State::Closing) {
            return;
        }
        const size_t left = bytesOnTheirWay();
        const double now = Clock::now();
        if (left < m_closeLeft) {
            m_closeLeft = left;
            m_closeProgressAt = now;
        }
        if (m_endSent && left == 0) {
            // Everything and our end reached the peer: the goodbye has left.
            m_farewell.done();
            if (m_peerEnded) {
                endClose(false);
                return;
            }
        }
        if (now + 1e-9 >= m_closeProgressAt + m_closeBound) {
            endClose(left > 0);
            return;
        }
        armCloseCheck();
    }

    // On the I/O thread, once the last write is handed over: our side of the stream ends after it.
    void endOurSide() {
        if (m_endSent) {
            return;
        }
        m_endSent = true;
        ErrorCode ignored;
        m_link->socket.shutdown(tcp::socket::shutdown_send, ignored);
    }

    // While closing, a receive brought bytes (dropped), the peer's end, or an error.
    void receivedWhileClosing(const ErrorCode& error) {
        if (!error) {
            receive();
        } else if (error == boost::asio::error::eof) {
            m_peerEnded = true;  // it may still read what we send
            if (m_endSent && bytesOnTheirWay() == 0) {
                endClose(false);
            }
        } else {
            endClose(false);
        }
    }

    void endClose(bool reset) {
        m_state = State::Disconnected;
        ++m_generation;
        m_writes.clear();
        m_writing = m_sending = m_receiving = false;
        m_peerEnded = m_endSent = false;
        m_frontSent = 0;
        IoService::shared().post([link = std::move(m_link), reset] { reset ? abortLink(link) : closeLink(link); });
        m_farewell.done();
    }

    void becomeConnected() {
        m_state = State::Connected;
        ErrorCode error;
        // Each write is a whole message: it leaves at once instead of waiting for the peer's
        // acknowledgement of the last one.
        m_link->socket.set_option(tcp::no_delay(true), error);
        auto local = m_link->socket.local_endpoint(error);
        m_localPort = error ? 0 : local.port();
        auto remote = m_link->socket.remote_endpoint(error);
        if (!error) {
            m_host = hostText(remote.address());
            m_port = remote.port();
        }
    }

    void notifyConnected() {
        notify([host = m_host, port = m_port](TcpSocketDelegate& delegate, TcpSocket& socket) {
            delegate.socketDidConnect(socket, host, port);
        });
    }

    void connected(uint64_t generation, const ErrorCode& error) {
        if (generation != m_generation || m_state != State::Connecting) {
            return;
        }
        if (error) {
            finish(errorFrom(error));
            return;
        }
        becomeConnected();
        // What was queued meanwhile starts (and its time-outs run) before the delegate hears.
        if (!m_writes.empty()) {
            startWrite();
        }
        startFrontRead();
        notifyConnected();
        serveReads();
    }

    // On the I/O thread, under m_mutex.
    void pump() {
        if (m_state != State::Connected) {
            return;
        }
        if (!m_writing && !m_writes.empty()) {
            startWrite();
        }
        serveReads();
    }

    // On the I/O thread: starts the front write.
    void startWrite() {
        beginWrite(0);
        sendQueued();
    }

    // Starts the front write, of which the system has taken `sent` bytes already: its time-out runs
    // from here. Off the I/O thread the caller then asks it to send with askToSend(), once m_mutex
    // is let go (woken while it is held, the I/O thread would only wait for it).
    void beginWrite(size_t sent) {
        m_writing = true;
        m_frontSent = sent;
        setWriteDeadline(m_writes.front().timeout);
    }

    void askToSend() {
        IoService::shared().post([self = shared_from_this()] {
            std::lock_guard lock(self->m_mutex);
            self->sendQueued();
        });
    }

    void setWriteDeadline(double timeout) {
        if (timeout < 0 || m_state == State::Closing) {
            m_writeDeadline.reset();
            return;
        }
        const double deadline = Clock::now() + timeout;
        m_writeDeadline = deadline;
        const bool checkPending = m_writeCheckAt && m_writeCheckGeneration == m_generation;
        if (!checkPending || *m_writeCheckAt > deadline) {
            armWriteCheck(deadline, timeout);
        }
    }

    void armWriteCheck(double deadline, double delay) {
        m_writeCheckAt = deadline;
        m_writeCheckGeneration = m_generation;
        afterTimeout(delay, [self = weak_from_this(), generation = m_generation, deadline] {
            if (auto impl = self.lock()) {
                std::lock_guard lock(impl->m_mutex);
                impl->checkWriteDeadline(generation, deadline);
            }
        });
    }

    void checkWriteDeadline(uint64_t generation, double armedFor) {
        if (generation != m_generation) {
            return;
        }
        if (m_writeCheckAt == armedFor) {
            m_writeCheckAt.reset();
        }
        if (!m_writing || !m_writeDeadline) {
            return;
        }
        const double now = Clock::now();
        if (now + 1e-9 >= *m_writeDeadline) {
            finish(socketError(SocketErrorCode::WriteTimeout));
        } else if (!m_writeCheckAt || *m_writeCheckAt > *m_writeDeadline) {
            armWriteCheck(*m_writeDeadline, *m_writeDeadline - now);
        }
    }

    // On the I/O thread, under m_mutex: hands the system the rest of the front write and the
    // writes queued behind it in one scatter-gather call. A drained write ends the call: what
    // follows it waits until it has drained. Writes issued back to back thus leave in few calls,
    // and their completions reach the delegate together. While closing, the same calls carry the
    // rest of the queue, without waiting for drained writes, and end our side after it.
    void sendQueued() {
        if (m_sending || (m_state != State::Connected && m_state != State::Closing)) {
            return;
        }
        if (m_writes.empty()) {
            if (m_state == State::Closing) {
                endOurSide();
            }
            return;
        }
        if (!m_writing) {
            return;
        }
        // A drained write with nothing left to hand over only waits to drain.
        if (waitsToDrain(m_writes.front()) && m_frontSent >= m_writes.front().data->size()) {
            awaitDrained(m_link, m_generation);
            return;
        }
        auto batch = std::make_shared<Gathered>();
        batch->link = m_link;
        batch->generation = m_generation;
        for (const WriteOp& op : m_writes) {
            if (batch->pieces.size() == kGatherWrites) {
                break;
            }
            const size_t skip = batch->pieces.empty() ? m_frontSent : 0;
            batch->pieces.push_back(
                {const_cast<uint8_t*>(op.data->data()) + skip, op.data->size() - skip});  // only read
            batch->held.push_back(op.data);
            if (waitsToDrain(op)) {
                break;
            }
        }
        m_sending = true;
        // The system call runs after m_mutex is let go, so writes issued meanwhile only queue.
        IoService::shared().post([self = shared_from_this(), batch] { self->transmit(batch); });
    }

    // On the I/O thread, without m_mutex: hands the system a gathered run of writes, or waits for
    // the socket to turn writable when it takes nothing now. The link closes only on this thread.
    void transmit(const std::shared_ptr<Gathered>& batch) {
        ssize_t count = -1;
        int failure = ECANCELED;
        while (batch->link->socket.is_open()) {
            ::msghdr message{};
            message.msg_iov = batch->pieces.data();
            message.msg_iovlen = batch->pieces.size();
            count = ::sendmsg(batch->link->fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
            failure = count < 0 ? errno : 0;
            if (failure != EINTR) {
                break;
            }
        }
        if (failure == EAGAIN || failure == EWOULDBLOCK) {
            batch->link->socket.async_wait(tcp::socket::wait_write,
                                           [self = shared_from_this(), batch](const ErrorCode& error) {
                                               if (!error) {
                                                   self->transmit(batch);
                                                   return;
                                               }
                                               std::lock_guard lock(self->m_mutex);
                                               self->sent(batch->generation, batch->link, error, 0);
                                           });
            return;
        }
        std::lock_guard lock(m_mutex);
        sent(batch->generation, batch->link, ErrorCode(failure, boost::system::system_category()),
             failure ? 0 : size_t(count));
    }

    bool waitsToDrain(const WriteOp& op) const { return op.drained && m_state == State::Connected; }

    void sent(uint64_t generation, const std::shared_ptr<Link>& link, const ErrorCode& error, size_t count) {
        if (generation != m_generation) {
            return;
        }
        m_sending = false;
        if (error) {
            finish(errorFrom(error));
            return;
        }
        m_frontSent += count;
        while (!m_writes.empty() && m_frontSent >= m_writes.front().data->size()) {
            if (waitsToDrain(m_writes.front())) {
                awaitDrained(link, generation);
                return;
            }
            m_frontSent -= m_writes.front().data->size();
            completeFront();
        }
        sendQueued();
        serveReadsWhileConnected();
    }

    void serveReadsWhileConnected() {
        if (m_state == State::Connected) {
            serveReads();
        }
    }

    // Reports the front write done; the next one starts, its time-out running from here.
    void completeFront() {
        long tag = m_writes.front().tag;
        m_writes.pop_front();
        m_writing = !m_writes.empty();
        if (m_writing) {
            setWriteDeadline(m_writes.front().timeout);
        } else {
            m_writeDeadline.reset();
        }
        if (m_state != State::Connected) {
            return;  // the owner heard the end already
        }
        reportWritten(tag);
    }

    // On the I/O thread: with the unsent limit set, the socket turns writable once no more than
    // that waits unsent (the reactor re-checks readiness when the wait is armed).
    void awaitDrained(const std::shared_ptr<Link>& link, uint64_t generation) {
        if (nearlyAllLeft()) {
            drained();  // they left at once
            return;
        }
        m_sending = true;
        setUnsentLimit(link->socket, kDrainedUnsent);
        link->socket.async_wait(tcp::socket::wait_write,
                                [self = shared_from_this(), link, generation](const ErrorCode& error) {
                                    setUnsentLimit(link->socket, 0);
                                    std::lock_guard lock(self->m_mutex);
                                    self->drainedOut(generation, error);
                                });
    }

    void drainedOut(uint64_t generation, const ErrorCode& error) {
        if (generation != m_generation) {
            return;
        }
        m_sending = false;
        if (error) {
            finish(errorFrom(error));
            return;
        }
        // Readiness seen before the limit was set, or a broken connection, also ends the wait while
        // the bytes are still unsent: wait again, or end the connection. A close waits for no drain.
        if (m_state == State::Connected && !nearlyAllLeft()) {
            if (auto broken = brokenConnection()) {
                finish(*broken);
            } else {
                awaitDrained(m_link, m_generation);
            }
            return;
        }
        drained();
    }

    // The drained front write is done: the next one starts.
    void drained() {
        m_frontSent = 0;
        completeFront();
        sendQueued();
        serveReadsWhileConnected();
    }

    // How many buffered bytes complete the front read: nullopt while more must arrive.
    std::optional<size_t> completes(const ReadOp& op) const {
        if (op.delimiter.empty()) {
            return m_pending.size() >= op.length ? std::optional<size_t>(op.length) : std::nullopt;
        }
        auto end = m_pending.begin() + static_cast<std::ptrdiff_t>(std::min(m_pending.size(), op.maxLength));
        auto found = std::search(m_pending.begin(), end, op.delimiter.begin(), op.delimiter.end());
        if (found == end) {
            return std::nullopt;
        }
        return static_cast<size_t>(found - m_pending.begin()) + op.delimiter.size();
    }

    void startFrontRead() {
        if (!m_reads.empty() && m_reads.front().id == 0) {
            ReadOp& op = m_reads.front();
            op.id = ++m_operation;
            armTimeout(op.timeout, op.id, SocketErrorCode::ReadTimeout);
        }
    }

    void serveReads() {
        while (!m_reads.empty()) {
            startFrontRead();
            ReadOp& op = m_reads.front();
            auto count = completes(op);
            if (!count) {
                if (!op.delimiter.empty() && m_pending.size() >= op.maxLength) {
                    finish(socketError(SocketErrorCode::ReadMaxedOut));
                    return;
                }
                break;
            }
            auto split = m_pending.begin() + static_cast<std::ptrdiff_t>(*count);
            Data data(m_pending.begin(), split);
            m_pending.erase(m_pending.begin(), split);
            long tag = op.tag;
            m_reads.pop_front();
            notify([data = std::move(data), tag](TcpSocketDelegate& delegate, TcpSocket& socket) {
                delegate.socketDidRead(socket, data, tag);
            });
        }
        if (m_peerEnded) {
            endAfterUnreadBytes();
            return;
        }
        receive();
    }

    // The peer has ended its stream. Bytes it sent before are still handed to the reads that
    // ask for them: the delegate may ask from the calls on their way to it, so the end waits
    // behind those calls, and comes once no read is asked for or one asks for more than came.
    void endAfterUnreadBytes() {
        if (!m_reads.empty() || m_pending.empty()) {
            finish(socketError(SocketErrorCode::ClosedByPeer));
            return;
        }
        // Behind every call made so far, delegate or not; an older check, ahead of some of them,
        // does nothing.
        closeWrittenBatch();
        m_relay->postTask([weak = weak_from_this(), generation = m_generation, check = ++m_endCheck] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            std::lock_guard lock(self->m_mutex);
            if (generation != self->m_generation || check != self->m_endCheck || self->m_state != State::Connected) {
                return;
            }
            if (self->m_reads.empty()) {
                self->finish(socketError(SocketErrorCode::ClosedByPeer));  // none was asked for
            } else {
                self->serveReads();
            }
        });
    }

    void receive() {
        size_t wanted = kReadAhead;
        if (!m_reads.empty()) {
            const ReadOp& op = m_reads.front();
            wanted = std::max(wanted, op.delimiter.empty() ? op.length : op.maxLength);
        }
        if (m_receiving || m_release || m_pending.size() >= wanted) {
            return;
        }
        m_receiving = true;
        m_link->chunk.resize(std::min(kChunk, wanted - m_pending.size()));
        m_link->socket.async_read_some(
            boost::asio::buffer(m_link->chunk),
            [self = shared_from_this(), link = m_link, generation = m_generation](const ErrorCode& error, size_t n) {
                std::lock_guard lock(self->m_mutex);
                self->received(generation, *link, error, n);
            });
    }

    void received(uint64_t generation, const Link& link, const ErrorCode& error, size_t count) {
        if (generation != m_generation) {
            return;
        }
        m_receiving = false;
        if (m_state == State::Closing) {
            receivedWhileClosing(error);
            return;
        }
        if (m_release) {
            if (!error) {
                m_pending.insert(m_pending.end(), link.chunk.begin(),
                                 link.chunk.begin() + static_cast<std::ptrdiff_t>(count));
            }
            completeRelease();
            return;
        }
        if (error == boost::asio::error::eof && !m_pending.empty()) {
            m_peerEnded = true;
            serveReads();
            return;
        }
        if (error) {
            finish(errorFrom(error));
            return;
        }
        m_pending.insert(m_pending.end(), link.chunk.begin(), link.chunk.begin() + static_cast<std::ptrdiff_t>(count));
        serveReads();
    }

    // On the I/O thread, under m_mutex, with no receive in flight.
    void completeRelease() {
        ReleasedSocket released;
        ErrorCode error;
        released.fileDescriptor = m_link->socket.release(error);
        released.readAhead = std::move(m_pending);
        auto promise = std::move(m_release);
        m_state = State::Disconnected;
        ++m_generation;
        m_reads.clear();
        m_writes.clear();
        m_pending.clear();
        m_host.clear();
        m_port = m_localPort = 0;
        m_link.reset();
        if (error) {
            promise->set_value(std::nullopt);
        } else {
            promise->set_value(std::move(released));
        }
    }

    void queueWrite(std::shared_ptr<const Data> data, double timeout, long tag, bool drained) {
        std::unique_lock lock(m_mutex);
        if (m_state == State::Disconnected || m_state == State::Closing) {
            return;
        }
        // A write with none ahead of it goes to the system at once from the caller's thread; the
        // I/O thread takes over what the system does not take now, and the writes behind it. One
        // issued while the last one's report is still on its way is most likely one of a run: it
        // goes to the I/O thread, which gathers the run into few system calls.
        const bool lone =
            m_state == State::Connected && !m_writing && m_writes.empty() && !m_release && !reportOnItsWay();
        size_t taken = 0;
        if (lone) {
            taken = sendNow(*data);
            if (taken == data->size() && (!drained || nearlyAllLeft())) {
                reportWritten(tag);
                return;
            }
        }
        m_writes.push_back({std::move(data), timeout, tag, drained});
        if (m_state != State::Connected || m_writing) {
            return;
        }
        beginWrite(taken);
        if (IoService::shared().isCurrent()) {
            sendQueued();
            return;
        }
        lock.unlock();
        askToSend();
    }

    // Under m_mutex, on an idle connection: what the system takes of `data` at once, without
    // waiting. A failure takes nothing; the I/O thread meets it again and ends the connection.
    size_t sendNow(const Data& data) {
        for (;;) {
            ssize_t n = ::send(m_link->fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) {
                return size_t(n);
            }
            if (errno != EINTR) {
                return 0;
            }
        }
    }

    // Under m_mutex, on a connected socket: bytes the system holds that have not left yet.
    size_t unsentBytes() const {
        int unsent = 0;
        if (::ioctl(m_link->fd, SIOCOUTQNSD, &unsent) != 0 || unsent < 0) {
            return SIZE_MAX;
        }
        return size_t(unsent);
    }

    // Under m_mutex: whether a drained write's bytes have left, all but what may wait unsent.
    bool nearlyAllLeft() const { return unsentBytes() <= size_t(kDrainedUnsent); }

    // Under m_mutex: why the connection broke, or nothing while it stands.
    std::optional<Error> brokenConnection() const {
        int number = 0;
        socklen_t length = sizeof number;
        if (::getsockopt(m_link->fd, SOL_SOCKET, SO_ERROR, &number, &length) == 0 && number != 0) {
            return posixError(number);
        }
        tcp_info info{};
        length = sizeof info;
        if (::getsockopt(m_link->fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
            (info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT)) {
            return std::nullopt;
        }
        return socketError(SocketErrorCode::ClosedByPeer);
    }

    void queueRead(ReadOp op) {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Disconnected || m_state == State::Closing) {
            return;
        }
        m_reads.push_back(std::move(op));
        if (m_state == State::Connected) {
            startFrontRead();
            schedulePump();
        }
    }
};

std::shared_ptr<TcpSocket> TcpSocket::create(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<TcpSocket> socket(new TcpSocket);
    socket->m_impl = std::make_shared<Impl>(std::move(delegate), std::move(queue));
    socket->m_impl->m_relay->setSocket(socket);
    return socket;
}

std::shared_ptr<TcpSocket> TcpSocket::createAccepted(detail::AcceptedSocket&& accepted, DispatchQueue queue) {
    auto socket = create({}, std::move(queue));
    Impl& impl = *socket->m_impl;
    std::lock_guard lock(impl.m_mutex);
    impl.m_link = std::make_shared<Link>(std::move(accepted.socket));
    impl.becomeConnected();
    impl.notifyConnected();
    return socket;
}

TcpSocket::~TcpSocket() {
    m_impl->m_relay->clearDelegate();
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->finish(std::nullopt, kCloseLinger);
}

void TcpSocket::setDelegate(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue) {
    m_impl->m_relay->setDelegate(std::move(delegate), std::move(queue));
    // An accepted connection starts reading only now, so that a close by the peer is not
    // reported before anyone listens.
    std::lock_guard lock(m_impl->m_mutex);
    if (m_impl->m_state == Impl::State::Connected) {
        m_impl->schedulePump();
    }
}

std::optional<Error> TcpSocket::connect(const std::string& host, uint16_t port, double timeout) {
    auto address = parseAddress(host);
    if (!address) {
        return socketError(SocketErrorCode::BadParam);
    }
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.m_mutex);
    if (impl.m_state == Impl::State::Connecting || impl.m_state == Impl::State::Connected ||
        impl.m_state == Impl::State::Closing) {
        return socketError(SocketErrorCode::BadConfig);
    }
    ErrorCode error;
    tcp::socket made(IoService::shared().context());
    made.open(address->is_v4() ? tcp::v4() : tcp::v6(), error);
    if (error) {
        return errorFrom(error);
    }
    KeepAlive::turnOn(made.native_handle());
    impl.m_link = std::make_shared<Link>(std::move(made));
    impl.m_state = Impl::State::Connecting;
    impl.m_pending.clear();
    impl.m_peerEnded = false;
    uint64_t generation = ++impl.m_generation;
    impl.armTimeout(timeout, 0, SocketErrorCode::ConnectTimeout);
    IoService::shared().post(
        [self = impl.shared_from_this(), link = impl.m_link, generation, endpoint = tcp::endpoint(*address, port)] {
            link->socket.async_connect(endpoint, [self, link, generation](const ErrorCode& failure) {
                std::lock_guard lock(self->m_mutex);
                self->connected(generation, failure);
            });
        });
    return std::nullopt;
}

void TcpSocket::write(Data data, double timeout, long tag) {
    m_impl->queueWrite(std::make_shared<const Data>(std::move(data)), timeout, tag, false);
}

void TcpSocket::write(std::shared_ptr<const Data> data, double timeout, long tag) {
    m_impl->queueWrite(data ? std::move(data) : std::make_shared<const Data>(), timeout, tag, false);
}

void TcpSocket::writeDrained(Data data, double timeout, long tag) {
    m_impl->queueWrite(std::make_shared<const Data>(std::move(data)), timeout, tag, true);
}

void TcpSocket::readToLength(size_t length, double timeout, long tag) {
    ReadOp op;
    op.length = length;
    op.timeout = timeout;
    op.tag = tag;
    m_impl->queueRead(std::move(op));
}

void TcpSocket::readToDelimiter(Data delimiter, size_t maxLength, double timeout, long tag) {
    ZK_ASSERT(!delimiter.empty() && maxLength >= delimiter.size(),
              "A delimiter read needs a delimiter and a maximum length that can hold it");
    ReadOp op;
    op.delimiter = std::move(delimiter);
    op.maxLength = maxLength;
    op.timeout = timeout;
    op.tag = tag;
    m_impl->queueRead(std::move(op));
}

void TcpSocket::disconnect() {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->finish(std::nullopt, kCloseLinger);
}

void TcpSocket::disconnectLingering(double linger) {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->finish(std::nullopt, std::max(linger, 0.0));
}

std::optional<ReleasedSocket> TcpSocket::releaseFileDescriptor() {
    std::future<std::optional<ReleasedSocket>> done;
    {
        std::lock_guard lock(m_impl->m_mutex);
        Impl& impl = *m_impl;
        if (impl.m_state != Impl::State::Connected || impl.m_writing || !impl.m_writes.empty() || impl.m_release) {
            return std::nullopt;
        }
        impl.m_release = std::make_shared<std::promise<std::optional<ReleasedSocket>>>();
        done = impl.m_release->get_future();
    }
    IoService::shared().post([self = m_impl->shared_from_this()] {
        std::lock_guard lock(self->m_mutex);
        if (!self->m_release) {
            return;  // ended meanwhile
        }
        if (self->m_receiving) {
            ErrorCode ignored;
            self->m_link->socket.cancel(ignored);  // its handler completes the release
        } else {
            self->completeRelease();
        }
    });
    return done.get();
}

bool TcpSocket::isConnected() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_state == Impl::State::Connected;
}

bool TcpSocket::isDisconnected() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_state != Impl::State::Connecting && m_impl->m_state != Impl::State::Connected;
}

bool TcpSocket::isClosing() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_state == Impl::State::Closing;
}

std::string TcpSocket::connectedHost() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_host;
}

uint16_t TcpSocket::connectedPort() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_port;
}

uint16_t TcpSocket::localPort() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_localPort;
}

}  // namespace plat::net
