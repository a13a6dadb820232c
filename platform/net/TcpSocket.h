#pragma once
// An asynchronous TCP connection in the delegate-and-tag style. Every call returns at once; the
// work runs on the process's one I/O thread and its results reach the delegate on the dispatch
// queue given at creation, one call at a time and in order. Hosts are IP address literals.
//
// Writes and reads queue up in order and may be issued while the connection is still being made;
// they start once it is up. A write with none ahead of it goes to the system at once from the
// caller's thread, without waiting; what the system does not take is left to the I/O thread with
// the writes issued behind it, which it hands over in few calls as the socket turns writable. A
// completion reaches the delegate on the delegate's queue, never inside the call; writes that
// finish while an earlier completion is still on its way join it, and reach the delegate in the
// same hop, each in its turn. Reads and writes issued after the end of a connection are dropped
// until the next connect(). A read completes only with exactly what it asked for: a length, or the
// bytes up to and including a delimiter within `maxLength`. Received bytes are buffered only up to
// what the current read asks for (plus a small read-ahead), never beyond the caller's bound. When
// the peer ends its stream, the bytes it sent before still go to the reads that ask for them, also
// reads the delegate asks for from the calls on their way to it; the end is reported after them.
//
// Time-outs read plat::Clock: an operation fails when Clock time passes its deadline, counted from
// when it starts (a queued write starts when the ones before it are done). With a manual clock
// installed that happens only when the test advances time; the bytes themselves move in real time
// on the I/O thread, so a test waits for traffic with waitUntil() and advances for time-outs.
// A negative time-out (kNoTimeout) never expires.
//
// A write completes once the system has taken its bytes, which may sit in the send buffer (up to
// megabytes) long after. A drained write completes only once they have nearly all left it: at most
// kDrainedUnsent bytes of the stream wait there unsent, so that what the peer has not read yet is
// bounded by its own receive buffer. Pictures go this way, where only the newest counts.
//
// The end of a connection is reported once through socketDidDisconnect: with no error after a
// local disconnect(), else with an error that socketFailure() classifies (connect time-out,
// refused, closed by the peer, read or write time-out, other). Pending reads are dropped. After a
// local disconnect of a connected socket it is closing (isClosing()): the writes already issued
// still leave through the same queue, unreported, for as long as the peer keeps taking bytes, then
// our side of the stream ends, so a goodbye written just before the close arrives whole. A peer
// that takes nothing for kCloseLinger seconds of plat::Clock gets a reset. While closing the
// socket holds a plat::Farewells token, so that a quit waits for it. After a failure pending
// writes are dropped. Dropping the last reference disconnects as disconnect() does, without
// telling the delegate. A peer's end reaches the socket with or without a delegate.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat::net {

namespace detail {
struct AcceptedSocket;
class SocketEngine;
}  // namespace detail

class TcpSocket;

class TcpSocketDelegate {
public:
    virtual ~TcpSocketDelegate() = default;
    virtual void socketDidConnect(TcpSocket& /*socket*/, const std::string& /*host*/, uint16_t /*port*/) {}
    virtual void socketDidRead(TcpSocket& /*socket*/, const Data& /*data*/, long /*tag*/) {}
    virtual void socketDidWrite(TcpSocket& /*socket*/, long /*tag*/) {}
    virtual void socketDidDisconnect(TcpSocket& /*socket*/, const std::optional<Error>& /*error*/) {}
};

// A connection taken out of its TcpSocket: the system socket and the bytes already received.
struct ReleasedSocket {
    int fileDescriptor = -1;
    Data readAhead;
};

class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
public:
    static constexpr double kNoTimeout = -1.0;
    static constexpr int kDrainedUnsent = 16 * 1024;
    // Longest a local disconnect waits while nothing more reaches the peer.
    static constexpr double kCloseLinger = 1.0;

    static std::shared_ptr<TcpSocket> create(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue);
    // A connection accepted by a TcpListener: connected, without a delegate until one is set;
    // nothing is read from it before then.
    static std::shared_ptr<TcpSocket> createAccepted(detail::AcceptedSocket&& accepted, DispatchQueue queue);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    void setDelegate(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue);

    // Starts connecting. An error that is known at once (not an address, already connected or still
    // closing, no socket to be had) is returned and nothing is reported; later failures reach the delegate.
    // The system socket is made on the calling thread, in that thread's network namespace. The
    // connection probes its peer (KeepAlive): a peer gone silent, or one that takes no bytes for
    // KeepAlive::kDeadAfter (11) seconds while bytes wait for it, ends it with an error.
    std::optional<Error> connect(const std::string& host, uint16_t port, double timeout);
    void write(Data data, double timeout, long tag);
    // The same for bytes the caller keeps too: they are held, never copied, until the write ends.
    void write(std::shared_ptr<const Data> data, double timeout, long tag);
    // The time-out covers the wait for the bytes to leave as well.
    void writeDrained(Data data, double timeout, long tag);
    void readToLength(size_t length, double timeout, long tag);
    // Fails with ReadMaxedOut when `maxLength` bytes arrive without the delimiter (which counts
    // towards the length).
    void readToDelimiter(Data delimiter, size_t maxLength, double timeout, long tag);
    // The delegate hears the end at once; the writes issued before still leave, then our side of
    // the stream ends, and what the peer still sends is dropped until it closes (closing with unread
    // bytes would reset the connection). The close ends when the peer has everything and has
    // closed too, or once kCloseLinger seconds of plat::Clock pass in which nothing more reached it.
    void disconnect();
    // The same with `linger` seconds instead of kCloseLinger, for servers whose peer may take
    // longer between reads.
    void disconnectLingering(double linger);
    // Takes the connection out of the socket: the caller owns the returned file descriptor, and
    // the bytes received but not yet read come with it. The socket ends as after disconnect(),
    // without telling the delegate; pending reads are dropped. Nothing while not connected or
    // while a write is queued. Blocks until the I/O thread has let go: never call it from there.
    std::optional<ReleasedSocket> releaseFileDescriptor();

    bool isConnected() const;
    // Not connected, nor connecting: also while the last connection is closing.
    bool isDisconnected() const;
    // A local close is still letting the writes issued before it leave; connect() is refused meanwhile.
    bool isClosing() const;
    // The peer while connected; "" and 0 otherwise.
    std::string connectedHost() const;
    uint16_t connectedPort() const;
    uint16_t localPort() const;

private:
    TcpSocket() = default;
    std::shared_ptr<detail::SocketEngine> m_engine;
};

}  // namespace plat::net
