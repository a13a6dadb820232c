#pragma once
// The transmitter of the demo receiver: it takes every call and sends nothing. Connecting,
// starting the display, keys, JSON-RPC texts and listener changes run their success callback at
// once, on the caller's thread, before returning; everything else is the base's and runs nothing,
// so the display never counts as on.

#include "app/sending/ZKDataTransmitter.h"

class ZKDemoDataTransmitter : public ZKDataTransmitter {
public:
    static constexpr const char* kClassName = "ZKDemoDataTransmitter";

    static std::shared_ptr<ZKDemoDataTransmitter> create();

    using ZKDataTransmitter::connectToRemoteDevice;
    void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device, ZKConnectSuccessBlock success,
                               ZKConnectFailureBlock failure,
                               std::weak_ptr<ZKDataTransmitterHostControlDelegate> hostControlDelegate,
                               const plat::Value& userInfo) override;
    void disconnectRemoteDevice() override;
    void startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect,
                   const plat::Value& userInfo) override;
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

protected:
    ZKDemoDataTransmitter() = default;
};
