#pragma once
// The device as plat::DeviceInfo reports it (tests pin it): model, name, system version, idiom
// (phone, pad or unspecified), vendor identifier and orientation. The orientation starts
// landscape when the screen is wider than tall.

#include "platform/foundation/DeviceInfo.h"

#include <string>

namespace plat::ui {

enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

class Device {
public:
    static Device& currentDevice();
    static void resetForTesting();

    std::string name() const;
    std::string model() const;
    std::string systemName() const { return "iOS"; }
    std::string systemVersion() const;
    UserInterfaceIdiom userInterfaceIdiom() const;
    std::string identifierForVendor() const;
    DeviceOrientation orientation() const;
    // The rotation the window host or the driver reports.
    void setOrientation(DeviceOrientation orientation) { m_orientation = orientation; }

private:
    DeviceOrientation m_orientation = DeviceOrientation::Unknown;  // unknown: from the screen's shape
};

}  // namespace plat::ui
