#include "app/receivers/ZKOfflineDevice.h"

#include "app/receivers/ZKDemoDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

namespace {

// The initializer is run for its effect; nothing reads the variable.
[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKOfflineDevice>();

}  // namespace

std::shared_ptr<ZKOfflineDevice> ZKOfflineDevice::create() {
    auto device = std::shared_ptr<ZKOfflineDevice>(new ZKOfflineDevice());
    device->m_dict = ZKDemoDevice::standInKeyTable();
    device->setHostName("Offline Device");
    device->setBitmaskDictionary(loadSetting());
    return device;
}

std::shared_ptr<ZKOfflineDevice> ZKOfflineDevice::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto device = std::shared_ptr<ZKOfflineDevice>(new ZKOfflineDevice());
    device->decodeBaseFields(coder);
    return device;
}

std::optional<ZKPrototypeDevice::StringDictionary> ZKOfflineDevice::loadSetting() {
    const auto path = plat::Bundle::main().pathForResource(kSettingResource, "plist");
    if (!path) {
        return std::nullopt;
    }
    const auto root = plat::PropertyList::readFile(*path);
    if (!root || !root->isObject()) {
        return std::nullopt;
    }
    StringDictionary setting;
    for (const auto& key : root->getMemberNames()) {
        const auto& value = (*root)[key];
        // Entries that are not text are skipped, so a number or a nested dictionary does not spoil
        // the rest. An empty dictionary gives an empty setting, not none.
        if (value.isString()) {
            setting[key] = value.asString();
        }
    }
    return setting;
}
