/*
 * Builds a device description from an address, registers and selects it, and connects a real
 * transmitter to it. selectLoopbackDongle() does this with the fake host's own ports and then
 * starts the picture channel. Both turn a callback into a blocking wait and return null when it
 * runs out.
 */
#include "tests/support/app/LoopbackDongle.h"

#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/core/ManualClock.h"

#include <atomic>

namespace support {

std::shared_ptr<ZKGenericDeviceDataTransmitter> connectDongle(ZKDeviceController& registry,
                                                              const DongleAddress& address) {
    auto device = ZKGenericDevice::create();
    auto remote = ZKRemoteHost::create();
    remote->setIpAddress(address.ipAddress);
    remote->setRemotePort(address.remotePort);
    device->setRemoteHost(remote);
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress(address.ipAddress);
    projector->setProtocolVersion("2");
    device->setProjector(projector);
    auto dongle = ZKGenericDeviceDataTransmitter::create(address.projectorPort, address.webPort);
    // The factory returns this one transmitter, so the registry and the caller work with the same
    // object. Registration and selection are not undone when the connection fails.
    registry.registerScanner({"NoDongleScanner", nullptr}, nullptr, {"DongleTransmitter", [dongle] { return dongle; }},
                             ZKGenericDevice::kClassName);
    registry.setSelectedDevice(device);
    // Shared with the callback because it may still run after the wait has given up and this
    // function has returned.
    auto connected = std::make_shared<std::atomic<bool>>(false);
    dongle->connectToRemoteDevice(
        device, [connected](const auto&) { *connected = true; }, nullptr, {}, plat::Value());
    if (!plat::testing::waitUntil([&] { return connected->load(); })) {
        return nullptr;
    }
    return dongle;
}

std::shared_ptr<ZKGenericDeviceDataTransmitter> selectLoopbackDongle(ZKDeviceController& registry,
                                                                     FakeDongleHost& host) {
    auto dongle =
        connectDongle(registry, {"127.0.0.1", host.dongle().remotePort(), host.projector().port(), host.webPort()});
    if (!dongle) {
        return nullptr;
    }
    auto started = std::make_shared<std::atomic<bool>>(false);
    dongle->startWifi([started] { *started = true; }, nullptr, nullptr, plat::Value());
    if (!plat::testing::waitUntil([&] { return started->load(); })) {
        return nullptr;
    }
    return dongle;
}

}  // namespace support
