/*
 * Wraps an HTTP server so that it serves one permitted peer and builds each connection around the
 * current dispatcher. For an accepted socket the peer filter compares addresses, then the
 * connection factory calls config() and passes the result to the connection class. Both hooks hold
 * the wrapper weakly and read its fields through m_owner, so setters may be called while the
 * server runs.
 */
#include "app/receivers/ZKScreenJSONRPCHttpServer.h"

#include "app/receivers/ZKScreenJSONRPCConnection.h"
#include "platform/core/Assert.h"
#include "platform/core/HeldPost.h"
#include "platform/foundation/Log.h"

#include <utility>

namespace {

const char* const kNoDispatcher = "JsonRPC dispatcher is nil, set it!";

}  // namespace

// The hooks are installed here and not in the constructor, because weak_from_this() yields nothing
// until a shared_ptr owns the object. A strong capture would form a cycle: the wrapper owns
// m_server, which keeps the hooks.
std::shared_ptr<ZKScreenJSONRPCHttpServer> ZKScreenJSONRPCHttpServer::create() {
    std::shared_ptr<ZKScreenJSONRPCHttpServer> server(new ZKScreenJSONRPCHttpServer);
    std::weak_ptr<ZKScreenJSONRPCHttpServer> weak = server;
    server->m_server->setPeerFilter([weak](const std::string& host) {
        auto self = weak.lock();
        if (!self) {
            return false;
        }
        // The emptiness test keeps an unset peer from matching an empty host string.
        return self->m_owner.run([&] { return !self->m_allowedPeer.empty() && host == self->m_allowedPeer; });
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
    plat::postHeld(m_owner, weak_from_this(), [dispatcher = std::move(dispatcher)](ZKScreenJSONRPCHttpServer& self) {
        // The dispatcher before is let go off the queue.
        plat::DispatchQueue::global().async([previous = std::exchange(self.m_jrpcDispatcher, dispatcher)] {});
    });
}

std::shared_ptr<ZKJSONRPCDispatcher> ZKScreenJSONRPCHttpServer::jrpcDispatcher() const {
    return m_owner.run([this] { return m_jrpcDispatcher; });
}

void ZKScreenJSONRPCHttpServer::setAllowedPeer(const std::string& address) {
    plat::postHeld(m_owner, weak_from_this(),
                   [address](ZKScreenJSONRPCHttpServer& self) { self.m_allowedPeer = address; });
}

std::string ZKScreenJSONRPCHttpServer::allowedPeer() const {
    return m_owner.run([this] { return m_allowedPeer; });
}

std::shared_ptr<ZKScreenHTTPConfig> ZKScreenJSONRPCHttpServer::config() const {
    // Read once, so the dispatcher that is checked is the one handed on even if another is set
    // meanwhile.
    auto dispatcher = jrpcDispatcher();
    if (!dispatcher) {
        plat::log(kNoDispatcher);
        return nullptr;
    }
    return std::make_shared<ZKScreenHTTPConfig>(m_server, m_server->documentRoot(), m_server->connectionQueue(),
                                                std::move(dispatcher));
}

// The config is made anew per connection: a dispatcher set later reaches new connections, while
// existing ones keep theirs. connectionClass must be callable, which both callers see to.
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
    // Covers the moment of starting only; a dispatcher cleared afterwards is caught by config()
    // for each connection.
    ZK_ASSERT(jrpcDispatcher() != nullptr, kNoDispatcher);
    StartCompletionBlock::startWithConnectionClass(*m_server, connectionClass ? factoryFor(connectionClass) : nullptr,
                                                   std::move(success), std::move(failure));
}
