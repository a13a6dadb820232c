/*
 * Runs an accept loop on the I/O thread and passes each connection, or the error that ends the
 * loop, to the delegate through a relay. listen() opens the socket on the calling thread and posts
 * the first accept; each accepted connection then starts the next one. Callers and the I/O thread
 * share the acceptor, port and generation under one mutex. Opening and closing both raise the
 * generation, so a handler that carries an older number knows its listening socket is gone.
 */
#include "platform/net/TcpListener.h"

#include "platform/net/AsioSupport.h"
#include "platform/net/DelegateRelay.h"
#include "platform/net/IoService.h"
#include "platform/net/SocketError.h"
#include "platform/net/TcpSocket.h"

#include <mutex>

namespace plat::net {

using boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

class TcpListener::Impl : public std::enable_shared_from_this<Impl> {
public:
    using Relay = DelegateRelay<TcpListener, TcpListenerDelegate>;

    // The queue is copied into m_queue before it is moved into the relay. The members' declaration
    // order ensures this, so m_queue must stay declared ahead of m_relay.
    Impl(std::weak_ptr<TcpListenerDelegate> delegate, DispatchQueue queue)
        : m_queue(queue), m_relay(std::make_shared<Relay>(std::move(delegate), std::move(queue))) {}

    mutable std::mutex m_mutex;
    const DispatchQueue m_queue;  // of accepted sockets
    const std::shared_ptr<Relay> m_relay;
    std::shared_ptr<tcp::acceptor> m_acceptor;  // none while closed
    // For example, listen() makes it 1, close() 2 and the next listen() 3; an accept begun under 1
    // is then ignored.
    uint64_t m_generation = 0;
    uint16_t m_localPort = 0;

    // On the I/O thread, under m_mutex.
    void acceptNext() {
        // The handler keeps both this object and the acceptor alive until it has run, even if the
        // listener is destroyed or m_acceptor is moved away meanwhile.
        m_acceptor->async_accept([self = shared_from_this(), acceptor = m_acceptor, generation = m_generation](
                                     const ErrorCode& error, tcp::socket accepted) {
            std::lock_guard lock(self->m_mutex);
            self->accepted(generation, error, std::move(accepted));
        });
    }

    void accepted(uint64_t generation, const ErrorCode& error, tcp::socket socket) {
        // A close cancels the pending accept, whose error must not be reported as a failure. A
        // connection that was accepted just before is closed as `socket` is destroyed.
        if (generation != m_generation) {
            return;
        }
        if (error) {
            // A connection that was reset before it was taken is no reason to stop.
            if (error == boost::asio::error::connection_aborted) {
                acceptNext();
                return;
            }
            m_relay->post([error = detail::errorFrom(error)](TcpListenerDelegate& delegate, TcpListener& listener) {
                delegate.listenerDidFail(listener, error);
            });
            closeAcceptor();
            return;
        }
        auto made = TcpSocket::createAccepted(detail::AcceptedSocket{std::move(socket)}, m_queue);
        m_relay->post([made](TcpListenerDelegate& delegate, TcpListener& listener) {
            delegate.listenerDidAccept(listener, made);
        });
        acceptNext();
    }

    void closeAcceptor() {
        if (!m_acceptor) {
            return;
        }
        ++m_generation;
        m_localPort = 0;
        // The move empties m_acceptor at once, which marks the listener closed, while the socket
        // itself is closed on the I/O thread, where its accepts are started.
        IoService::shared().post([acceptor = std::move(m_acceptor)] {
            ErrorCode ignored;
            acceptor->close(ignored);
        });
    }
};

std::shared_ptr<TcpListener> TcpListener::create(std::weak_ptr<TcpListenerDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<TcpListener> listener(new TcpListener);
    listener->m_impl = std::make_shared<Impl>(std::move(delegate), std::move(queue));
    listener->m_impl->m_relay->setSocket(listener);
    return listener;
}

TcpListener::~TcpListener() {
    m_impl->m_relay->clearDelegate();
    close();
}

std::optional<Error> TcpListener::listen(uint16_t port) {
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.m_mutex);
    if (impl.m_acceptor) {
        return socketError(SocketErrorCode::BadConfig);
    }
    auto acceptor = std::make_shared<tcp::acceptor>(IoService::shared().context());
    ErrorCode error;
    tcp::endpoint endpoint(tcp::v4(), port);
    acceptor->open(endpoint.protocol(), error);
    if (!error) {
        // Must come before bind() to have effect: it lets a fixed port be taken again while old
        // connections on it are still in TIME_WAIT.
        acceptor->set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor->bind(endpoint, error);
    }
    if (!error) {
        acceptor->listen(boost::asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        // The acceptor is still a local here, so a failure at any step closes it on return and
        // leaves the listener free for another listen().
        return detail::errorFrom(error);
    }
    // Asked of the system rather than copied from `port`, since 0 lets the system choose.
    impl.m_localPort = acceptor->local_endpoint(error).port();
    impl.m_acceptor = std::move(acceptor);
    IoService::shared().post([self = impl.shared_from_this(), generation = ++impl.m_generation] {
        std::lock_guard lock(self->m_mutex);
        // If close() ran before this task, m_acceptor is empty and acceptNext() would dereference
        // null.
        if (generation == self->m_generation) {
            self->acceptNext();
        }
    });
    return std::nullopt;
}

uint16_t TcpListener::localPort() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_localPort;
}

void TcpListener::close() {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->closeAcceptor();
}

}  // namespace plat::net
