#pragma once
// The receiver a screen test casts to: the scripted transmitter, registered for generic devices
// and connected to a selected generic receiver at 127.0.0.1 (LoopbackDongle.h has the real one).

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "tests/support/app/ScriptedTransmitter.h"

#include <memory>

namespace support {

std::shared_ptr<ZKGenericDevice> selectScriptedReceiver(ZKDeviceController& registry,
                                                        const std::shared_ptr<ScriptedTransmitter>& transmitter);

}  // namespace support
