#include "app/receivers/ZKGenericDevice.h"

#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/KeyedArchiver.h"

namespace {

[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKGenericDevice>();

}  // namespace

std::shared_ptr<ZKGenericDevice> ZKGenericDevice::create() {
    return std::shared_ptr<ZKGenericDevice>(new ZKGenericDevice());
}

std::shared_ptr<ZKGenericDevice> ZKGenericDevice::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto device = create();
    device->decodeBaseFields(coder);
    device->setRemoteHost(coder.decodeObject<ZKRemoteHost>("remoteHost"));
    device->setProjector(coder.decodeObject<ZKProjectorDevice>("projector"));
    if (device->m_remoteHost && device->m_remoteHost->ipAddress()) {
        device->setIpAddress(device->m_remoteHost->ipAddress());
    } else {
        device->setIpAddress(device->m_projector ? device->m_projector->ipAddress() : std::nullopt);
    }
    return device;
}

void ZKGenericDevice::encodeWithCoder(plat::KeyedArchiver& coder) const {
    coder.encodeObject(m_remoteHost, "remoteHost");
    coder.encodeObject(m_projector, "projector");
}

void ZKGenericDevice::setRemoteHost(std::shared_ptr<ZKRemoteHost> remoteHost) {
    m_remoteHost = std::move(remoteHost);
    if (m_remoteHost) {
        setIpAddress(m_remoteHost->ipAddress());
    }
}

void ZKGenericDevice::setProjector(std::shared_ptr<ZKProjectorDevice> projector) {
    m_projector = std::move(projector);
    if (m_projector) {
        setIpAddress(m_projector->ipAddress());
    }
}

std::optional<std::string> ZKGenericDevice::displayName() const {
    if (m_remoteHost) {
        return m_remoteHost->displayName();
    }
    if (m_projector) {
        return m_projector->displayName();
    }
    return "UNKNOWN_LUMORA_DEVICE";
}

std::optional<std::string> ZKGenericDevice::deviceModel() const {
    return m_remoteHost ? m_remoteHost->deviceModel() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::vendor() const {
    return m_remoteHost ? m_remoteHost->vendor() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::hostName() const {
    return m_remoteHost ? m_remoteHost->hostName() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::srcvers() const {
    return m_remoteHost ? m_remoteHost->srcvers() : std::nullopt;
}

std::optional<ZKPrototypeDevice::StringDictionary> ZKGenericDevice::parameters() const {
    return m_remoteHost ? m_remoteHost->parameters() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::objectForKey(const std::string& key) const {
    if (key == "displayName") {
        return displayName();
    }
    if (!m_remoteHost) {
        return std::nullopt;
    }
    return key == "ipAddress" ? m_remoteHost->ipAddress() : m_remoteHost->objectForKey(key);
}

uint32_t ZKGenericDevice::serviceBitMask() const {
    std::optional<std::string> text;
    if (auto country = localeString()) {
        text = objectForKey(std::string(kServiceKey) + "." + *country);
    }
    if (!text) {
        text = objectForKey(kServiceKey);
    }
    return text ? bitMaskFromText(text) : kDefaultServiceBitMask;
}

std::optional<std::string> ZKGenericDevice::localeString() const {
    return plat::DeviceInfo::shared().country();
}

bool ZKGenericDevice::isEqual(const ZKPrototypeDevice* other) const {
    const auto* merged = dynamic_cast<const ZKGenericDevice*>(other);
    if (!merged || !other->isKindOfClass(kClassName) || !m_projector || !m_remoteHost) {
        return false;
    }
    return m_projector->isEqual(merged->m_projector.get()) && m_remoteHost->isEqual(merged->m_remoteHost.get());
}

ZKComparisonResult ZKGenericDevice::compare(const ZKPrototypeDevice& other) const {
    if (other.className() != className()) {
        return ZKComparisonResult::OrderedAscending;
    }
    const auto sameName = compareEqualTexts(displayName(), other.displayName());
    return sameName == ZKComparisonResult::OrderedSame ? compareEqualTexts(ipAddress(), other.ipAddress()) : sameName;
}
