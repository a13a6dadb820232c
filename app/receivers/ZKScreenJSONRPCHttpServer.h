#pragma once
// The phone-side server a screen box posts its player notifications to. Each accepted connection
// gets a configuration carrying the dispatcher, whose handlers its connection runs on the
// server's one serial queue, never the main queue. Only the allowed peer (the connected box's
// address) is served: any other peer is closed before anything is read, and with none set
// nothing is served. Request bodies are bounded by kBodyLimit (413 beyond it). The dispatcher and
// the allowed peer belong to the server's serial queue: changes are posted, reads wait.

#include "app/receivers/StartCompletionBlock.h"
#include "app/receivers/ZKJSONRPCDispatcher.h"
#include "app/receivers/ZKScreenHTTPConfig.h"
#include "platform/core/SerialOwner.h"
#include "platform/http/HttpServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ZKScreenJSONRPCHttpServer : public std::enable_shared_from_this<ZKScreenJSONRPCHttpServer> {
public:
    // Makes the connection for one accepted socket from its configuration.
    using ConnectionClass =
        std::function<std::shared_ptr<plat::http::HttpConnection>(const std::shared_ptr<ZKScreenHTTPConfig>& config)>;
    static constexpr uint64_t kBodyLimit = 1 << 20;

    static std::shared_ptr<ZKScreenJSONRPCHttpServer> create();
    ~ZKScreenJSONRPCHttpServer();

    void setJrpcDispatcher(std::shared_ptr<ZKJSONRPCDispatcher> dispatcher);
    std::shared_ptr<ZKJSONRPCDispatcher> jrpcDispatcher() const;
    void setAllowedPeer(const std::string& address);
    std::string allowedPeer() const;

    // Throws ProgrammingError when no dispatcher is set. Without a class the server keeps its own
    // (ZKScreenJSONRPCConnection at first).
    void startWithConnectionClass(ConnectionClass connectionClass, StartCompletionBlock::ZKStartSuccessBlock success,
                                  StartCompletionBlock::ZKStartFailureBlock failure);
    // The configuration of one accepted connection; nothing, logged, when no dispatcher is set.
    std::shared_ptr<ZKScreenHTTPConfig> config() const;

    void setPort(uint16_t port) { m_server->setPort(port); }
    uint16_t listeningPort() const { return m_server->listeningPort(); }
    bool isRunning() const { return m_server->isRunning(); }
    void stop() { m_server->stop(); }
    const std::shared_ptr<plat::http::HttpServer>& server() const { return m_server; }

private:
    ZKScreenJSONRPCHttpServer();
    plat::http::HttpServer::ConnectionFactory factoryFor(ConnectionClass connectionClass);

    std::shared_ptr<plat::http::HttpServer> m_server;
    const plat::SerialOwner m_owner{"lumora.screen.jsonrpc.server"};  // owns the two below
    std::shared_ptr<ZKJSONRPCDispatcher> m_jrpcDispatcher;
    std::string m_allowedPeer;
};
