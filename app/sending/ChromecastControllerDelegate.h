#pragma once
// What a Cast session controller tells its screen. Every member is optional.

#include "platform/services/cast/Device.h"

class ChromecastControllerDelegate {
public:
    virtual ~ChromecastControllerDelegate() = default;
    virtual void didDiscoverDeviceOnNetwork() {}
    virtual void didConnectToDevice(const plat::cast::Device& /*device*/) {}
    virtual void didDisconnect() {}
    virtual void didReceiveMediaStateChange() {}
    // The cast button was tapped: show a list of devices.
    virtual void shouldDisplayModalDeviceController() {}
    // The toolbar's thumbnail or title was tapped: show a playback screen.
    virtual void shouldPresentPlaybackController() {}
};
