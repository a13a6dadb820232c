#pragma once
// The I/O engine behind a TcpSocket: it makes and ends the connection, moves bytes between the
// system socket and the read and write queues on the I/O thread, runs the time-outs and the
// lingering close, and hands what happened to the delegate relay. Its fields are guarded by one
// lock, which public calls and I/O handlers take in turn; the states that any thread may ask for
// are published to a SocketStatus. Internal to platform/net; includes Asio, so include it only
// from platform/net's .cpp files.

#include "platform/net/AsioSupport.h"
#include "platform/net/DelegateRelay.h"
#include "platform/net/LingeringClose.h"
#include "platform/net/ReadQueue.h"
#include "platform/net/SocketError.h"
#include "platform/net/SocketLink.h"
#include "platform/net/SocketStatus.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/WriteDeadline.h"
#include "platform/net/WriteQueue.h"
#include "platform/net/WriteReports.h"

#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace plat::net::detail {

class SocketEngine : public std::enable_shared_from_this<SocketEngine> {
public:
    using State = SocketStatus::State;
    using Relay = DelegateRelay<TcpSocket, TcpSocketDelegate>;

    SocketEngine(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue);

    Relay& relay() { return *m_relay; }
    const SocketStatus& status() const { return m_status; }

    void adopt(AcceptedSocket&& accepted);
    // Starts reading an accepted connection once a delegate listens.
    void delegateSet();
    std::optional<Error> connect(const boost::asio::ip::address& address, uint16_t port, double timeout);
    void queueWrite(std::shared_ptr<const Data> data, double timeout, long tag, bool drained);
    void queueRead(ReadOp op);
    // A local close: the writes queued still leave first, for up to `linger` seconds without progress.
    void disconnect(double linger);
    std::optional<ReleasedSocket> release();

private:
    // Everything below runs under m_mutex, but transmit().
    void notify(Relay::Call call);
    void schedulePump();
    void pump();
    void armTimeout(double seconds, uint64_t id, SocketErrorCode code);
    void timedOut(uint64_t generation, uint64_t id, SocketErrorCode code);
    void finish(std::optional<Error> error, std::optional<double> linger = std::nullopt);
    void becomeConnected();
    void notifyConnected();
    void connected(uint64_t generation, const boost::system::error_code& error);

    // The lingering close.
    void beginClose(double bound);
    size_t bytesOnTheirWay() const;
    void armCloseCheck();
    void checkClose(uint64_t generation);
    void endOurSide();
    void receivedWhileClosing(const boost::system::error_code& error);
    void endClose(bool reset);

    // The write path.
    bool waitsToDrain(const WriteOp& op) const { return op.drained && m_status.state() == State::Connected; }
    bool nearlyAllLeft() const { return m_link->unsentBytes() <= size_t(TcpSocket::kDrainedUnsent); }
    void beginWrite();
    void askToSend();
    void setWriteDeadline(double timeout);
    void armWriteCheck(const WriteDeadline::Check& check);
    void checkWriteDeadline(uint64_t generation, double armedFor);
    void sendQueued();
    void transmit(const std::shared_ptr<SocketLink>& link, uint64_t generation, const std::shared_ptr<Gathered>& batch);
    // A system call or wait of the front write came back: false for one of an older connection, or
    // one that failed, which ends this connection.
    bool callReturned(uint64_t generation, const boost::system::error_code& error);
    void sent(uint64_t generation, const std::shared_ptr<SocketLink>& link, const boost::system::error_code& error,
              size_t count);
    void completeFront();
    void awaitDrained(const std::shared_ptr<SocketLink>& link, uint64_t generation);
    void drainedOut(uint64_t generation, const boost::system::error_code& error);
    void drained();

    // The read path.
    void startFrontRead();
    void serveReads();
    void serveReadsWhileConnected();
    void endAfterUnreadBytes();
    void receive();
    void received(uint64_t generation, const SocketLink& link, const boost::system::error_code& error, size_t count);
    void completeRelease();

    mutable std::mutex m_mutex;
    const std::shared_ptr<Relay> m_relay;
    const std::shared_ptr<WriteReports> m_reports;
    SocketStatus m_status;
    uint64_t m_generation = 0;  // one per connection: handlers and time-outs of older ones do nothing
    uint64_t m_operation = 0;   // numbers reads, writes and their time-outs
    std::shared_ptr<SocketLink> m_link;
    WriteQueue m_writes;
    WriteDeadline m_writeDeadline;
    ReadQueue m_reads;
    bool m_receiving = false;
    std::shared_ptr<std::promise<std::optional<ReleasedSocket>>> m_release;  // asked for, not yet done
    // The peer ended its stream while received bytes waited to be read: the end is reported once
    // no read takes more of them.
    bool m_peerEnded = false;
    uint64_t m_endCheck = 0;  // numbers the checks of that end; only the newest one decides
    LingeringClose m_close;
};

}  // namespace plat::net::detail
