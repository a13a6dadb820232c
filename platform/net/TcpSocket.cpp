/*
 * Turns the calls on a TCP connection into requests to a shared engine, which does the work.
 * Writes reach it as shared constant buffers and reads as ReadOp values, while questions about
 * state and ends are answered from its status. Both ways of making a socket pass through create(),
 * which tells the relay which socket it speaks for before the engine is given a connection.
 */
#include "platform/net/TcpSocket.h"

#include "platform/core/Assert.h"
#include "platform/net/SocketEngine.h"

#include <algorithm>

namespace plat::net {

using detail::ReadOp;
using detail::SocketEngine;
using State = detail::SocketStatus::State;

std::shared_ptr<TcpSocket> TcpSocket::create(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<TcpSocket> socket(new TcpSocket);
    socket->m_engine = std::make_shared<SocketEngine>(std::move(delegate), std::move(queue));
    socket->m_engine->relay().setSocket(socket);
    return socket;
}

std::shared_ptr<TcpSocket> TcpSocket::createAccepted(detail::AcceptedSocket&& accepted, DispatchQueue queue) {
    auto socket = create({}, std::move(queue));
    socket->m_engine->adopt(std::move(accepted));
    return socket;
}

TcpSocket::~TcpSocket() {
    // The delegate is cleared before the disconnect, so that the end this causes is not reported
    // for a socket being destroyed.
    m_engine->relay().clearDelegate();
    m_engine->disconnect(kCloseLinger);
}

void TcpSocket::setDelegate(std::weak_ptr<TcpSocketDelegate> delegate, DispatchQueue queue) {
    m_engine->relay().setDelegate(std::move(delegate), std::move(queue));
    // An accepted connection starts reading only now, so that a close by the peer is not
    // reported before anyone listens.
    m_engine->delegateSet();
}

std::optional<Error> TcpSocket::connect(const std::string& host, uint16_t port, double timeout) {
    // No name is looked up: a host that does not parse is refused before the engine is touched.
    auto address = detail::parseAddress(host);
    if (!address) {
        return socketError(SocketErrorCode::BadParam);
    }
    return m_engine->connect(*address, port, timeout);
}

void TcpSocket::write(Data data, double timeout, long tag) {
    m_engine->queueWrite(std::make_shared<const Data>(std::move(data)), timeout, tag, false);
}

void TcpSocket::write(std::shared_ptr<const Data> data, double timeout, long tag) {
    // A null pointer becomes an empty write, so the engine gets a buffer to hold either way and
    // the tag is still queued.
    m_engine->queueWrite(data ? std::move(data) : std::make_shared<const Data>(), timeout, tag, false);
}

void TcpSocket::writeDrained(Data data, double timeout, long tag) {
    m_engine->queueWrite(std::make_shared<const Data>(std::move(data)), timeout, tag, true);
}

void TcpSocket::readToLength(size_t length, double timeout, long tag) {
    ReadOp op;
    op.length = length;
    op.timeout = timeout;
    op.tag = tag;
    m_engine->queueRead(std::move(op));
}

void TcpSocket::readToDelimiter(Data delimiter, size_t maxLength, double timeout, long tag) {
    // The delimiter counts towards the bound: one of 4 bytes can just be matched with a maxLength
    // of 4, but never with 3.
    ZK_ASSERT(!delimiter.empty() && maxLength >= delimiter.size(),
              "A delimiter read needs a delimiter and a maximum length that can hold it");
    ReadOp op;
    op.delimiter = std::move(delimiter);
    op.maxLength = maxLength;
    op.timeout = timeout;
    op.tag = tag;
    m_engine->queueRead(std::move(op));
}

void TcpSocket::disconnect() {
    m_engine->disconnect(kCloseLinger);
}

void TcpSocket::disconnectLingering(double linger) {
    // A negative linger counts as 0, so kNoTimeout does not mean waiting for ever here.
    m_engine->disconnect(std::max(linger, 0.0));
}

std::optional<ReleasedSocket> TcpSocket::releaseFileDescriptor() {
    return m_engine->release();
}

bool TcpSocket::isConnected() const {
    return m_engine->status().state() == State::Connected;
}

bool TcpSocket::isDisconnected() const {
    // Read once, so that both comparisons judge the same moment. Idle counts as disconnected too,
    // though no connection was ever made.
    const State state = m_engine->status().state();
    return state != State::Connecting && state != State::Connected;
}

bool TcpSocket::isClosing() const {
    return m_engine->status().state() == State::Closing;
}

std::string TcpSocket::connectedHost() const {
    // Each of these three getters takes its own snapshot: if the connection ends between two
    // calls, a real host can be followed by port 0.
    return m_engine->status().ends().host;
}

uint16_t TcpSocket::connectedPort() const {
    return m_engine->status().ends().port;
}

uint16_t TcpSocket::localPort() const {
    return m_engine->status().ends().localPort;
}

}  // namespace plat::net
