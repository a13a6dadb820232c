#include "tests/support/app/LoopbackDongle.h"

#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/core/ManualClock.h"

#include <atomic>

namespace support {

std::shared_ptr<ZKGenericDeviceDataTransmitter> selectLoopbackDongle(ZKDeviceController& registry,
                                                                     FakeDongleHost& host) {
    auto device = ZKGenericDevice::create();
    auto remote = ZKRemoteHost::create();
    remote->setIpAddress("127.0.0.1");
    remote->setRemotePort(host.dongle().remotePort());
    device->setRemoteHost(remote);
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("127.0.0.1");
    projector->setProtocolVersion("2");
    device->setProjector(projector);
    auto dongle = ZKGenericDeviceDataTransmitter::create(host.projector().port(), host.webPort());
    registry.registerScanner({"NoDongleScanner", nullptr}, nullptr, {"DongleTransmitter", [dongle] { return dongle; }},
                             ZKGenericDevice::kClassName);
    registry.setSelectedDevice(device);
    dongle->connectToRemoteDevice(device, nullptr, nullptr, {}, plat::Value());
    auto started = std::make_shared<std::atomic<bool>>(false);
    dongle->startWifi([started] { *started = true; }, nullptr, nullptr, plat::Value());
    if (!plat::testing::waitUntil([&] { return started->load(); })) {
        return nullptr;
    }
    return dongle;
}

}  // namespace support
