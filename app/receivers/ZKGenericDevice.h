#pragma once
// A dongle or projector: the control-channel half and the picture-channel half found at one
// address, merged. It answers most questions from its remote host; the projector gives the
// address and the name when there is no remote host. A merged record that lacks either half is
// equal to no record, itself included. A scanner may merge a half into a record that others
// already read: the halves and the address are read and replaced under a lock, whole.

#include "app/receivers/ZKPrototypeDevice.h"
#include "platform/core/Guarded.h"

#include <memory>
#include <optional>
#include <string>

class ZKRemoteHost;
class ZKProjectorDevice;

class ZKGenericDevice : public ZKPrototypeDevice {
public:
    static constexpr const char* kClassName = "ZKGenericDevice";
    static constexpr uint32_t kDefaultServiceBitMask = 0x3DF;

    static std::shared_ptr<ZKGenericDevice> create();
    static std::shared_ptr<ZKGenericDevice> createWithCoder(plat::KeyedUnarchiver& coder);

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    std::shared_ptr<ZKRemoteHost> remoteHost() const;
    // A half that is set also gives the record its address; clearing a half keeps the address.
    void setRemoteHost(std::shared_ptr<ZKRemoteHost> remoteHost);
    std::shared_ptr<ZKProjectorDevice> projector() const;
    void setProjector(std::shared_ptr<ZKProjectorDevice> projector);

    std::optional<std::string> displayName() const override;
    std::optional<std::string> deviceModel() const override;
    std::optional<std::string> vendor() const override;
    std::optional<std::string> hostName() const override;
    std::optional<std::string> srcvers() const override;
    std::optional<StringDictionary> parameters() const override;
    std::optional<std::string> objectForKey(const std::string& key) const override;
    // Read from "lumora.service.ios.<country>", else "lumora.service.ios", else 0x3DF.
    uint32_t serviceBitMask() const override;
    // The country code of the user's locale.
    std::optional<std::string> localeString() const;

    bool isEqual(const ZKPrototypeDevice* other) const override;
    bool respondsToCompare() const override { return true; }
    ZKComparisonResult compare(const ZKPrototypeDevice& other) const override;

    static std::optional<Extensions> supportedAudioFormat() { return familyAudioFormats(); }
    static std::optional<Extensions> supportedVideoFormat() { return familyVideoFormats(); }
    std::optional<Extensions> classSupportedAudioFormat() const override { return supportedAudioFormat(); }
    std::optional<Extensions> classSupportedVideoFormat() const override { return supportedVideoFormat(); }

    void encodeWithCoder(plat::KeyedArchiver& coder) const override;

protected:
    ZKGenericDevice() = default;

private:
    struct Halves {
        std::shared_ptr<ZKRemoteHost> remoteHost;
        std::shared_ptr<ZKProjectorDevice> projector;
    };
    plat::Guarded<Halves> m_halves;
};
