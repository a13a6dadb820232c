#pragma once
// An embeddable HTTP/1.0 and 1.1 server. It listens on a port (0 lets the system choose) of a
// bound address (every IPv4 interface by default), makes one connection object per accepted
// socket from its factory, and runs every connection hook on its own serial connection queue.
// Sockets are served on an I/O thread of the server's own; request header lines are bounded
// (kMaxHeaderLine) and bodies by bodyLimit() (413 and close beyond it).
//
// The first line of each request must arrive within the connection's readHeaderTimeout, counted
// on plat::Clock; a connection that is too slow or sends a line that is too long is closed.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/http/HttpConnection.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat::http {

class HttpServer : public std::enable_shared_from_this<HttpServer> {
public:
    using ConnectionFactory = std::function<std::shared_ptr<HttpConnection>()>;
    // Decides on an accepted peer by its address, on the connection queue.
    using PeerFilter = std::function<bool(const std::string& host)>;
    static constexpr size_t kMaxHeaderLine = 8190;
    static constexpr uint64_t kDefaultBodyLimit = 64ull << 20;

    // Without a factory the server makes plain HttpConnections (files under the document root).
    static std::shared_ptr<HttpServer> create(ConnectionFactory factory = nullptr);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void setConnectionFactory(ConnectionFactory factory);
    // Accepted sockets whose peer the filter refuses are closed before the factory runs or
    // anything is read. Without a filter every peer is served.
    void setPeerFilter(PeerFilter filter);
    void setPort(uint16_t port);
    // An IP address literal; "" listens on every IPv4 interface.
    void setBindAddress(const std::string& address);
    void setDocumentRoot(const std::filesystem::path& root);
    std::filesystem::path documentRoot() const;
    void setBodyLimit(uint64_t bytes);
    uint64_t bodyLimit() const;
    DispatchQueue connectionQueue() const { return m_queue; }

    // Fails when already running, the address is not one, or the port is taken.
    std::optional<Error> start();
    bool isRunning() const;
    // The port listened on while running; 0 otherwise.
    uint16_t listeningPort() const;
    // Stops listening and closes every connection.
    void stop();

    // Serves a socket this program connected itself (the file descriptor is taken over and
    // closed by the server). Works whether or not the server listens. `readAhead` holds bytes
    // already read from the socket: they are served before anything read later.
    std::shared_ptr<HttpConnection> serveConnectedSocket(int fileDescriptor, std::shared_ptr<HttpConnection> connection,
                                                         Data readAhead = {});

    class Impl;

private:
    HttpServer();
    DispatchQueue m_queue;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat::http
