/*
 * Registers the test's transmitter with null in place of a scanner, then creates a receiver,
 * selects it and connects the transmitter to it.
 */
#include "tests/support/app/SelectedReceiver.h"

namespace support {

std::shared_ptr<ZKGenericDevice> selectScriptedReceiver(ZKDeviceController& registry,
                                                        const std::shared_ptr<ScriptedTransmitter>& transmitter) {
    // The factory captures the shared pointer, so it hands back the test's own transmitter instead
    // of making one.
    registry.registerScanner({"NoScanner", nullptr}, nullptr,
                             {"ScriptedTransmitter", [transmitter] { return transmitter; }},
                             ZKGenericDevice::kClassName);
    auto device = ZKGenericDevice::create();
    device->setIpAddress("127.0.0.1");
    registry.setSelectedDevice(device);
    transmitter->setConnectedDevice(device);
    return device;
}

}  // namespace support
