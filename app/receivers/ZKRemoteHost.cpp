/*
 * Sends text commands to one remote receiver by UDP, TCP or both, and passes what returns over TCP
 * to listeners. sendString() opens missing sockets first, so a closed or dropped host connects
 * again at the next send. Incoming TCP data alternates between a four-byte length and a body;
 * bodies are parsed on m_tcpProcessingQueue and return through didFinishParsing(). m_lock guards
 * the socket pointers and m_tcpConnected. A shared_ptr must own the host, since it hands out
 * shared_from_this().
 */
#include "app/receivers/ZKRemoteHost.h"

#include "app/receivers/SilentPeer.h"
#include "app/receivers/ZKJSONRPCObject.h"
#include "app/receivers/ZKLumoRemoteSocketDataParser.h"
#include "app/receivers/ZKRemoteCommandGenerator.h"
#include "app/receivers/ZKRemoteHostSeeker.h"
#include "platform/core/Assert.h"
#include "platform/net/SocketError.h"
#include "platform/net/UdpSocket.h"

#include <algorithm>
#include <cerrno>

namespace {

[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKRemoteHost>();

// Puts the length in front, lowest byte first, so the receiver can find where a message ends in
// the TCP stream. A message of 300 bytes (0x12C) becomes 304 bytes starting 2C 01 00 00; the
// length does not count itself.
plat::Data frameOf(const std::string& message) {
    const auto length = static_cast<uint32_t>(message.size());
    plat::Data frame(4 + message.size());
    for (size_t i = 0; i < 4; ++i) {
        frame[i] = uint8_t(length >> (8 * i));
    }
    std::copy(message.begin(), message.end(), frame.begin() + 4);
    return frame;
}

// A receiver that closes with bytes of ours unread resets the connection instead of ending it.
bool closedByReset(const std::optional<plat::Error>& error) {
    // EPIPE is what a write gets once the connection is gone. Without these two codes such an
    // ending would reach no listener from socketDidDisconnect().
    return error && error->domain == plat::net::kPosixErrorDomain &&
           (error->code == ECONNRESET || error->code == EPIPE);
}

// The reverse of frameOf(): 2C 01 00 00 gives 44 + 256 = 300. The header must hold four bytes,
// which socketDidRead() checks. The casts come before the shifts because a byte of 0x80 or more,
// promoted to int, would not fit when shifted by 24.
uint32_t lengthOf(const plat::Data& header) {
    return uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
}

}  // namespace

ZKRemoteHost::ZKRemoteHost() {
    // One operation at a time keeps frames in the order they arrived; dispatchInOrder() depends on
    // this too.
    m_tcpProcessingQueue.setMaxConcurrentOperationCount(1);
}

ZKRemoteHost::~ZKRemoteHost() = default;

std::shared_ptr<ZKRemoteHost> ZKRemoteHost::create() {
    return std::shared_ptr<ZKRemoteHost>(new ZKRemoteHost());
}

std::shared_ptr<ZKRemoteHost> ZKRemoteHost::createWithSeeker(std::weak_ptr<ZKRemoteHostSeeker> seeker) {
    auto host = create();
    host->m_seeker = std::move(seeker);
    return host;
}

std::shared_ptr<ZKRemoteHost> ZKRemoteHost::createWithCoder(plat::KeyedUnarchiver& coder) {
    // The archive holds only the base fields, so a restored host is tied to the default seeker.
    auto host = createWithSeeker(ZKRemoteHostSeeker::defaultSeeker());
    host->decodeBaseFields(coder);
    return host;
}

std::string ZKRemoteHost::description() const {
    return identity() + ", ipAddress:" + ZKDescriptionText(ipAddress()) +
           ", model:" + ZKDescriptionText(deviceModel()) + ", hostname:" + ZKDescriptionText(hostName()) +
           ", srcvers:" + ZKDescriptionText(srcvers());
}

bool ZKRemoteHost::isEqual(const ZKPrototypeDevice* other) const {
    if (!other || !other->isKindOfClass(kClassName)) {
        return false;
    }
    const auto mine = objectForKey("deviceid");
    const auto theirs = other->objectForKey("deviceid");
    // Hosts without a "deviceid" equal nothing, themselves included. The address plays no part, so
    // a receiver that changes its address still equals its earlier record.
    return mine && theirs && *mine == *theirs;
}

ZKComparisonResult ZKRemoteHost::compare(const ZKPrototypeDevice& other) const {
    // The address decides first and later fields only break ties. "deviceid" is not looked at, so
    // OrderedSame here and isEqual() can disagree.
    return compareFields({{ipAddress(), other.ipAddress()},
                          {displayName(), other.displayName()},
                          {deviceModel(), other.deviceModel()},
                          {vendor(), other.vendor()},
                          {hostName(), other.hostName()},
                          {srcvers(), other.srcvers()}});
}

void ZKRemoteHost::prepareSocketIfNeeded() {
    bool connectFailed = false;
    {
        // Checking and creating under one lock keeps two threads that send at once from opening
        // two sockets.
        std::lock_guard guard(m_lock);
        if (m_sendMessageViaUDP && !m_udpSocket) {
            m_udpSocket = plat::net::UdpSocket::create({}, plat::DispatchQueue::main());
        }
        if (m_sendMessageViaTCP && !m_tcpSocket) {
            // A connect that cannot even start leaves no socket behind, so the next send tries again.
            const auto address = ipAddress();
            auto socket = plat::net::TcpSocket::create(
                weak_from_this(), plat::DispatchQueue::global(plat::DispatchQueue::Priority::High));
            if (address && !socket->connect(*address, m_remotePort, kTimeout)) {
                // Stored before the lock is released: socketDidConnect() takes the same lock and
                // ignores a socket that is not m_tcpSocket, so even an immediate connect finds its
                // socket in place.
                m_tcpSocket = std::move(socket);
                m_tcpConnected = false;
            } else {
                // A host without an address ends here too, and its listeners get the same time-out
                // message.
                connectFailed = true;
            }
        }
    }
    if (connectFailed) {
        dispatchInOrder(kZKRemoteHostMessageTCPConnectionTimeout);
    }
}

void ZKRemoteHost::sendString(const std::string& message) {
    ZK_ASSERT(m_sendMessageViaUDP || m_sendMessageViaTCP,
              "An ZKRemoteHost should have at least one kind of socket to send message. Check the value "
              "sendMessageViaUDP and sendMessageViaTCP or you ZKRemoteHost object. They should not be NO "
              "simutaniously.");
    prepareSocketIfNeeded();
    // The copies keep the sockets alive if close() runs on another thread during the send, and let
    // the sending happen outside the lock.
    std::shared_ptr<plat::net::UdpSocket> udp;
    std::shared_ptr<plat::net::TcpSocket> tcp;
    {
        std::lock_guard guard(m_lock);
        udp = m_udpSocket;
        tcp = m_tcpSocket;
    }
    const auto address = ipAddress();
    // UDP carries the bare text, as a datagram has its own bounds, while TCP needs the frame. With
    // both flags set the message goes out once on each.
    if (m_sendMessageViaUDP && udp && address) {
        udp->send(plat::Data(message.begin(), message.end()), *address, m_remotePort, kTimeout, 0);
    }
    if (m_sendMessageViaTCP && tcp) {
        tcp->write(frameOf(message), kTimeout, kWriteTag);
    }
}

void ZKRemoteHost::sendKey(int64_t key) {
    sendString(ZKRemoteCommandGenerator::standardCommand(key));
}

void ZKRemoteHost::sendVendorKey(int64_t key) {
    sendString(ZKRemoteCommandGenerator::vendorCommand(key));
}

void ZKRemoteHost::sendJSONRPCMessage(const std::string& json) {
    // Message class 6 marks the rest as JSON-RPC text; nothing is escaped or checked here.
    sendString("6:" + json);
}

void ZKRemoteHost::sendJSONRPCObject(const ZKJSONRPCObject& object) {
    if (const auto json = object.JSONRPCMessage()) {
        sendJSONRPCMessage(*json);
    }
}

void ZKRemoteHost::addMessageListener(const std::weak_ptr<ZKRemoteHostMessageListener>& listener) {
    // The listener is in place before the connect starts, so it hears how the connect ends.
    m_listeners.add(listener);
    if (const auto owner = seeker()) {
        owner->addRemoteMessageListener(shared_from_this());
    }
    prepareSocketIfNeeded();
}

void ZKRemoteHost::removeMessageListener(const ZKRemoteHostMessageListener* listener) {
    // The sockets stay open when a listener leaves; close() is what ends them from this side.
    if (m_listeners.remove(listener)) {
        if (const auto owner = seeker()) {
            owner->removeRemoteMessageListener(shared_from_this());
        }
    }
}

void ZKRemoteHost::dispatchCustomerMessage(const std::string& message) {
    const auto self = shared_from_this();
    for (const auto& listener : m_listeners.snapshot()) {
        listener->didReceiveMessage(message, self);
    }
}

void ZKRemoteHost::dispatchJsonrpcMessage(const std::string& json) {
    // Parsed once and shared by the listeners, which also get the original text.
    const auto object = ZKJSONRPCObject::parse(json);
    const auto self = shared_from_this();
    for (const auto& listener : m_listeners.snapshot()) {
        listener->didReceiveJsonrpcMessage(json, object, self);
    }
}

void ZKRemoteHost::dispatchInOrder(const std::string& message) {
    // Behind the frames still being parsed, then on the queue their results go to.
    std::weak_ptr<ZKRemoteHost> weak = weak_from_this();
    // If frames A and B wait when the connection drops, the queue runs A, B and then this block,
    // so the notice reaches m_deliveryQueue after their results. The queue is captured by value
    // because the host may be gone by then, and the weak pointer keeps a waiting notice from
    // prolonging its life.
    m_tcpProcessingQueue.add([weak, message, queue = m_deliveryQueue] {
        queue.async([weak, message] {
            if (const auto self = weak.lock()) {
                self->dispatchCustomerMessage(message);
            }
        });
    });
}

void ZKRemoteHost::close() {
    std::shared_ptr<plat::net::UdpSocket> udp;
    std::shared_ptr<plat::net::TcpSocket> tcp;
    {
        std::lock_guard guard(m_lock);
        // Emptying the members first makes this close silent: when socketDidDisconnect() follows,
        // dropIfCurrent() no longer finds the socket and no message goes out.
        udp = std::move(m_udpSocket);
        tcp = std::move(m_tcpSocket);
        m_tcpConnected = false;
    }
    if (udp) {
        udp->close();
    }
    if (tcp) {
        tcp->disconnect();
    }
}

void ZKRemoteHost::parseData(const plat::Data& data, const std::string& host, uint16_t port,
                             plat::OperationQueue& queue, std::shared_ptr<ZKSocketDataParserDelegate> delegate) {
    auto parser = ZKLumoRemoteSocketDataParser::create(data, host, port, std::move(delegate));
    // Set before the parser is queued, since it may start running at once.
    parser->setDelegateQueue(m_deliveryQueue);
    queue.add(parser);
}

void ZKRemoteHost::didFinishParsing(const plat::Value&, const std::shared_ptr<ZKSocketDataParser>& parser) {
    const auto message = std::dynamic_pointer_cast<ZKLumoRemoteSocketDataParser>(parser);
    // Standard messages and anything else are not handed on.
    if (!message || !m_sendMessageViaTCP || !message->messageBody()) {
        return;
    }
    if (message->isCustomerMessage()) {
        dispatchCustomerMessage(*message->messageBody());
    } else if (message->isJsonrpcMessage()) {
        dispatchJsonrpcMessage(*message->messageBody());
    }
}

void ZKRemoteHost::socketDidConnect(plat::net::TcpSocket& socket, const std::string&, uint16_t) {
    {
        std::lock_guard guard(m_lock);
        // A late callback from a socket already closed or replaced must not mark the present one
        // as connected.
        if (m_tcpSocket.get() != &socket) {
            return;
        }
        m_tcpConnected = true;
    }
    // Starts the read cycle. There is no time-out, as a receiver may stay quiet for long.
    socket.readToLength(4, plat::net::TcpSocket::kNoTimeout, kLengthTag);
}

void ZKRemoteHost::socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) {
    if (tag == kLengthTag && data.size() == 4) {
        const uint32_t length = lengthOf(data);
        if (length > kMaxFrameLength) {
            // Ended as if the receiver had closed: nothing that long is allocated.
            const auto state = dropIfCurrent(socket);
            socket.disconnect();
            // Tests whether the socket was current, not whether it was connected: an optional
            // holding false passes as well.
            if (state) {
                dispatchInOrder(kZKRemoteHostMessageTCPDisconnected);
            }
        } else if (length == 0) {
            // An empty frame has no body to wait for, so the next four bytes are again a length.
            socket.readToLength(4, plat::net::TcpSocket::kNoTimeout, kLengthTag);
        } else {
            socket.readToLength(length, plat::net::TcpSocket::kNoTimeout, kBodyTag);
        }
    } else if (tag == kBodyTag) {
        // With TCP switched off the body is still read and thrown away, which keeps the next read
        // at the start of a length.
        if (m_sendMessageViaTCP) {
            parseData(data, socket.connectedHost(), socket.connectedPort(), m_tcpProcessingQueue, shared_from_this());
        }
        // Asked for without waiting for the parser, which works on its own queue.
        socket.readToLength(4, plat::net::TcpSocket::kNoTimeout, kLengthTag);
    }
}

// Answers nothing if the socket is not the current one, false if it was still connecting and true
// if it was up. The caller that gets a value is the one to report the ending, as later calls for
// that socket get nothing.
std::optional<bool> ZKRemoteHost::dropIfCurrent(const plat::net::TcpSocket& socket) {
    // Declared before the guard so that it is destroyed after it: if this is the last reference,
    // the socket is freed with the lock already released.
    std::shared_ptr<plat::net::TcpSocket> dropped;
    std::lock_guard guard(m_lock);
    if (m_tcpSocket.get() != &socket) {
        return std::nullopt;
    }
    dropped = std::move(m_tcpSocket);
    const bool connected = m_tcpConnected;
    m_tcpConnected = false;
    return connected;
}

void ZKRemoteHost::socketDidDisconnect(plat::net::TcpSocket& socket, const std::optional<plat::Error>& error) {
    const auto connected = dropIfCurrent(socket);
    const auto failure = plat::net::socketFailure(error);
    // Silent when this side ended the connection or the socket was already dropped.
    if (!connected || failure == plat::net::SocketFailure::None) {
        return;
    }
    // Whatever ends a connect before it is up counts as a connect time-out.
    if (!*connected) {
        dispatchInOrder(kZKRemoteHostMessageTCPConnectionTimeout);
    } else if (failure == plat::net::SocketFailure::ClosedByPeer || closedByReset(error) ||
               SilentPeer::endedBySilence(error)) {
        dispatchInOrder(kZKRemoteHostMessageTCPDisconnected);
    }
}
