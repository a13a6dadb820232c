#pragma once
// An asynchronous IPv4 UDP socket in the delegate-and-tag style. Every call returns at once; the
// work runs on the process's one I/O thread and its results reach the delegate on the dispatch
// queue given at creation, one call at a time and in order. Hosts are IP address literals.
//
// The system socket is made on the calling thread (in that thread's network namespace) by the
// first of enableBroadcast(), bind() or send(); a send on an unbound socket binds it to a free
// port. Datagrams are sent one after the other in the order given; each reports did send or did
// not send with its tag. A send time-out reads plat::Clock as TcpSocket's time-outs do (with a
// manual clock, only advancing time expires it); kNoTimeout never expires.
//
// close() drops pending sends (they report nothing) and reports udpSocketDidClose once, with no
// error; a receive failure closes the socket with that error. After a close the socket may be
// bound again. Dropping the last reference closes it without telling the delegate.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat::net {

class UdpSocket;

class UdpSocketDelegate {
public:
    virtual ~UdpSocketDelegate() = default;
    virtual void udpSocketDidReceive(UdpSocket& /*socket*/, const Data& /*data*/, const std::string& /*host*/,
                                     uint16_t /*port*/) {}
    virtual void udpSocketDidSend(UdpSocket& /*socket*/, long /*tag*/) {}
    virtual void udpSocketDidNotSend(UdpSocket& /*socket*/, long /*tag*/, const Error& /*error*/) {}
    virtual void udpSocketDidClose(UdpSocket& /*socket*/, const std::optional<Error>& /*error*/) {}
};

class UdpSocket {
public:
    static constexpr double kNoTimeout = -1.0;
    static constexpr size_t kMaxDatagram = 65536;

    static std::shared_ptr<UdpSocket> create(std::weak_ptr<UdpSocketDelegate> delegate, DispatchQueue queue);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    std::optional<Error> enableBroadcast(bool enabled);
    // Binds to `port` (0: any free port) on `address` ("": every interface). Fails when the socket
    // is already bound or the port is taken.
    std::optional<Error> bind(uint16_t port, const std::string& address = "");
    // Delivers every datagram that arrives from now on. The socket must be bound.
    std::optional<Error> beginReceiving();
    void send(Data data, const std::string& host, uint16_t port, double timeout, long tag);
    void close();

    bool isClosed() const;
    uint16_t localPort() const;

    class Impl;

private:
    UdpSocket() = default;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat::net
