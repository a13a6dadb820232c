#pragma once
// The transmitter of dongles and projectors (ZKGenericDevice), control side: connecting through
// the receiver's remote host, keys and JSON-RPC texts over its channel, the receiver's messages
// handed to listeners, and host control. A receiver whose service mask has kHostControlBit makes
// the connect wait until it has assigned a role and answered "common.get_service"; meanwhile a
// heartbeat goes out every 5 s. One phone, the host, then approves the other phones' requests to
// cast; the events reach the host-control delegate on the channel's background queue.
//
// Parameters from the receiver are read with their types checked: a member of another type counts
// as absent. Going away stops the display and disconnects.

#include "app/receivers/ZKRemoteHostMessageListener.h"
#include "app/receivers/ZKWeakSet.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/DispatchTimer.h"

#include <memory>
#include <optional>
#include <string>

class ZKJSONRPCDispatcher;
class ZKJSONRPCProxyClient;
class ZKJSONRPCRequest;
class ZKJSONRPCResponse;
class ZKRemoteHost;

inline const std::string kZKGenericDeviceDataTransmitterErrorDomain = "kZKGenericDeviceDataTransmitterErrorDomain";

class ZKGenericDeviceDataTransmitter : public ZKDataTransmitter, public ZKRemoteHostMessageListener {
public:
    static constexpr const char* kClassName = "ZKGenericDeviceDataTransmitter";
    static constexpr uint32_t kHostControlBit = 0x800000;
    static constexpr double kHeartbeatInterval = 5.0;
    enum : long { kConnectError = 1000, kConnectTimeoutError = 1001 };

    static std::shared_ptr<ZKGenericDeviceDataTransmitter> create();
    ~ZKGenericDeviceDataTransmitter() override;

    using ZKDataTransmitter::connectToRemoteDevice;
    void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device, ZKConnectSuccessBlock success,
                               ZKConnectFailureBlock failure,
                               std::weak_ptr<ZKDataTransmitterHostControlDelegate> hostControlDelegate,
                               const plat::Value& userInfo) override;
    void disconnectRemoteDevice() override;
    void sendKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) override;
    void sendVendorKey(int64_t key, ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) override;
    void sendJSONRPCMessage(const std::string& message, ZKTransmitterBlock success,
                            ZKTransmitterFailureBlock failure) override;
    void sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>& object, ZKTransmitterBlock success,
                           ZKTransmitterFailureBlock failure) override;
    void addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener> listener, ZKTransmitterBlock success,
                            ZKTransmitterFailureBlock failure) override;
    void removeMessageListener(const ZKRemoteHostMessageListener* listener, ZKTransmitterBlock success,
                               ZKTransmitterFailureBlock failure) override;
    void dispatchMessage(const std::string& message, ZKTransmitterBlock success,
                         ZKTransmitterFailureBlock failure) override;
    void sendTextMessage(const std::string&) override {}
    void registerReceivingMessageBlock(ZKReceivingMessageBlock block) override;

    // With a "role" in userInfo the host is asked first ("common.request_stream").
    void startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect,
                   const plat::Value& userInfo) override;
    // Ends the display: drops the stored display callbacks unrun, then runs the disconnect callback once.
    void stopWifiDisplay() override;
    // Withdraws a guest's request to cast; the start callbacks are dropped unrun.
    void cancelRequest() override;

    const std::shared_ptr<ZKJSONRPCDispatcher>& jrpcDispatcher() const { return m_jrpcDispatcher; }
    const std::shared_ptr<ZKJSONRPCProxyClient>& jrpcProxyClient() const { return m_jrpcProxyClient; }
    void registerBlockToJRPCDispatcher();
    void setupHeartbeat();

    void didReceiveMessage(const std::string& message, const std::shared_ptr<ZKRemoteHost>& remoteHost) override;
    void didReceiveJsonrpcMessage(const std::string& message, const std::shared_ptr<ZKJSONRPCObject>& jsonrpcObject,
                                  const std::shared_ptr<ZKRemoteHost>& remoteHost) override;

protected:
    ZKGenericDeviceDataTransmitter();
    // Opens the picture path once the host allows; the projector sender does this.
    virtual void adaptToDPFSender() {}

private:
    std::shared_ptr<ZKGenericDeviceDataTransmitter> self();
    std::shared_ptr<ZKRemoteHost> remoteHost() const;
    plat::Value deviceDescription() const;
    void sendRequest(const std::string& method, std::optional<plat::Value> params,
                     std::function<void(const std::shared_ptr<ZKJSONRPCResponse>&)> answer);
    void respond(const std::shared_ptr<ZKJSONRPCRequest>& request, plat::Value result);
    void sendThroughHost(const std::function<void(ZKRemoteHost&)>& send, const ZKTransmitterBlock& success,
                         const ZKTransmitterFailureBlock& failure);
    void failConnect(const std::shared_ptr<ZKPrototypeDevice>& device);
    void dropStartBlocks();
    void tellDenied();

    void assignRole(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void didGetService(const std::shared_ptr<ZKJSONRPCResponse>& response);
    void askRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void cancelRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void answerRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request);
    void askHost(const std::string& role);

    ZKConnectSuccessBlock m_remoteConnectSuccessBlock;
    ZKConnectFailureBlock m_remoteConnectFailureBlock;
    std::unique_ptr<plat::DispatchTimer> m_heartbeatTimer;
    std::optional<std::string> m_hostname;
    std::optional<std::string> m_os;
    std::optional<std::string> m_country;
    ZKWeakSet<ZKRemoteHostMessageListener> m_listeners;
    const std::shared_ptr<ZKJSONRPCDispatcher> m_jrpcDispatcher;
    const std::shared_ptr<ZKJSONRPCProxyClient> m_jrpcProxyClient;
};
