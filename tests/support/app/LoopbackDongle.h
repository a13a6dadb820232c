#pragma once
// The real dongle transmitter connected to a FakeDongleHost on loopback, its picture channel
// started, registered for generic devices and selected.

#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <memory>

namespace support {

// Null when the picture channel did not start within 10 s.
std::shared_ptr<ZKGenericDeviceDataTransmitter> selectLoopbackDongle(ZKDeviceController& registry,
                                                                     FakeDongleHost& host);

}  // namespace support
