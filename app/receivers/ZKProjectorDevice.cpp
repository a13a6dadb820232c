/*
 * Creates, archives, compares, copies and describes projector records. Both factories start from
 * an empty record, and createWithCoder then fills it from the keys that encodeWithCoder writes.
 * Equality looks at the address alone, while compare hands over nine pairs of fields, so the two
 * answer different questions about the same records. A field added to the class has to be
 * considered in each of these functions separately.
 */
#include "app/receivers/ZKProjectorDevice.h"

#include "platform/foundation/KeyedArchiver.h"

namespace {

[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKProjectorDevice>();

}  // namespace

std::shared_ptr<ZKProjectorDevice> ZKProjectorDevice::create() {
    // The constructor is protected, so make_shared cannot call it, but a member function can.
    return std::shared_ptr<ZKProjectorDevice>(new ZKProjectorDevice());
}

std::shared_ptr<ZKProjectorDevice> ZKProjectorDevice::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto projector = create();
    projector->decodeBaseFields(coder);
    // These four keys must match those in encodeWithCoder letter for letter, or the text is not
    // found again.
    projector->m_protocolVersion = coder.decodeString("protocolVersion");
    projector->m_userName = coder.decodeString("userName");
    projector->m_passcode = coder.decodeString("passcode");
    projector->m_md5 = coder.decodeString("md5");
    return projector;
}

void ZKProjectorDevice::encodeWithCoder(plat::KeyedArchiver& coder) const {
    // The base class writes its own fields first, the counterpart of decodeBaseFields in
    // createWithCoder.
    ZKPrototypeDevice::encodeWithCoder(coder);
    coder.encodeString(m_protocolVersion, "protocolVersion");
    coder.encodeString(m_userName, "userName");
    coder.encodeString(m_passcode, "passcode");
    coder.encodeString(m_md5, "md5");
}

bool ZKProjectorDevice::isEqual(const ZKPrototypeDevice* other) const {
    if (!other || !other->isKindOfClass(kClassName)) {
        return false;
    }
    const auto mine = ipAddress();
    const auto theirs = other->ipAddress();
    return mine && theirs && *mine == *theirs;
}

ZKComparisonResult ZKProjectorDevice::compare(const ZKPrototypeDevice& other) const {
    // The cast gives null for another kind of receiver; its four projector texts then count as
    // none, while the base fields are still compared.
    const auto* projector = dynamic_cast<const ZKProjectorDevice*>(&other);
    const std::optional<std::string> none;
    // The address comes first and the protocol version last; the place in the list is part of what
    // is passed, so reordering the pairs may change the result.
    return compareFields({{ipAddress(), other.ipAddress()},
                          {displayName(), other.displayName()},
                          {m_userName, projector ? projector->m_userName : none},
                          {hostName(), other.hostName()},
                          {deviceModel(), other.deviceModel()},
                          {vendor(), other.vendor()},
                          {m_passcode, projector ? projector->m_passcode : none},
                          {m_md5, projector ? projector->m_md5 : none},
                          {m_protocolVersion, projector ? projector->m_protocolVersion : none}});
}

std::shared_ptr<ZKProjectorDevice> ZKProjectorDevice::copy() const {
    // Starts from a fresh record, so a field not set below keeps its default. The display name
    // needs no line of its own, as it is taken from the device model.
    auto twin = create();
    twin->m_protocolVersion = m_protocolVersion;
    twin->setIpAddress(ipAddress());
    twin->m_userName = m_userName;
    twin->setHostName(hostName());
    twin->setDeviceModel(deviceModel());
    twin->setVendor(vendor());
    twin->m_passcode = m_passcode;
    twin->m_split = m_split;
    twin->m_position = m_position;
    twin->m_isPixViewerEnabled = m_isPixViewerEnabled;
    twin->m_isLiveCamEnabled = m_isLiveCamEnabled;
    twin->m_isStreamingMediaEnabled = m_isStreamingMediaEnabled;
    twin->m_isStreamingDocEnabled = m_isStreamingDocEnabled;
    twin->m_isSplitScreenEnabled = m_isSplitScreenEnabled;
    twin->m_isDropboxEnabled = m_isDropboxEnabled;
    twin->m_isWebEnabled = m_isWebEnabled;
    twin->m_isHTTPStreamingEnabled = m_isHTTPStreamingEnabled;
    twin->m_discovery = m_discovery;
    twin->m_isStreamingMediaAudioEnable = m_isStreamingMediaAudioEnable;
    return twin;
}

std::string ZKProjectorDevice::description() const {
    // Flags are written as digits: with discovery 3 and only the picture viewer on, the bracket
    // starts "(discovery:3, isPixViewerEnabled:1, isLiveCamEnabled:0".
    auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    return identity() + " protocol:" + ZKDescriptionText(m_protocolVersion) + ", ip:" + ZKDescriptionText(ipAddress()) +
           ", user name:" + ZKDescriptionText(m_userName) + ", host name:" + ZKDescriptionText(hostName()) +
           ", device model:" + ZKDescriptionText(deviceModel()) + ", passcode:" + ZKDescriptionText(m_passcode) +
           ", (discovery:" + std::to_string(m_discovery) + ", isPixViewerEnabled:" + flag(m_isPixViewerEnabled) +
           ", isLiveCamEnabled:" + flag(m_isLiveCamEnabled) +
           ", isStreamingMediaEnabled:" + flag(m_isStreamingMediaEnabled) +
           ", isStreamingDocEnabled:" + flag(m_isStreamingDocEnabled) +
           ", isSplitScreenEnabled:" + flag(m_isSplitScreenEnabled) + ", isDropboxEnabled:" + flag(m_isDropboxEnabled) +
           ", isWebEnabled:" + flag(m_isWebEnabled) + ", isHTTPStreamingEnabled:" + flag(m_isHTTPStreamingEnabled) +
           ", self.isStreamingMediaAudioEnable: " + flag(m_isStreamingMediaAudioEnable) + ")";
}
