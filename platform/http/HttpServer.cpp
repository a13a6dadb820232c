/*
 * Accepts TCP sockets and turns each admitted one into a session paired with a connection object.
 * An accepted socket passes from the I/O thread to the serial connection queue, where the peer
 * filter and the factory run, and back to the I/O thread to be served. The acceptor and the set of
 * sessions belong to the I/O thread and need no lock; the settings sit behind a mutex and are
 * copied out before use. start() and stop() change the acceptor through a synchronous call on the
 * I/O thread.
 */
#include "platform/http/HttpServer.h"

#include "platform/http/HttpSession.h"
#include "platform/net/IoService.h"
#include "platform/net/SocketError.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <sys/socket.h>
#include <unistd.h>
#include <mutex>
#include <set>

namespace plat::http {

namespace asio = boost::asio;
using asio::ip::tcp;

// The server's state, apart from HttpServer itself: pending accepts and posted work hold a
// shared_ptr to it, so it outlives the server object until they have run.
class HttpServer::Impl : public std::enable_shared_from_this<HttpServer::Impl> {
public:
    explicit Impl(DispatchQueue queue) : queue(std::move(queue)) {}

    // The factory runs outside the lock: it may read the server's settings.
    std::shared_ptr<HttpConnection> makeConnection() {
        ConnectionFactory made;
        {
            std::lock_guard lock(mutex);
            made = factory;
        }
        if (made) {
            return made();
        }
        auto plain = std::make_shared<HttpConnection>();
        plain->setQuickHooks(true);  // files under the document root
        return plain;
    }

    // Copied when a session is made, so a later change of the body limit or document root reaches
    // new sessions and not running ones.
    detail::HttpSession::Limits limits() {
        std::lock_guard lock(mutex);
        return {bodyLimit, documentRoot};
    }

    // Makes the session where the connection is made (the connection queue or the caller), so the
    // first request's time-out counts from there; serving starts on the I/O thread.
    std::shared_ptr<detail::HttpSession> makeSession(tcp::socket socket, std::shared_ptr<HttpConnection> connection) {
        // Weak, because the set below owns the session and the session owns this callback; a
        // strong reference would close a cycle.
        std::weak_ptr<Impl> weak = shared_from_this();
        auto session = std::make_shared<detail::HttpSession>(std::move(socket), std::move(connection), queue, limits(),
                                                             [weak](detail::HttpSession* ended) {
                                                                 if (auto self = weak.lock()) {
                                                                     self->forget(ended);
                                                                 }
                                                             });
        session->armFirstRequest();
        return session;
    }

    // On the I/O thread.
    void serve(const std::shared_ptr<detail::HttpSession>& session, bool accepted) {
        // The server may have stopped while the accepted socket was on the connection queue. A
        // socket from serveConnectedSocket() needs no listener and skips the check.
        if (accepted && !acceptor) {
            session->stop();
            return;
        }
        // Inserted before start(), which can end the session at once on bytes already buffered;
        // forget() must then find it.
        sessions.insert(session);
        session->start();
    }

    // The filter is copied and called outside the lock, so it may use the server's own settings.
    bool admits(const tcp::socket& socket) {
        PeerFilter filter;
        {
            std::lock_guard lock(mutex);
            filter = peerFilter;
        }
        if (!filter) {
            return true;
        }
        boost::system::error_code error;
        auto address = socket.remote_endpoint(error).address();
        // An IPv4 peer on an IPv6 socket is given in plain IPv4 form, so the filter sees one
        // spelling of it.
        if (address.is_v6() && address.to_v6().is_v4_mapped()) {
            address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
        }
        // With a filter set, a peer whose address cannot be read, for instance because it has
        // already gone, is refused.
        return !error && filter(address.to_string());
    }

    void accepted(tcp::socket socket) {
        // A socket can be moved but not copied; holding it through a shared_ptr keeps the lambda
        // copyable.
        auto shared = std::make_shared<tcp::socket>(std::move(socket));
        queue.async([self = shared_from_this(), shared] {
            // A factory that returns null turns the peer away just as the filter does.
            auto connection = self->admits(*shared) ? self->makeConnection() : nullptr;
            if (!connection) {
                boost::system::error_code ignored;
                shared->close(ignored);
                return;
            }
            auto session = self->makeSession(std::move(*shared), connection);
            asio::post(IoService::shared().context(), [self, session] { self->serve(session, true); });
        });
    }

    // Reached from a session's end with its bare address, hence the search by pointer instead of a
    // lookup by key.
    void forget(detail::HttpSession* ended) {
        for (auto it = sessions.begin(); it != sessions.end(); ++it) {
            if (it->get() == ended) {
                // The session may be running: let it finish before it goes.
                asio::post(IoService::shared().context(), [keep = *it] {});
                sessions.erase(it);
                return;
            }
        }
    }

    // Keeps one accept pending: its completion handler starts the next, until the acceptor is
    // closed or replaced.
    void acceptNext() {
        if (!acceptor) {
            return;
        }
        acceptor->async_accept([self = shared_from_this(), acceptor = acceptor](const boost::system::error_code& error,
                                                                                tcp::socket socket) {
            // The handler remembers the acceptor it was started on. After a stop, or a stop and a
            // new start, the member differs and this chain ends instead of running beside the new
            // one.
            if (self->acceptor != acceptor) {
                return;
            }
            if (!error) {
                self->accepted(std::move(socket));
            } else if (error == asio::error::operation_aborted) {
                return;
            }
            // An accept that failed for a reason other than cancellation also gets here, so
            // listening goes on.
            self->acceptNext();
        });
    }

    // On the I/O thread.
    void stopAll() {
        if (acceptor) {
            boost::system::error_code ignored;
            acceptor->close(ignored);
            acceptor.reset();
        }
        // Walks a copy, because stopping a session calls forget(), which erases from the set
        // during the loop.
        auto live = sessions;
        for (const auto& session : live) {
            session->stop();
        }
        sessions.clear();
    }

    DispatchQueue queue;
    std::mutex mutex;  // guards the settings below
    ConnectionFactory factory;
    PeerFilter peerFilter;
    uint16_t port = 0;
    std::string bindAddress;
    std::filesystem::path documentRoot;
    uint64_t bodyLimit = kDefaultBodyLimit;
    // The port really bound, which differs from the one set when that is 0.
    uint16_t listeningPort = 0;
    bool running = false;

    // I/O thread only.
    std::shared_ptr<tcp::acceptor> acceptor;
    // Owns the sessions being served; leaving the set is what lets one be destroyed.
    std::set<std::shared_ptr<detail::HttpSession>> sessions;
};

std::shared_ptr<HttpServer> HttpServer::create(ConnectionFactory factory) {
    // The constructor is private, so std::make_shared cannot be used.
    std::shared_ptr<HttpServer> server(new HttpServer);
    server->setConnectionFactory(std::move(factory));
    return server;
}

// m_queue is declared before m_impl and so is ready when it is passed to Impl.
HttpServer::HttpServer()
    : m_queue(DispatchQueue::serial("plat.http.HttpServer")), m_impl(std::make_shared<Impl>(m_queue)) {}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::setConnectionFactory(ConnectionFactory factory) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->factory = std::move(factory);
}

void HttpServer::setPeerFilter(PeerFilter filter) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->peerFilter = std::move(filter);
}

void HttpServer::setPort(uint16_t port) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->port = port;
}

void HttpServer::setBindAddress(const std::string& address) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->bindAddress = address;
}

void HttpServer::setDocumentRoot(const std::filesystem::path& root) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->documentRoot = root;
}

std::filesystem::path HttpServer::documentRoot() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->documentRoot;
}

void HttpServer::setBodyLimit(uint64_t bytes) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->bodyLimit = bytes;
}

uint64_t HttpServer::bodyLimit() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->bodyLimit;
}

// Holds the lock from the check of the running flag until it is set, so two calls at once cannot
// both start listening. Returns nothing on success.
std::optional<Error> HttpServer::start() {
    std::unique_lock lock(m_impl->mutex);
    if (m_impl->running) {
        return net::socketError(net::SocketErrorCode::BadConfig);
    }
    boost::system::error_code error;
    auto address = asio::ip::make_address(m_impl->bindAddress.empty() ? "0.0.0.0" : m_impl->bindAddress, error);
    // Host names fail here as BadParam: the text is parsed as an address and not looked up.
    if (error) {
        return net::socketError(net::SocketErrorCode::BadParam);
    }
    auto acceptor = std::make_shared<tcp::acceptor>(IoService::shared().context());
    tcp::endpoint endpoint(address, m_impl->port);
    acceptor->open(endpoint.protocol(), error);
    // Each step runs only while no error is set, so the first failure is the one reported.
    if (!error) {
        // Lets the port be bound again while old connections on it are still in TIME_WAIT.
        acceptor->set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor->bind(endpoint, error);
    }
    if (!error) {
        acceptor->listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        return net::posixError(error.value());
    }
    // Asks the socket for its port, since the system picks one when port 0 was bound.
    m_impl->listeningPort = acceptor->local_endpoint(error).port();
    m_impl->running = true;
    // Released before waiting for the I/O thread, so work there that needs the mutex cannot
    // deadlock with this call.
    lock.unlock();
    IoService::shared().sync([impl = m_impl, acceptor] {
        impl->acceptor = acceptor;
        impl->acceptNext();
    });
    return std::nullopt;
}

bool HttpServer::isRunning() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->running;
}

uint16_t HttpServer::listeningPort() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->running ? m_impl->listeningPort : 0;
}

// May be called when not listening: the sessions made from connected sockets are still ended.
// Returns after the I/O thread has done so.
void HttpServer::stop() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->running = false;
        m_impl->listeningPort = 0;
    }
    IoService::shared().sync([impl = m_impl] { impl->stopAll(); });
}

std::shared_ptr<HttpConnection> HttpServer::serveConnectedSocket(int fileDescriptor,
                                                                 std::shared_ptr<HttpConnection> connection,
                                                                 Data readAhead) {
    if (!connection) {
        connection = m_impl->makeConnection();
    }
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The address family is needed to wrap the descriptor. On failure it is closed here, as the
    // caller gave it up with the call.
    if (::getsockname(fileDescriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fileDescriptor);
        return nullptr;
    }
    auto protocol = address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4();
    boost::system::error_code error;
    tcp::socket socket(IoService::shared().context());
    socket.assign(protocol, fileDescriptor, error);
    // A failed assign() has not taken the descriptor; after a successful one the socket closes it.
    if (error) {
        ::close(fileDescriptor);
        return nullptr;
    }
    auto session = m_impl->makeSession(std::move(socket), connection);
    // Comes before serve() is posted, because the session parses what is buffered before it reads
    // from the socket.
    session->preload(readAhead);
    asio::post(IoService::shared().context(), [impl = m_impl, session] { impl->serve(session, false); });
    return connection;
}

}  // namespace plat::http
