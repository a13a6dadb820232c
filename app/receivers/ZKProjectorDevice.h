/*
 * Keeps one projector's texts, split-screen numbers and offer flags as plain values that the
 * accessors read and write without checks or locking. Code holding a general receiver record
 * reaches the projector's behaviour through the overridden functions for class name, display name,
 * equality, comparison and archiving. Records come from the factories as shared pointers, and
 * threads that share a record must arrange their own order of access.
 */
#pragma once
// A dongle's or projector's picture-channel half, made from one accepted projector discovery
// reply. Two projector records are equal when both have the same address. The split-screen place
// and the offer flags live only in memory: an archive keeps the base fields and the four texts.

#include "app/receivers/ZKPrototypeDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZKProjectorDevice : public ZKPrototypeDevice {
public:
    // className, isKindOfClass and isEqual all use this one text, so they cannot drift apart.
    static constexpr const char* kClassName = "ZKProjectorDevice";

    static std::shared_ptr<ZKProjectorDevice> create();
    static std::shared_ptr<ZKProjectorDevice> createWithCoder(plat::KeyedUnarchiver& coder);

    std::string className() const override { return kClassName; }
    // Tests its own name first and passes any other to the base class, so a projector still counts
    // as the kinds its base accepts.
    bool isKindOfClass(const std::string& name) const override {
        return name == kClassName || ZKPrototypeDevice::isKindOfClass(name);
    }

    // Follows the device model, so setDeviceModel changes the shown name too, and a record without
    // a model has none.
    std::optional<std::string> displayName() const override { return deviceModel(); }

    // The text getters return a reference into the record: copy the value if it must outlast the
    // record or a later call of the setter.
    const std::optional<std::string>& protocolVersion() const { return m_protocolVersion; }
    // Takes the text by value and moves it in, so a caller can hand over a temporary without a
    // second copy. None clears the field, which differs from setting an empty text.
    void setProtocolVersion(std::optional<std::string> value) { m_protocolVersion = std::move(value); }
    const std::optional<std::string>& userName() const { return m_userName; }
    void setUserName(std::optional<std::string> value) { m_userName = std::move(value); }
    const std::optional<std::string>& passcode() const { return m_passcode; }
    void setPasscode(std::optional<std::string> value) { m_passcode = std::move(value); }
    const std::optional<std::string>& md5() const { return m_md5; }
    void setMd5(std::optional<std::string> value) { m_md5 = std::move(value); }
    uint16_t split() const { return m_split; }
    // Stored as given; split and position are not checked against each other, so a caller that
    // changes one has to keep the other in step.
    void setSplit(uint16_t value) { m_split = value; }
    uint16_t position() const { return m_position; }
    void setPosition(uint16_t value) { m_position = value; }
    int64_t discovery() const { return m_discovery; }
    void setDiscovery(int64_t value) { m_discovery = value; }

    bool isPixViewerEnabled() const { return m_isPixViewerEnabled; }
    // Each flag stands alone: setting one changes no other, and none is derived from the discovery
    // number.
    void setPixViewerEnabled(bool value) { m_isPixViewerEnabled = value; }
    bool isLiveCamEnabled() const { return m_isLiveCamEnabled; }
    void setLiveCamEnabled(bool value) { m_isLiveCamEnabled = value; }
    bool isStreamingMediaEnabled() const { return m_isStreamingMediaEnabled; }
    void setStreamingMediaEnabled(bool value) { m_isStreamingMediaEnabled = value; }
    bool isStreamingDocEnabled() const { return m_isStreamingDocEnabled; }
    void setStreamingDocEnabled(bool value) { m_isStreamingDocEnabled = value; }
    bool isSplitScreenEnabled() const { return m_isSplitScreenEnabled; }
    void setSplitScreenEnabled(bool value) { m_isSplitScreenEnabled = value; }
    bool isDropboxEnabled() const { return m_isDropboxEnabled; }
    void setDropboxEnabled(bool value) { m_isDropboxEnabled = value; }
    bool isWebEnabled() const { return m_isWebEnabled; }
    void setWebEnabled(bool value) { m_isWebEnabled = value; }
    bool isHTTPStreamingEnabled() const { return m_isHTTPStreamingEnabled; }
    void setHTTPStreamingEnabled(bool value) { m_isHTTPStreamingEnabled = value; }
    bool isStreamingMediaAudioEnable() const { return m_isStreamingMediaAudioEnable; }
    void setStreamingMediaAudioEnable(bool value) { m_isStreamingMediaAudioEnable = value; }

    // Accepts null and answers false for it, as for a record that is not a projector.
    bool isEqual(const ZKPrototypeDevice* other) const override;
    // Goes together with the compare override below, which also takes receivers of other kinds.
    bool respondsToCompare() const override { return true; }
    ZKComparisonResult compare(const ZKPrototypeDevice& other) const override;
    // A new record with the reply's fields, the split-screen place and the flags (not md5).
    std::shared_ptr<ZKProjectorDevice> copy() const;
    std::string description() const;

    // An override has to call the base version, or the base fields would be absent from the
    // archive.
    void encodeWithCoder(plat::KeyedArchiver& coder) const override;

protected:
    // Protected, so outside code has to go through create and gets a record owned by a shared_ptr.
    ZKProjectorDevice() = default;

private:
    // None until set or decoded, which keeps a field that was not given apart from one given as
    // empty text.
    std::optional<std::string> m_protocolVersion;
    std::optional<std::string> m_userName;
    std::optional<std::string> m_passcode;
    std::optional<std::string> m_md5;
    // The numbers and flags below start at zero and false, and a decoded record shows these
    // defaults again, whatever the archived one held.
    uint16_t m_split = 0;
    uint16_t m_position = 0;
    int64_t m_discovery = 0;
    bool m_isPixViewerEnabled = false;
    bool m_isLiveCamEnabled = false;
    bool m_isStreamingMediaEnabled = false;
    bool m_isStreamingDocEnabled = false;
    bool m_isSplitScreenEnabled = false;
    bool m_isDropboxEnabled = false;
    bool m_isWebEnabled = false;
    bool m_isHTTPStreamingEnabled = false;
    bool m_isStreamingMediaAudioEnable = false;
};
