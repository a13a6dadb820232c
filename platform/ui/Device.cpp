/*
 * Answers questions about the device by asking the shared DeviceInfo at call time. The one thing
 * kept here is the orientation, in a single process-wide instance.
 */
#include "platform/ui/Device.h"

namespace plat::ui {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

void Device::resetForTesting() {
    currentDevice().m_orientation = DeviceOrientation::Unknown;
}

std::string Device::name() const {
    return DeviceInfo::shared().deviceName();
}

std::string Device::model() const {
    return DeviceInfo::shared().model();
}

std::string Device::systemVersion() const {
    return DeviceInfo::shared().systemVersion();
}

UserInterfaceIdiom Device::userInterfaceIdiom() const {
    return DeviceInfo::shared().idiom();
}

std::string Device::identifierForVendor() const {
    return DeviceInfo::shared().vendorUUID();
}

DeviceOrientation Device::orientation() const {
    if (m_orientation != DeviceOrientation::Unknown) {
        return m_orientation;
    }
    // Nothing has been reported yet, so the screen's shape decides: 1024 by 768 gives
    // LandscapeLeft, while a square screen gives Portrait because the comparison is strict.
    auto size = DeviceInfo::shared().screenSize();
    return size.width > size.height ? DeviceOrientation::LandscapeLeft : DeviceOrientation::Portrait;
}

}  // namespace plat::ui
