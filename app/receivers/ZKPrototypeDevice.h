#pragma once
// The record through which the app sees a receiver; every receiver kind derives from it. Fields
// left unset are nothing (nil). A kind may answer some fields from elsewhere, but the archive
// always writes the six stored base fields. Records are never put in hashed containers: the base
// isEqual() is a programming error, and some kinds are unequal even to themselves.

#include "app/receivers/ZKPrototypeDeviceProtocol.h"
#include "platform/core/Guarded.h"
#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ZKPrototypeDevice : public plat::Archivable, public ZKPrototypeDeviceProtocol {
public:
    using StringDictionary = std::map<std::string, std::string>;
    using Extensions = std::vector<std::string>;

    static constexpr const char* kClassName = "ZKPrototypeDevice";
    static constexpr const char* kServiceKey = "lumora.service.ios";

    static std::shared_ptr<ZKPrototypeDevice> create();
    static std::shared_ptr<ZKPrototypeDevice> createWithCoder(plat::KeyedUnarchiver& coder);
    ~ZKPrototypeDevice() override = default;

    // The class's own name, and whether it is that class or derives from the named one.
    virtual std::string className() const { return kClassName; }
    virtual bool isKindOfClass(const std::string& name) const { return name == kClassName; }

    // The address may change while others read it (a scanner merging a record): read whole.
    virtual std::optional<std::string> ipAddress() const { return m_ipAddress.get(); }
    void setIpAddress(std::optional<std::string> value) { m_ipAddress.set(std::move(value)); }
    virtual std::optional<std::string> displayName() const { return std::nullopt; }
    virtual std::optional<std::string> deviceModel() const { return m_deviceModel; }
    void setDeviceModel(std::optional<std::string> value) { m_deviceModel = std::move(value); }
    virtual std::optional<std::string> vendor() const { return m_vendor; }
    void setVendor(std::optional<std::string> value) { m_vendor = std::move(value); }
    virtual std::optional<std::string> hostName() const { return m_hostName; }
    void setHostName(std::optional<std::string> value) { m_hostName = std::move(value); }
    virtual std::optional<std::string> srcvers() const { return m_srcvers; }
    void setSrcvers(std::optional<std::string> value) { m_srcvers = std::move(value); }
    virtual std::optional<StringDictionary> parameters() const { return m_parameters; }
    void setParameters(std::optional<StringDictionary> value) { m_parameters = std::move(value); }
    const std::optional<StringDictionary>& bitmaskDictionary() const { return m_bitmaskDictionary; }
    void setBitmaskDictionary(std::optional<StringDictionary> value) { m_bitmaskDictionary = std::move(value); }

    virtual std::optional<std::string> objectForKey(const std::string& key) const;
    // The capabilities as bits, read from the hexadecimal text under "lumora.service.ios".
    virtual uint32_t serviceBitMask() const;
    // Throws: every kind that is compared defines its own equality.
    virtual bool isEqual(const ZKPrototypeDevice* other) const;

    // The file extensions a receiver of this class plays; nothing for the base.
    static std::optional<Extensions> supportedAudioFormat() { return std::nullopt; }
    static std::optional<Extensions> supportedVideoFormat() { return std::nullopt; }
    // The same lists, answered by the record's own class.
    virtual std::optional<Extensions> classSupportedAudioFormat() const { return supportedAudioFormat(); }
    virtual std::optional<Extensions> classSupportedVideoFormat() const { return supportedVideoFormat(); }

    std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(plat::KeyedArchiver& coder) const override;

    // The extensions every family receiver plays.
    static const Extensions& familyAudioFormats();
    static const Extensions& familyVideoFormats();

protected:
    ZKPrototypeDevice() = default;
    // Restores the six stored fields.
    void decodeBaseFields(const plat::KeyedUnarchiver& coder);

    static std::optional<std::string> entry(const std::optional<StringDictionary>& table, const std::string& key);
    static uint32_t bitMaskFromText(const std::optional<std::string>& text);
    // The first pair present on both sides and differing decides, by plain text order; else same.
    static ZKComparisonResult compareFields(
        const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& fields);
    // Same when both texts are present and equal; ascending otherwise.
    static ZKComparisonResult compareEqualTexts(const std::optional<std::string>& mine,
                                                const std::optional<std::string>& theirs);
    // "%@<%p>" of the record.
    std::string identity() const;

private:
    plat::Guarded<std::optional<std::string>> m_ipAddress;
    std::optional<std::string> m_deviceModel;
    std::optional<std::string> m_vendor;
    std::optional<std::string> m_hostName;
    std::optional<std::string> m_srcvers;
    std::optional<StringDictionary> m_parameters;
    std::optional<StringDictionary> m_bitmaskDictionary;
};

// Makes archived records of this class readable again; each record file calls it once.
template <typename Record>
bool ZKRegisterArchivedRecord() {
    plat::KeyedUnarchiver::registerClass(Record::kClassName,
                                         [](plat::KeyedUnarchiver& coder) { return Record::createWithCoder(coder); });
    return true;
}

// "(null)" for nothing, as record descriptions print it.
std::string ZKDescriptionText(const std::optional<std::string>& text);
