#pragma once
// A dongle's control-channel half: a receiver record (the fields its discovery reply announced,
// their derived values, equality by "deviceid" and order) and the channel to the receiver on its
// remote-host port. Hosts without a "deviceid" are equal to no host, themselves included.
//
// The channel opens one TCP connection lazily, on the first send or listener, and carries frames
// of a 32-bit little-endian length and that many bytes of text both ways; a UDP transport (one
// bare datagram per message) can be switched on beside it. What the receiver sends reaches the
// listeners in the order it arrived, on a serial queue of the host's own. A connect that fails
// tells the listeners kZKRemoteHostMessageTCPConnectionTimeout; a close by the receiver, and a
// receiver gone silent (SilentPeer), kZKRemoteHostMessageTCPDisconnected; either way the next send
// connects again. A frame longer
// than kMaxFrameLength ends the connection as a close by the receiver.

#include "app/receivers/ZKPrototypeDevice.h"
#include "app/receivers/ZKRemoteHostMessageListener.h"
#include "app/receivers/ZKSocketDataParserDelegate.h"
#include "app/receivers/ZKWeakSet.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/OperationQueue.h"
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZKJSONRPCObject;
class ZKRemoteHostSeeker;

namespace plat::net {
class UdpSocket;
}

inline const std::string kZKRemoteHostMessageTCPDisconnected = "ZKRemoteHost.kZKRemoteHostMessageTCPDisconnected";
inline const std::string kZKRemoteHostMessageTCPConnectionTimeout =
    "ZKRemoteHost.kZKRemoteHostMessageTCPConnectionTimeout";

class ZKRemoteHost : public ZKPrototypeDevice,
                     public ZKSocketDataParserDelegate,
                     public plat::net::TcpSocketDelegate,
                     public std::enable_shared_from_this<ZKRemoteHost> {
public:
    static constexpr const char* kClassName = "ZKRemoteHost";
    static constexpr uint32_t kClientModeBit = 0x200000;
    static constexpr uint16_t kDefaultPort = 63630;
    static constexpr double kTimeout = 5.0;  // connect and write
    static constexpr uint32_t kMaxFrameLength = 1 << 20;

    static std::shared_ptr<ZKRemoteHost> create();
    static std::shared_ptr<ZKRemoteHost> createWithSeeker(std::weak_ptr<ZKRemoteHostSeeker> seeker);
    // A restored host belongs to the process's seeker.
    static std::shared_ptr<ZKRemoteHost> createWithCoder(plat::KeyedUnarchiver& coder);
    ~ZKRemoteHost() override;

    // The seeker that found the receiver.
    std::shared_ptr<ZKRemoteHostSeeker> seeker() const { return m_seeker.lock(); }

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    std::optional<std::string> displayName() const override { return hostName(); }
    std::optional<std::string> family() const { return objectForKey("family"); }
    std::optional<std::string> type() const { return objectForKey("type"); }
    bool isClientModeEnable() const { return (serviceBitMask() & kClientModeBit) != 0; }
    std::string description() const;

    bool isEqual(const ZKPrototypeDevice* other) const override;
    bool respondsToCompare() const override { return true; }
    ZKComparisonResult compare(const ZKPrototypeDevice& other) const override;

    // The receiver's port for both transports.
    uint16_t remotePort() const { return m_remotePort; }
    void setRemotePort(uint16_t port) { m_remotePort = port; }
    bool sendMessageViaUDP() const { return m_sendMessageViaUDP; }
    void setSendMessageViaUDP(bool on) { m_sendMessageViaUDP = on; }
    bool sendMessageViaTCP() const { return m_sendMessageViaTCP; }
    void setSendMessageViaTCP(bool on) { m_sendMessageViaTCP = on; }

    // Makes the sockets the switches ask for and starts the TCP connect.
    void prepareSocketIfNeeded();
    // Sends one message over every transport switched on; at least one must be.
    void sendString(const std::string& message);
    void sendKey(int64_t key);
    void sendVendorKey(int64_t key);
    void sendJSONRPCMessage(const std::string& json);
    void sendJSONRPCObject(const ZKJSONRPCObject& object);

    // A listener is held weakly and at most once. Adding one opens the connection and lets the
    // seeker hand this host the receiver's UDP messages; removing the last one does not close.
    void addMessageListener(const std::weak_ptr<ZKRemoteHostMessageListener>& listener);
    void removeMessageListener(const ZKRemoteHostMessageListener* listener);
    void dispatchCustomerMessage(const std::string& message);
    void dispatchJsonrpcMessage(const std::string& json);

    // Ends both transports; listeners stay and the next send reconnects.
    void close();

    void parseData(const plat::Data& data, const std::string& host, uint16_t port, plat::OperationQueue& queue,
                   std::shared_ptr<ZKSocketDataParserDelegate> delegate);

    void didFinishParsing(const plat::Value& object, const std::shared_ptr<ZKSocketDataParser>& parser) override;
    void parseErrorOccurred(const plat::Error&, const std::shared_ptr<ZKSocketDataParser>&) override {}

    void socketDidConnect(plat::net::TcpSocket& socket, const std::string& host, uint16_t port) override;
    void socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) override;
    void socketDidDisconnect(plat::net::TcpSocket& socket, const std::optional<plat::Error>& error) override;

protected:
    ZKRemoteHost();

private:
    static constexpr long kWriteTag = 1000;
    static constexpr long kLengthTag = 104;
    static constexpr long kBodyTag = 105;

    // Drops the socket when it is the current one; answers whether it was and had connected.
    std::optional<bool> dropIfCurrent(const plat::net::TcpSocket& socket);
    // Tells the listeners a channel text after every frame already received.
    void dispatchInOrder(const std::string& message);

    std::weak_ptr<ZKRemoteHostSeeker> m_seeker;
    std::atomic<uint16_t> m_remotePort{kDefaultPort};
    std::atomic<bool> m_sendMessageViaUDP{false};
    std::atomic<bool> m_sendMessageViaTCP{true};

    std::mutex m_lock;  // guards the sockets
    std::shared_ptr<plat::net::UdpSocket> m_udpSocket;
    std::shared_ptr<plat::net::TcpSocket> m_tcpSocket;
    bool m_tcpConnected = false;  // the current TCP socket's connection is up

    ZKWeakSet<ZKRemoteHostMessageListener> m_listeners;

    plat::OperationQueue m_tcpProcessingQueue{plat::DispatchQueue::Priority::High};
    plat::DispatchQueue m_deliveryQueue{plat::DispatchQueue::serial("ZKRemoteHost")};
};
