#include "app/receivers/ZKScreenJSONRPCHttpServer.h"

#include "app/receivers/ZKScreenJSONRPCConnection.h"
#include "platform/core/Assert.h"
#include "platform/foundation/Log.h"

namespace {

const char* const kNoDispatcher = "JsonRPC dispatcher is nil, set it!";

}  // namespace

std::shared_ptr<ZKScreenJSONRPCHttpServer> ZKScreenJSONRPCHttpServer::create() {
    std::shared_ptr<ZKScreenJSONRPCHttpServer> server(new ZKScreenJSONRPCHttpServer);
    std::weak_ptr<ZKScreenJSONRPCHttpServer> weak = server;
    server->m_server->setPeerFilter([weak](const std::string& host) {
        auto self = weak.lock();
        if (!self) {
            return false;
        }
        std::lock_guard lock(self->m_lock);
        return !self->m_allowedPeer.empty() && host == self->m_allowedPeer;
    });
    server->m_server->setConnectionFactory(server->factoryFor(ZKScreenJSONRPCConnection::connectionClass()));
    return server;
}

ZKScreenJSONRPCHttpServer::ZKScreenJSONRPCHttpServer() : m_server(plat::http::HttpServer::create()) {
    m_server->setBodyLimit(kBodyLimit);
}

ZKScreenJSONRPCHttpServer::~ZKScreenJSONRPCHttpServer() {
    m_server->stop();
}

void ZKScreenJSONRPCHttpServer::setJrpcDispatcher(std::shared_ptr<ZKJSONRPCDispatcher> dispatcher) {
    std::lock_guard lock(m_lock);
    m_jrpcDispatcher = std::move(dispatcher);
}

std::shared_ptr<ZKJSONRPCDispatcher> ZKScreenJSONRPCHttpServer::jrpcDispatcher() const {
    std::lock_guard lock(m_lock);
    return m_jrpcDispatcher;
}

void ZKScreenJSONRPCHttpServer::setAllowedPeer(const std::string& address) {
    std::lock_guard lock(m_lock);
    m_allowedPeer = address;
}

std::string ZKScreenJSONRPCHttpServer::allowedPeer() const {
    std::lock_guard lock(m_lock);
    return m_allowedPeer;
}

std::shared_ptr<ZKScreenHTTPConfig> ZKScreenJSONRPCHttpServer::config() const {
    auto dispatcher = jrpcDispatcher();
    if (!dispatcher) {
        plat::log(kNoDispatcher);
        return nullptr;
    }
    return std::make_shared<ZKScreenHTTPConfig>(m_server, m_server->documentRoot(), m_server->connectionQueue(),
                                                std::move(dispatcher));
}

plat::http::HttpServer::ConnectionFactory ZKScreenJSONRPCHttpServer::factoryFor(ConnectionClass connectionClass) {
    return [weak = weak_from_this(), connectionClass]() -> std::shared_ptr<plat::http::HttpConnection> {
        auto self = weak.lock();
        auto config = self ? self->config() : nullptr;
        return config ? connectionClass(config) : nullptr;  // no connection: the socket is closed
    };
}

void ZKScreenJSONRPCHttpServer::startWithConnectionClass(ConnectionClass connectionClass,
                                                         StartCompletionBlock::ZKStartSuccessBlock success,
                                                         StartCompletionBlock::ZKStartFailureBlock failure) {
    ZK_ASSERT(jrpcDispatcher() != nullptr, kNoDispatcher);
    StartCompletionBlock::startWithConnectionClass(*m_server, connectionClass ? factoryFor(connectionClass) : nullptr,
                                                   std::move(success), std::move(failure));
}
