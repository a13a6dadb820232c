#pragma once
// A Chromecast found by the Cast library. Its address, name and identifier are the Cast device's;
// a record read back from an archive has no Cast device, hence no address and no name.

#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/services/cast/Device.h"

#include <memory>
#include <optional>
#include <string>

class ZKChromecastDevice : public ZKPrototypeDevice {
public:
    static constexpr const char* kClassName = "ZKChromecastDevice";

    static std::shared_ptr<ZKChromecastDevice> create(plat::cast::Device chromecastDevice);
    static std::shared_ptr<ZKChromecastDevice> createWithCoder(plat::KeyedUnarchiver& coder);

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    // The Cast device a connection is made to; none for a record read back from an archive.
    const std::optional<plat::cast::Device>& chromecastDevice() const { return m_chromecastDevice; }

    std::optional<std::string> ipAddress() const override {
        return m_chromecastDevice ? std::optional(m_chromecastDevice->ipAddress) : std::nullopt;
    }
    std::optional<std::string> displayName() const override {
        return m_chromecastDevice ? std::optional(m_chromecastDevice->friendlyName) : std::nullopt;
    }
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
    std::optional<plat::cast::Device> m_chromecastDevice;
    std::optional<StringDictionary> m_dict;
};
