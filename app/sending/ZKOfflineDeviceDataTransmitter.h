#pragma once
// The transmitter of offline mode: the demo transmitter under its own name.

#include "app/sending/ZKDemoDataTransmitter.h"

class ZKOfflineDeviceDataTransmitter : public ZKDemoDataTransmitter {
public:
    static constexpr const char* kClassName = "ZKOfflineDeviceDataTransmitter";

    static std::shared_ptr<ZKOfflineDeviceDataTransmitter> create() {
        return std::shared_ptr<ZKOfflineDeviceDataTransmitter>(new ZKOfflineDeviceDataTransmitter());
    }

protected:
    ZKOfflineDeviceDataTransmitter() = default;
};
