#pragma once
// The offline-mode receiver: no device on the network; the features it offers come from the
// bundle's "OfflineModeCustomizationSetting" property list. Without that resource it has no
// capability dictionary and its mask decides.

#include "app/receivers/ZKPrototypeDevice.h"

#include <memory>
#include <optional>
#include <string>

class ZKOfflineDevice : public ZKPrototypeDevice {
public:
    static constexpr const char* kClassName = "ZKOfflineDevice";
    static constexpr const char* kSettingResource = "OfflineModeCustomizationSetting";

    static std::shared_ptr<ZKOfflineDevice> create();
    static std::shared_ptr<ZKOfflineDevice> createWithCoder(plat::KeyedUnarchiver& coder);

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    const std::optional<StringDictionary>& dict() const { return m_dict; }

    std::optional<std::string> displayName() const override { return hostName(); }
    std::optional<std::string> srcvers() const override { return std::string(); }
    std::optional<std::string> objectForKey(const std::string& key) const override { return entry(m_dict, key); }

    static std::optional<Extensions> supportedAudioFormat() { return familyAudioFormats(); }
    static std::optional<Extensions> supportedVideoFormat() { return familyVideoFormats(); }
    std::optional<Extensions> classSupportedAudioFormat() const override { return supportedAudioFormat(); }
    std::optional<Extensions> classSupportedVideoFormat() const override { return supportedVideoFormat(); }

protected:
    ZKOfflineDevice() = default;

private:
    // The resource's dictionary of text entries; nothing when it is missing or not a dictionary.
    static std::optional<StringDictionary> loadSetting();

    std::optional<StringDictionary> m_dict;
};
