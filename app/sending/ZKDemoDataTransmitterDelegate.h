#pragma once
// A screen that shows something of its own in place of sending while the demo receiver is selected.

class ZKDemoDataTransmitterDelegate {
public:
    virtual ~ZKDemoDataTransmitterDelegate() = default;
    // Called on the sending thread for every picture sent to the demo receiver.
    virtual void demoCallback() = 0;
};
