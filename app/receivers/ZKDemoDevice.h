#pragma once
// The demo receiver: no device on the network, every feature offered, so that a user can try the
// app. Its "deviceid" is this computer's per-vendor identifier.

#include "app/receivers/ZKPrototypeDevice.h"

#include <memory>
#include <optional>
#include <string>

class ZKDemoDevice : public ZKPrototypeDevice {
public:
    static constexpr const char* kClassName = "ZKDemoDevice";

    static std::shared_ptr<ZKDemoDevice> create();
    static std::shared_ptr<ZKDemoDevice> createWithCoder(plat::KeyedUnarchiver& coder);

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    std::optional<std::string> displayName() const override { return std::string("Demo Device"); }
    std::optional<std::string> srcvers() const override { return std::string(); }
    std::optional<std::string> objectForKey(const std::string& key) const override { return entry(m_dict, key); }

    static std::optional<Extensions> supportedAudioFormat() { return familyAudioFormats(); }
    static std::optional<Extensions> supportedVideoFormat() { return familyVideoFormats(); }
    std::optional<Extensions> classSupportedAudioFormat() const override { return supportedAudioFormat(); }
    std::optional<Extensions> classSupportedVideoFormat() const override { return supportedVideoFormat(); }

    // The key table of a receiver that stands for no device: the demo mask and, when this
    // computer has one, its per-vendor identifier as "deviceid".
    static StringDictionary standInKeyTable();

protected:
    ZKDemoDevice() = default;

private:
    std::optional<StringDictionary> m_dict;
};
