/*
 * Opens a TCP connection to a receiver, posts a JSON-RPC "reverse" request and, once the answer is
 * read, turns the same socket round so that the receiver can send requests to this side. Control
 * runs from start through socketDidConnect, socketDidWrite and socketDidRead to handOver; later
 * requests reach didReceiveHTTPRequestMessage, which calls the block registered for their method.
 * m_owner guards the fields, while callers' blocks run outside it. The disconnect block is taken
 * out of its field before it is called, so it runs at most once per start.
 */
#include "app/receivers/ZKCustomReverseHTTPConnection.h"

#include "platform/core/Assert.h"
#include "platform/core/HeldPost.h"
#include "platform/net/SocketError.h"

#include <cerrno>

namespace {

const std::string kOwnQueueLabel = "callbackQueue.self.create.ZKCustomReverseHTTPConnection";

std::optional<plat::Value> member(const plat::Value& object, const char* name) {
    const auto* found = plat::findMember(object, name);
    return found ? std::optional<plat::Value>(*found) : std::nullopt;
}

// The callers dereference the method right after this, so the check has to come first.
void checkMethod(const std::optional<std::string>& method) {
    if (!method) {
        ZK_FAIL("Invalid parameter: JSONRPC method is NULL");
    }
}

}  // namespace

std::shared_ptr<ZKCustomReverseHTTPConnection> ZKCustomReverseHTTPConnection::create(
    const std::string& serviceEndpoint, uint32_t port, std::optional<plat::DispatchQueue> callbackQueue) {
    // This queue carries the socket's callbacks as well as the completion block.
    auto queue = callbackQueue ? *callbackQueue : plat::DispatchQueue::serial(kOwnQueueLabel);
    return std::shared_ptr<ZKCustomReverseHTTPConnection>(
        new ZKCustomReverseHTTPConnection(serviceEndpoint, port, std::move(queue)));
}

ZKCustomReverseHTTPConnection::~ZKCustomReverseHTTPConnection() {
    // close drops both blocks without calling them, so destruction reports no disconnect.
    close();
}

std::string ZKCustomReverseHTTPConnection::serviceEndpoint() const {
    return m_owner.run([&] { return m_serviceEndpoint; });
}

void ZKCustomReverseHTTPConnection::setServiceEndpoint(const std::string& serviceEndpoint) {
    // Posted, not waited for. A new endpoint affects later starts and a HOST header not yet built,
    // but not a connect already under way.
    later([serviceEndpoint](ZKCustomReverseHTTPConnection& self) { self.m_serviceEndpoint = serviceEndpoint; });
}

uint32_t ZKCustomReverseHTTPConnection::port() const {
    return m_owner.run([&] { return m_port; });
}

void ZKCustomReverseHTTPConnection::setPort(uint32_t port) {
    later([port](ZKCustomReverseHTTPConnection& self) { self.m_port = port; });
}

void ZKCustomReverseHTTPConnection::start(ZKCompletionBlock completion, ZKDisconnectBlock disconnect) {
    std::shared_ptr<plat::net::TcpSocket> socket;
    std::string host;
    uint16_t port = 0;
    m_owner.run([&] {
        ZK_ASSERT(!m_serviceEndpoint.empty(),
                  "ZKCustomReverseHTTPConnection::start, service endpoint should not be nil");
        m_completion = std::move(completion);
        m_disconnect = std::move(disconnect);
        // A start that finds a socket reuses it; the blocks of the earlier start are replaced
        // without being called.
        if (!m_socket) {
            m_socket = plat::net::TcpSocket::create(weak_from_this(), m_callbackQueue);
        }
        socket = m_socket;
        host = m_serviceEndpoint;
        // Keeps the low 16 bits: 73545 becomes 8009.
        port = uint16_t(m_port & 0xffff);
    });
    auto error = socket->connect(host, port, kConnectTimeout);
    if (error && error->code != long(plat::net::SocketErrorCode::BadConfig)) {  // not an address, no socket
        // Reported through the queue instead of straight from start. Capturing the socket keeps it
        // alive, so its address can't be reused by a newer one before isCurrent compares the two.
        m_callbackQueue.async([weak = weak_from_this(), socket, error] {
            auto self = weak.lock();
            if (self && self->isCurrent(*socket)) {
                self->endWith(error);
            }
        });
    }
}

// Filters out late callbacks of a socket that was closed, replaced or handed over.
bool ZKCustomReverseHTTPConnection::isCurrent(const plat::net::TcpSocket& socket) const {
    return m_owner.run([&] { return &socket == m_socket.get(); });
}

void ZKCustomReverseHTTPConnection::socketDidConnect(plat::net::TcpSocket& socket, const std::string& host,
                                                     uint16_t port) {
    auto body = ZKJSONRPCRequest::create("reverse", std::nullopt, plat::Value(1))->JSONRPCData();
    ZK_ASSERT(body, "jsonrpc object should not be nil");
    later(
        [socket = socket.shared_from_this(), host, port, body = std::move(*body)](ZKCustomReverseHTTPConnection& self) {
            // The socket may have been let go between the callback and this posted block.
            if (socket != self.m_socket) {
                return;
            }
            plat::http::HttpMessage request("POST", "http://" + host + ":" + std::to_string(port) + "/jsonrpc/");
            request.setHeaderField("HOST", self.m_serviceEndpoint + ":" + std::to_string(self.m_port));
            request.setHeaderField("Content-Type", "application/json");
            request.setHeaderField("User-Agent", "LumoJSONRPC/1.0");
            request.setHeaderField("Content-Length", std::to_string(body.size()));
            request.setBody(body);
            socket->write(request.messageData(), kWriteTimeout, kRequestTag);
            // An engaged message means an answer is awaited; without it socketDidRead ignores
            // data. Setting it after the write is early enough, because socketDidWrite must pass
            // through this same queue before it asks for a read.
            self.m_message.emplace();
        });
}

void ZKCustomReverseHTTPConnection::socketDidWrite(plat::net::TcpSocket& socket, long /*tag*/) {
    if (isCurrent(socket)) {
        readLine(socket);
    }
}

void ZKCustomReverseHTTPConnection::readLine(plat::net::TcpSocket& socket) {
    // Reading line by line shows where the header ends, and so how much body is left to skip.
    socket.readToDelimiter({'\r', '\n'}, kMaxHeaderLine, plat::net::TcpSocket::kNoTimeout, kHeaderLineTag);
}

void ZKCustomReverseHTTPConnection::socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) {
    // What made the answer unreadable; nothing while it reads on, or once it is handed over.
    const auto failed = m_owner.run([&]() -> std::optional<plat::Error> {
        if (&socket != m_socket.get() || !m_message) {
            return std::nullopt;
        }
        m_message->appendBytes(data);
        // The body was requested as one read of its full length, so its arrival completes the
        // answer.
        if (tag == kBodyTag) {
            handOver(socket);
            return std::nullopt;
        }
        if (!m_message->isHeaderComplete()) {
            readLine(socket);
            return std::nullopt;
        }
        // A missing Content-Length counts as 0, which leads to the hand-over right after the
        // header.
        uint64_t length = m_message->contentLength().value_or(0);
        if (!m_message->isHeaderValid()) {
            // Errors are returned out of the block because endWith closes the connection and calls
            // the caller's block, both of which belong outside the queue.
            return plat::net::posixError(EBADMSG);
        }
        // Checked before the read is requested, so the announced length can't make this side
        // gather more than the limit.
        if (length > kMaxAnswerLength) {
            return plat::net::posixError(EMSGSIZE);
        }
        if (length == 0) {  // nothing to skip
            handOver(socket);
        } else {
            socket.readToLength(size_t(length), plat::net::TcpSocket::kNoTimeout, kBodyTag);
        }
        return std::nullopt;
    });
    if (failed) {
        endWith(failed);
    }
}

// Runs on m_owner, inside socketDidRead's block. The descriptor is released before the socket
// object is dropped, and m_socket is cleared so that later callbacks from the old socket are
// ignored.
void ZKCustomReverseHTTPConnection::handOver(plat::net::TcpSocket& socket) {
    auto released = socket.releaseFileDescriptor();
    m_socket.reset();
    m_message.reset();
    std::shared_ptr<plat::http::HttpConnection> served;
    if (released) {
        m_server = plat::http::HttpServer::create();  // not listening: it serves this one socket
        m_server->setBodyLimit(kMaxAnswerLength);
        m_JRHTTPConnection = std::make_shared<ZKJSONRPCConnection>();
        m_JRHTTPConnection->setReadHeaderTimeout(-1.0);
        m_JRHTTPConnection->setDelegate(weak_from_this());
        // readAhead goes along so that bytes received behind the answer, such as the start of a
        // first request, reach the server.
        served = m_server->serveConnectedSocket(released->fileDescriptor, m_JRHTTPConnection,
                                                std::move(released->readAhead));
    }
    // Covers both a descriptor that could not be released and a server that did not take it. The
    // report is posted because ended calls the caller's block, which must not run on this queue.
    if (!served) {
        m_callbackQueue.async([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->ended(plat::net::socketError(plat::net::SocketErrorCode::ClosedByPeer));
            }
        });
        return;
    }
    auto completion = std::move(m_completion);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly.
    m_completion = nullptr;
    if (completion) {
        m_callbackQueue.async(std::move(completion));
    }
}

void ZKCustomReverseHTTPConnection::socketDidDisconnect(plat::net::TcpSocket& socket,
                                                        const std::optional<plat::Error>& error) {
    // The socket is let go outside the queue.
    const auto current = m_owner.run([&] {
        if (&socket != m_socket.get()) {
            return std::shared_ptr<plat::net::TcpSocket>();
        }
        m_message.reset();
        // Leaving m_socket null lets a later start create a new socket.
        return std::exchange(m_socket, nullptr);
    });
    if (!current) {
        return;
    }
    // Even an orderly close is a failure before the hand-over, so a missing error is filled in.
    ended(error ? error : plat::net::socketError(plat::net::SocketErrorCode::ClosedByPeer));
}

void ZKCustomReverseHTTPConnection::registerBlock(ZKReverseBlock block, const std::optional<std::string>& method) {
    checkMethod(method);
    ZK_ASSERT(block != nullptr, "Invalid parameter: block method is NULL");
    // An empty name is ignored here, whereas clearBlockForMethod treats it as a failure.
    if (method->empty()) {
        return;
    }
    later([name = *method, block = std::move(block)](ZKCustomReverseHTTPConnection& self) {
        // Registering a name again replaces its block.
        self.m_blockDictionary[name] = block;
    });
}

void ZKCustomReverseHTTPConnection::clearBlockForMethod(const std::optional<std::string>& method) {
    checkMethod(method);
    if (method->empty()) {
        ZK_FAIL("Invalid parameter: JSONRPC method is NULL");
    }
    later([name = *method](ZKCustomReverseHTTPConnection& self) { self.m_blockDictionary.erase(name); });
}

// Gives null when the body is not a JSON object, has no text "method", or names a method without a
// block.
std::shared_ptr<plat::http::HttpResponse> ZKCustomReverseHTTPConnection::didReceiveHTTPRequestMessage(
    const plat::http::HttpRequest& message) {
    auto json = plat::parseJson(message.body, true);
    if (!json || !json->isObject()) {
        return nullptr;
    }
    const auto* method = plat::findMember(*json, "method");
    if (!method || !method->isString()) {
        return nullptr;
    }
    // The block is copied out and called after the queue is left, so it can register or clear
    // methods itself, and clearing it meanwhile does not destroy the running copy.
    const auto block = m_owner.run([&] {
        auto found = m_blockDictionary.find(method->asString());
        return found == m_blockDictionary.end() ? ZKReverseBlock() : found->second;
    });
    if (!block) {
        return nullptr;
    }
    auto answer = block(ZKJSONRPCRequest::create(method->asString(), member(*json, "params"), member(*json, "id")));
    auto body = answer ? answer->JSONRPCData() : std::nullopt;
    // A block that returns nothing still yields a response, with an empty body, unlike the null
    // results above.
    return plat::http::HttpResponse::data(body.value_or(plat::Data{}));
}

void ZKCustomReverseHTTPConnection::JSONRPCConnectionDidDisconnect(ZKJSONRPCConnection& /*connection*/,
                                                                   const std::optional<plat::Error>& error) {
    // After the hand-over the end is reported from here, with the error passed on as it is,
    // possibly none.
    ended(error);
}

// Drops a completion not yet handed out and reports the end, but stops nothing: the server stays
// in its field until close.
void ZKCustomReverseHTTPConnection::ended(const std::optional<plat::Error>& error) {
    const auto disconnect = m_owner.run([this] {
        m_completion = nullptr;
        return std::exchange(m_disconnect, nullptr);
    });
    if (disconnect) {
        disconnect(error);
    }
}

void ZKCustomReverseHTTPConnection::endWith(const std::optional<plat::Error>& error) {
    // Taken out before close, which clears the field; in the other order the caller would never be
    // told.
    const auto disconnect = m_owner.run([this] { return std::exchange(m_disconnect, nullptr); });
    close();
    if (disconnect) {
        disconnect(error);
    }
}

void ZKCustomReverseHTTPConnection::later(std::function<void(ZKCustomReverseHTTPConnection&)> change) {
    plat::postHeld(m_owner, weak_from_this(), std::move(change));
}

void ZKCustomReverseHTTPConnection::close() {
    std::shared_ptr<plat::net::TcpSocket> socket;
    std::shared_ptr<plat::http::HttpServer> server;
    m_owner.run([&] {
        m_completion = nullptr;
        m_disconnect = nullptr;
        // Both are moved out and ended after the block. With m_socket already null, a disconnect
        // callback from this socket is ignored, and a second close finds nothing to do. Registered
        // method blocks are kept for a later start.
        socket = std::move(m_socket);
        server = std::move(m_server);
        m_message.reset();
    });
    if (socket) {
        socket->disconnect();
    }
    if (server) {
        server->stop();
    }
}
