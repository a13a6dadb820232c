#pragma once
// A loopback dongle selected as the receiver with its display stopped, so the game's own start
// of the display is what the projector sees; and the receiver registry reset when a test ends.

#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/peers/FakeDongleHost.h"

#include <memory>

namespace gametest {

struct RegistryCleanup {
    ~RegistryCleanup() { ZKDeviceController::resetForTesting(); }
};

// Null when the dongle did not connect or its display did not stop.
inline std::shared_ptr<ZKGenericDeviceDataTransmitter> SelectIdleDongle(support::FakeDongleHost& dongle) {
    auto transmitter = support::selectLoopbackDongle(*ZKDeviceController::sharedDeviceController(), dongle);
    if (!transmitter) {
        return nullptr;
    }
    transmitter->stopWifiDisplay();  // the game starts it
    return dongle.projector().waitForDisconnection() ? transmitter : nullptr;
}

}  // namespace gametest
