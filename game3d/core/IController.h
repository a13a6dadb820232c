#pragma once
// What the game supplies to the engine and its screens: the device's name and country, the idle
// timer, the accelerometer and a few hooks. The engine holds the one instance
// (CAppEngine::m_pController) and deletes it through this interface.

#include <string>

class IController {
public:
    virtual ~IController() = default;

    virtual bool IsActionAvailable(int action) = 0;
    virtual void OnHook1() = 0;
    virtual void OnHook2() = 0;
    virtual std::string GetDeviceName() = 0;
    // Two letters, "na" when the device has none.
    virtual std::string GetCountryCode() = 0;
    // false keeps the screen awake.
    virtual void SetIdleTimer(bool allowSleep) = 0;
    virtual void SetResourceOption(int option) = 0;
    virtual bool IsEnabled() = 0;
    virtual void OnDirectorEvent() = 0;
    // live: the last acceleration the host layer reported; otherwise three zeros.
    virtual void GetAcceleration(float* x, float* y, float* z, bool live) = 0;
    virtual void EnableAccelerometer(bool on) = 0;
};
