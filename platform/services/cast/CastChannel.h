#pragma once
// A channel of one namespace to the receiver application a device manager is connected to.
// Added to a DeviceManager, it is connected while the manager is connected to an application,
// and hears the application's messages on its namespace. Used on the main queue.

#include <functional>
#include <string>

namespace plat::cast {

class CastChannel {
public:
    using Sender = std::function<void(const std::string& nameSpace, const std::string& text)>;

    explicit CastChannel(std::string nameSpace) : m_namespace(std::move(nameSpace)) {}
    virtual ~CastChannel() = default;
    CastChannel(const CastChannel&) = delete;
    CastChannel& operator=(const CastChannel&) = delete;

    const std::string& protocolNamespace() const { return m_namespace; }
    bool isConnected() const { return static_cast<bool>(m_sender); }
    // False, and nothing sent, while not connected.
    bool sendTextMessage(const std::string& message);

    virtual void didReceiveTextMessage(const std::string& /*message*/) {}
    virtual void didConnect() {}
    virtual void didDisconnect() {}

    // For the device manager.
    void connectChannel(Sender sender);
    void disconnectChannel();

private:
    std::string m_namespace;
    Sender m_sender;
};

}  // namespace plat::cast
