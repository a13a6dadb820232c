#pragma once
// What the registry tells the receiver list. Every member is optional and does nothing by
// default; the first two are called on the thread of the scanner that reported.

class ZKDeviceControllerDelegate {
public:
    virtual ~ZKDeviceControllerDelegate() = default;

    virtual void didDiscoverDeviceOnNetwork() {}
    virtual void didDetectDeviceDisappeared() {}
    virtual void shouldDisplayModalDeviceController() {}
};
