/*
 * Builds Chromecast records from a discovered Cast device or from an archive, and registers the
 * class during static initialisation.
 */
#include "app/receivers/ZKChromecastDevice.h"

#include "app/receivers/ZKScreenDevice.h"

namespace {

[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKChromecastDevice>();

}  // namespace

std::shared_ptr<ZKChromecastDevice> ZKChromecastDevice::create(plat::cast::Device chromecastDevice) {
    auto device = std::shared_ptr<ZKChromecastDevice>(new ZKChromecastDevice());
    // The identifier is copied before the next statement moves the Cast device away; the two can't
    // be swapped.
    device->m_dict = StringDictionary{{kServiceKey, "0x13B4CF"}, {"deviceid", chromecastDevice.deviceID}};
    device->m_chromecastDevice = std::move(chromecastDevice);
    device->setBitmaskDictionary(ZKScreenDevice::screenCapabilities());
    device->setHostName("Chromecast");
    return device;
}

std::shared_ptr<ZKChromecastDevice> ZKChromecastDevice::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto device = std::shared_ptr<ZKChromecastDevice>(new ZKChromecastDevice());
    // m_dict stays unset here, like the Cast device.
    device->decodeBaseFields(coder);
    return device;
}
