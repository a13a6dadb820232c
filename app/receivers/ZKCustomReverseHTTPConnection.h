#pragma once
// A link on which a receiver calls the phone over a TCP connection the phone opens. It connects
// to the receiver, announces itself with the JSON-RPC request "reverse" as an HTTP POST, reads the
// answer, and then hands the same connection to an HTTP server connection: from then on the
// receiver sends HTTP requests, each a JSON-RPC call answered by the handler registered for its
// method (404 without one; the connection stays).
//
// The completion callback runs once, at the hand-over, on the callback queue. The disconnect
// callback runs once when the link ends for any reason other than close(): before the hand-over
// (no connection within kConnectTimeout, a closed socket, an answer header that is malformed or
// announces more than kMaxAnswerLength) or after it. close() runs neither.
//
// The link's fields belong to its serial queue (plat::SerialOwner); the socket and the server it
// calls there answer later, on the callback queue.

#include "app/receivers/ZKJSONRPCConnection.h"
#include "app/receivers/ZKJSONRPCObject.h"
#include "app/receivers/ZKJSONRPCRequest.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/SerialOwner.h"
#include "platform/http/HttpMessage.h"
#include "platform/http/HttpServer.h"
#include "platform/net/TcpSocket.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class ZKCustomReverseHTTPConnection : public plat::net::TcpSocketDelegate,
                                      public ZKJSONRPCConnectionDelegate,
                                      public std::enable_shared_from_this<ZKCustomReverseHTTPConnection> {
public:
    using ZKCompletionBlock = std::function<void()>;
    using ZKDisconnectBlock = std::function<void(const std::optional<plat::Error>& error)>;
    // Takes the call, returns what to send back (normally a ZKJSONRPCResponse).
    using ZKReverseBlock =
        std::function<std::shared_ptr<ZKJSONRPCObject>(const std::shared_ptr<ZKJSONRPCRequest>& request)>;

    static constexpr double kConnectTimeout = 10.0;
    static constexpr double kWriteTimeout = 10.0;
    static constexpr long kRequestTag = 123;
    static constexpr long kHeaderLineTag = 10;
    static constexpr long kBodyTag = 11;
    static constexpr size_t kMaxHeaderLine = 8190;
    static constexpr uint64_t kMaxAnswerLength = 1 << 20;

    // Without a callback queue the link makes a serial queue of its own.
    static std::shared_ptr<ZKCustomReverseHTTPConnection> create(const std::string& serviceEndpoint, uint32_t port,
                                                                 std::optional<plat::DispatchQueue> callbackQueue);
    ~ZKCustomReverseHTTPConnection() override;

    // Throws ProgrammingError without a service endpoint.
    void start(ZKCompletionBlock completion, ZKDisconnectBlock disconnect);
    // A missing method or handler throws ProgrammingError; an empty method is ignored.
    void registerBlock(ZKReverseBlock block, const std::optional<std::string>& method);
    void clearBlockForMethod(const std::optional<std::string>& method);
    void close();

    std::string serviceEndpoint() const;
    void setServiceEndpoint(const std::string& serviceEndpoint);
    uint32_t port() const;
    void setPort(uint32_t port);

    void socketDidConnect(plat::net::TcpSocket& socket, const std::string& host, uint16_t port) override;
    void socketDidWrite(plat::net::TcpSocket& socket, long tag) override;
    void socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) override;
    void socketDidDisconnect(plat::net::TcpSocket& socket, const std::optional<plat::Error>& error) override;

    std::shared_ptr<plat::http::HttpResponse> didReceiveHTTPRequestMessage(
        const plat::http::HttpRequest& message) override;
    void JSONRPCConnectionDidDisconnect(ZKJSONRPCConnection& connection,
                                        const std::optional<plat::Error>& error) override;

private:
    ZKCustomReverseHTTPConnection(std::string serviceEndpoint, uint32_t port, plat::DispatchQueue callbackQueue)
        : m_serviceEndpoint(std::move(serviceEndpoint)), m_port(port), m_callbackQueue(std::move(callbackQueue)) {}
    // Runs `change` on the queue later; nothing once the connection is gone.
    void later(std::function<void(ZKCustomReverseHTTPConnection&)> change);
    bool isCurrent(const plat::net::TcpSocket& socket) const;
    void readLine(plat::net::TcpSocket& socket);
    // On the queue.
    void handOver(plat::net::TcpSocket& socket);
    // Runs the disconnect callback once with the error, if it is still set.
    void ended(const std::optional<plat::Error>& error);
    // Closes, then runs the disconnect callback with the error, if it was still set.
    void endWith(const std::optional<plat::Error>& error);

    const plat::SerialOwner m_owner{"lumora.reverse"};  // owns every field below
    std::string m_serviceEndpoint;
    uint32_t m_port;
    plat::DispatchQueue m_callbackQueue;
    ZKCompletionBlock m_completion;
    ZKDisconnectBlock m_disconnect;
    std::shared_ptr<plat::net::TcpSocket> m_socket;
    std::optional<plat::http::HttpMessage> m_message;  // the answer to "reverse" while it is read
    std::shared_ptr<plat::http::HttpServer> m_server;  // serves the connection after the hand-over
    std::shared_ptr<ZKJSONRPCConnection> m_JRHTTPConnection;
    std::map<std::string, ZKReverseBlock> m_blockDictionary;
};
