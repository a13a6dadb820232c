#pragma once
// The real dongle transmitter connected to a dongle, registered for generic devices and selected,
// as the main screen leaves it after a receiver was picked: at any address (a FakeDongleHost on
// another host of a bridge), or on loopback with its picture channel started.

#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <cstdint>
#include <memory>
#include <string>

namespace support {

struct DongleAddress {
    std::string ipAddress;
    uint16_t remotePort = FakeDongleHost::kRemotePort;
    uint16_t projectorPort = FakeDongleHost::kProjectorPort;
    uint16_t webPort = FakeDongleHost::kWebPort;
};

// Null when the control channel did not connect within 10 s.
std::shared_ptr<ZKGenericDeviceDataTransmitter> connectDongle(ZKDeviceController& registry,
                                                              const DongleAddress& address);

// Null when the picture channel did not start within 10 s.
std::shared_ptr<ZKGenericDeviceDataTransmitter> selectLoopbackDongle(ZKDeviceController& registry,
                                                                     FakeDongleHost& host);

}  // namespace support
