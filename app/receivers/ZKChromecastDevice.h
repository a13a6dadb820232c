#pragma once
// A Chromecast found by the Cast library. Its address, name and identifier are the Cast device's;
// a record read back from an archive has no Cast device, hence no address and no name.

#include "app/receivers/ZKPrototypeDevice.h"

#include <memory>
#include <optional>
#include <string>

namespace plat::services {
class CastDevice;
}

class ZKChromecastDevice : public ZKPrototypeDevice {
public:
    static constexpr const char* kClassName = "ZKChromecastDevice";

    // What the Cast device tells.
    struct Cast {
        std::string deviceID;
        std::optional<std::string> friendlyName;
        std::optional<std::string> ipAddress;
    };

    static std::shared_ptr<ZKChromecastDevice> create(std::shared_ptr<plat::services::CastDevice> chromecastDevice,
                                                      Cast cast);
    static std::shared_ptr<ZKChromecastDevice> createWithCoder(plat::KeyedUnarchiver& coder);

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    const std::shared_ptr<plat::services::CastDevice>& chromecastDevice() const { return m_chromecastDevice; }

    std::optional<std::string> ipAddress() const override { return m_cast ? m_cast->ipAddress : std::nullopt; }
    std::optional<std::string> displayName() const override { return m_cast ? m_cast->friendlyName : std::nullopt; }
    std::optional<std::string> srcvers() const override { return std::string(); }
    std::optional<std::string> objectForKey(const std::string& key) const override { return entry(m_dict, key); }

    bool respondsToCompare() const override { return true; }
    ZKComparisonResult compare(const ZKPrototypeDevice& other) const override {
        return compareEqualTexts(ipAddress(), other.ipAddress());
    }

    static std::optional<Extensions> supportedAudioFormat() { return Extensions{"mp3"}; }
    static std::optional<Extensions> supportedVideoFormat() { return Extensions{"mp4", "mov"}; }
    std::optional<Extensions> classSupportedAudioFormat() const override { return supportedAudioFormat(); }
    std::optional<Extensions> classSupportedVideoFormat() const override { return supportedVideoFormat(); }

protected:
    ZKChromecastDevice() = default;

private:
    std::shared_ptr<plat::services::CastDevice> m_chromecastDevice;
    std::optional<Cast> m_cast;
    std::optional<StringDictionary> m_dict;
};
