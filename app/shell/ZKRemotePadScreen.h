#pragma once
// The remote pad, as the main screen knows it: a screen that needs no display on the TV, so it
// stays open when the receiver ends the display.

class ZKRemotePadScreen {
public:
    virtual ~ZKRemotePadScreen() = default;
};
