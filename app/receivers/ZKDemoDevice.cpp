#include "app/receivers/ZKDemoDevice.h"

#include "platform/foundation/DeviceInfo.h"

namespace {

// Initialising this constant runs the registration during static initialisation, so no other code
// has to call it; the value itself goes unread.
[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKDemoDevice>();

}  // namespace

std::shared_ptr<ZKDemoDevice> ZKDemoDevice::create() {
    auto device = std::shared_ptr<ZKDemoDevice>(new ZKDemoDevice());
    device->m_dict = standInKeyTable();
    device->setBitmaskDictionary(StringDictionary{{"photo", "enable"},
                                                  {"camera", "enable"},
                                                  {"music", "enable"},
                                                  {"video", "enable"},
                                                  {"dlna", "enable"},
                                                  {"document", "enable"},
                                                  {"web", "enable"},
                                                  {"setting", "enable"},
                                                  {"lumoair", "enable"},
                                                  {"cloud_video", "enable"},
                                                  {"cloud_storage", "enable"},
                                                  {"comment", "enable"},
                                                  {"update", "enable"},
                                                  {"help", "enable"},
                                                  {"radio", "enable"}});
    device->setHostName("Demo Device");
    return device;
}

std::shared_ptr<ZKDemoDevice> ZKDemoDevice::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto device = std::shared_ptr<ZKDemoDevice>(new ZKDemoDevice());
    device->decodeBaseFields(coder);
    return device;
}

ZKPrototypeDevice::StringDictionary ZKDemoDevice::standInKeyTable() {
    StringDictionary table{{kServiceKey, "0x1337CF"}};
    const auto vendorId = plat::DeviceInfo::shared().vendorUUID();
    // Without an identifier the "deviceid" entry is left out altogether, so a lookup can tell a
    // missing identifier from an empty one.
    if (!vendorId.empty()) {
        table["deviceid"] = vendorId;
    }
    return table;
}
