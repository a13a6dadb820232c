#pragma once
// A dongle's control-channel half as a receiver record: the fields its discovery reply announced,
// the values derived from them, its equality (by "deviceid") and its order. Hosts without a
// "deviceid" are equal to no host, themselves included.

#include "app/receivers/ZKPrototypeDevice.h"

#include <memory>
#include <optional>
#include <string>

class ZKRemoteHostSeeker;

class ZKRemoteHost : public ZKPrototypeDevice {
public:
    static constexpr const char* kClassName = "ZKRemoteHost";
    static constexpr uint32_t kClientModeBit = 0x200000;

    static std::shared_ptr<ZKRemoteHost> create();
    static std::shared_ptr<ZKRemoteHost> createWithSeeker(std::weak_ptr<ZKRemoteHostSeeker> seeker);
    // A restored host belongs to the process's seeker.
    static std::shared_ptr<ZKRemoteHost> createWithCoder(plat::KeyedUnarchiver& coder);

    // The seeker that found the receiver.
    std::shared_ptr<ZKRemoteHostSeeker> seeker() const { return m_seeker.lock(); }

    std::string className() const override { return kClassName; }
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    std::optional<std::string> displayName() const override { return hostName(); }
    std::optional<std::string> family() const { return objectForKey("family"); }
    std::optional<std::string> type() const { return objectForKey("type"); }
    bool isClientModeEnable() const { return (serviceBitMask() & kClientModeBit) != 0; }
    std::string description() const;

    bool isEqual(const ZKPrototypeDevice* other) const override;
    bool respondsToCompare() const override { return true; }
    ZKComparisonResult compare(const ZKPrototypeDevice& other) const override;

protected:
    ZKRemoteHost() = default;

private:
    std::weak_ptr<ZKRemoteHostSeeker> m_seeker;
};
