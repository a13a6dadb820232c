/*
 * Answers connection, display, key, message and listener calls with immediate success, so screens
 * can run their normal flow without a receiver. Only the connected device is remembered, in the
 * base's queue-owned field. Success callbacks are called directly and never stored, so
 * clearCallbacks() has no effect on them.
 */
#include "app/sending/ZKDemoDataTransmitter.h"

namespace {

// An empty callback is accepted and skipped.
void succeed(const ZKTransmitterBlock& success) {
    if (success) {
        success();
    }
}

}  // namespace

std::shared_ptr<ZKDemoDataTransmitter> ZKDemoDataTransmitter::create() {
    return std::shared_ptr<ZKDemoDataTransmitter>(new ZKDemoDataTransmitter());
}

void ZKDemoDataTransmitter::connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device,
                                                  ZKConnectSuccessBlock success, ZKConnectFailureBlock,
                                                  std::weak_ptr<ZKDataTransmitterHostControlDelegate>,
                                                  const plat::Value&) {
    // The device is posted before success runs, so a callback that asks for connectedDevice()
    // waits for that change and gets this device. A second connect simply replaces the first.
    setConnectedDevice(device);
    if (success) {
        success(device);
    }
}

void ZKDemoDataTransmitter::disconnectRemoteDevice() {
    // Works with nothing connected too, and reports to no callback.
    setConnectedDevice(nullptr);
}

void ZKDemoDataTransmitter::startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock, ZKTransmitterBlock,
                                      const plat::Value&) {
    // The disconnect callback is dropped, so stopping the display later does not run it.
    succeed(success);
}

void ZKDemoDataTransmitter::sendKey(int64_t, ZKTransmitterBlock success, ZKTransmitterFailureBlock) {
    succeed(success);
}

void ZKDemoDataTransmitter::sendVendorKey(int64_t, ZKTransmitterBlock success, ZKTransmitterFailureBlock) {
    succeed(success);
}

void ZKDemoDataTransmitter::sendJSONRPCMessage(const std::string&, ZKTransmitterBlock success,
                                               ZKTransmitterFailureBlock) {
    succeed(success);
}

void ZKDemoDataTransmitter::sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>&, ZKTransmitterBlock success,
                                              ZKTransmitterFailureBlock) {
    succeed(success);
}

void ZKDemoDataTransmitter::addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener>, ZKTransmitterBlock success,
                                               ZKTransmitterFailureBlock) {
    // The listener is not kept, so it receives no messages from here.
    succeed(success);
}

void ZKDemoDataTransmitter::removeMessageListener(const ZKRemoteHostMessageListener*, ZKTransmitterBlock success,
                                                  ZKTransmitterFailureBlock) {
    // The pointer is never dereferenced, so null or an unknown listener succeeds as well.
    succeed(success);
}
