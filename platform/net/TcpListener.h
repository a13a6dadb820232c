#pragma once
// Listens for TCP connections on every IPv4 interface and hands each accepted connection to its
// delegate, on the dispatch queue given at creation, as a connected TcpSocket that has no
// delegate yet (the listener's delegate gives it one). The listening socket is made on the
// calling thread, in that thread's network namespace. Dropping the last reference closes it.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace plat::net {

class TcpListener;
class TcpSocket;

class TcpListenerDelegate {
public:
    virtual ~TcpListenerDelegate() = default;
    virtual void listenerDidAccept(TcpListener& listener, std::shared_ptr<TcpSocket> socket) = 0;
    // Accepting stopped for a reason other than close().
    virtual void listenerDidFail(TcpListener& /*listener*/, const Error& /*error*/) {}
};

class TcpListener {
public:
    static std::shared_ptr<TcpListener> create(std::weak_ptr<TcpListenerDelegate> delegate, DispatchQueue queue);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // `port` 0 takes any free port. Fails when already listening or the port is taken.
    std::optional<Error> listen(uint16_t port);
    uint16_t localPort() const;
    void close();

    class Impl;

private:
    TcpListener() = default;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat::net
