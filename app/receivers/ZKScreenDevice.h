#pragma once
// A screen box found by multicast DNS. Its address, name and port come from the resolved service
// it holds; a record read back from an archive has no service, hence no address and no name.

#include "app/receivers/ZKPrototypeDevice.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::net {
class NetService;
}

class ZKScreenDevice : public ZKPrototypeDevice {
public:
    static constexpr const char* kClassName = "ZKScreenDevice";

    // What the resolved service tells.
    struct Service {
        std::optional<std::string> name;
        std::optional<std::string> hostName;
        std::vector<std::string> addresses;
        int port = 0;
    };

    // From a resolved service: its name, host name, address texts, port and TXT record.
    static std::shared_ptr<ZKScreenDevice> create(std::shared_ptr<plat::net::NetService> netService);
    static std::shared_ptr<ZKScreenDevice> create(std::shared_ptr<plat::net::NetService> netService, Service service,
                                                  StringDictionary txtRecord);
    static std::shared_ptr<ZKScreenDevice> createWithCoder(plat::KeyedUnarchiver& coder);

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    const std::shared_ptr<plat::net::NetService>& netService() const { return m_netService; }
    const StringDictionary& txtRecord() const { return m_txtRecord; }
    // The service's port as decimal text; nothing without a service.
    std::optional<std::string> port() const;

    std::optional<std::string> ipAddress() const override;
    std::optional<std::string> displayName() const override;
    std::optional<std::string> srcvers() const override { return entry(m_txtRecord, "srcvers"); }
    std::optional<std::string> objectForKey(const std::string& key) const override { return entry(m_dict, key); }

    bool respondsToCompare() const override { return true; }
    ZKComparisonResult compare(const ZKPrototypeDevice& other) const override {
        return compareEqualTexts(ipAddress(), other.ipAddress());
    }

    static std::optional<Extensions> supportedAudioFormat() { return familyAudioFormats(); }
    static std::optional<Extensions> supportedVideoFormat() { return familyVideoFormats(); }
    std::optional<Extensions> classSupportedAudioFormat() const override { return supportedAudioFormat(); }
    std::optional<Extensions> classSupportedVideoFormat() const override { return supportedVideoFormat(); }

    // The ten features a screen box or a Chromecast offers, all enabled.
    static const StringDictionary& screenCapabilities();

protected:
    ZKScreenDevice() = default;

private:
    std::shared_ptr<plat::net::NetService> m_netService;
    std::optional<Service> m_service;
    StringDictionary m_txtRecord;
    std::optional<StringDictionary> m_dict;
};
