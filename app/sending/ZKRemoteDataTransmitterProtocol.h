#pragma once
// The control side of a transmitter: connection, keys, JSON-RPC texts and the receiver's
// messages. Every operation is optional: by default it does nothing and runs no callback.

#include "app/sending/ZKDataTransmitterBlocks.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKDataTransmitterHostControlDelegate;
class ZKJSONRPCObject;
class ZKPrototypeDevice;
class ZKRemoteHostMessageListener;

class ZKRemoteDataTransmitterProtocol {
public:
    virtual ~ZKRemoteDataTransmitterProtocol() = default;

    // userInfo keys "hostname", "os" and "country".
    virtual void connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& /*device*/,
                                       ZKConnectSuccessBlock /*success*/, ZKConnectFailureBlock /*failure*/,
                                       std::weak_ptr<ZKDataTransmitterHostControlDelegate> /*hostControlDelegate*/,
                                       const plat::Value& /*userInfo*/) {}
    virtual void disconnectRemoteDevice() {}
    virtual void sendKey(int64_t /*key*/, ZKTransmitterBlock /*success*/, ZKTransmitterFailureBlock /*failure*/) {}
    virtual void sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>& /*object*/, ZKTransmitterBlock /*success*/,
                                   ZKTransmitterFailureBlock /*failure*/) {}
    virtual void sendJSONRPCMessage(const std::string& /*message*/, ZKTransmitterBlock /*success*/,
                                    ZKTransmitterFailureBlock /*failure*/) {}
    virtual void sendVendorKey(int64_t /*key*/, ZKTransmitterBlock /*success*/, ZKTransmitterFailureBlock /*failure*/) {
    }
    // The listener is not kept alive.
    virtual void addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener> /*listener*/,
                                    ZKTransmitterBlock /*success*/, ZKTransmitterFailureBlock /*failure*/) {}
    virtual void removeMessageListener(const ZKRemoteHostMessageListener* /*listener*/, ZKTransmitterBlock /*success*/,
                                       ZKTransmitterFailureBlock /*failure*/) {}
    virtual void dispatchMessage(const std::string& /*message*/, ZKTransmitterBlock /*success*/,
                                 ZKTransmitterFailureBlock /*failure*/) {}
    // Declared for completeness; no transmitter acts on it.
    virtual void dispatchJsonrpcMessage(const std::string& /*message*/,
                                        const std::shared_ptr<ZKJSONRPCObject>& /*jsonrpcObject*/,
                                        ZKTransmitterBlock /*success*/, ZKTransmitterFailureBlock /*failure*/) {}
};
