/*
 * Joins a remote host and a projector into one device record and answers for both. The halves sit
 * together in one guarded struct; a getter copies a shared pointer out under the lock and asks the
 * half afterwards, so a half replaced meanwhile stays alive until the answer is made. Setting a
 * half also rewrites the record's address, so of two halves set in turn the later one decides it.
 * Archiving stores the two halves, and decoding works the address out again from them.
 */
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
    auto remoteHost = device->remoteHost();
    auto projector = device->projector();
    // If there is a projector, its setter ran last and left its address in place, even an absent
    // one. The address is therefore chosen again: the remote host's if it has one, else the
    // projector's, else none.
    if (remoteHost && remoteHost->ipAddress()) {
        device->setIpAddress(remoteHost->ipAddress());
    } else {
        device->setIpAddress(projector ? projector->ipAddress() : std::nullopt);
    }
    return device;
}

void ZKGenericDevice::encodeWithCoder(plat::KeyedArchiver& coder) const {
    coder.encodeObject(remoteHost(), "remoteHost");
    coder.encodeObject(projector(), "projector");
}

std::shared_ptr<ZKRemoteHost> ZKGenericDevice::remoteHost() const {
    return m_halves.with([](const Halves& halves) { return halves.remoteHost; });
}

std::shared_ptr<ZKProjectorDevice> ZKGenericDevice::projector() const {
    return m_halves.with([](const Halves& halves) { return halves.projector; });
}

void ZKGenericDevice::setRemoteHost(std::shared_ptr<ZKRemoteHost> remoteHost) {
    const bool isSet = remoteHost != nullptr;
    // Read before the move below empties the pointer. A half without an address gives nullopt,
    // which then replaces the address the record had.
    auto address = isSet ? remoteHost->ipAddress() : std::nullopt;
    m_halves.with([&](Halves& halves) { halves.remoteHost = std::move(remoteHost); });
    if (isSet) {
        setIpAddress(std::move(address));
    }
}

void ZKGenericDevice::setProjector(std::shared_ptr<ZKProjectorDevice> projector) {
    const bool isSet = projector != nullptr;
    auto address = isSet ? projector->ipAddress() : std::nullopt;
    m_halves.with([&](Halves& halves) { halves.projector = std::move(projector); });
    if (isSet) {
        setIpAddress(std::move(address));
    }
}

// The remote host's answer is final, even when it is nullopt; the projector is asked just when
// there is no host.
std::optional<std::string> ZKGenericDevice::displayName() const {
    if (auto host = remoteHost()) {
        return host->displayName();
    }
    if (auto projector = this->projector()) {
        return projector->displayName();
    }
    return "UNKNOWN_LUMORA_DEVICE";
}

std::optional<std::string> ZKGenericDevice::deviceModel() const {
    auto host = remoteHost();
    return host ? host->deviceModel() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::vendor() const {
    auto host = remoteHost();
    return host ? host->vendor() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::hostName() const {
    auto host = remoteHost();
    return host ? host->hostName() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::srcvers() const {
    auto host = remoteHost();
    return host ? host->srcvers() : std::nullopt;
}

std::optional<ZKPrototypeDevice::StringDictionary> ZKGenericDevice::parameters() const {
    auto host = remoteHost();
    return host ? host->parameters() : std::nullopt;
}

std::optional<std::string> ZKGenericDevice::objectForKey(const std::string& key) const {
    if (key == "displayName") {
        return displayName();
    }
    auto host = remoteHost();
    if (!host) {
        return std::nullopt;
    }
    // The address comes from the remote host, not from the record, whose own address may have been
    // set by the projector.
    return key == "ipAddress" ? host->ipAddress() : host->objectForKey(key);
}

uint32_t ZKGenericDevice::serviceBitMask() const {
    std::optional<std::string> text;
    // With country US the first key tried is lumora.service.ios.US, then lumora.service.ios.
    // Without a remote host both lookups find nothing and the default mask is returned.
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
    // The cast gives null for a null pointer, so other is dereferenced only after the cast has
    // succeeded.
    const auto* merged = dynamic_cast<const ZKGenericDevice*>(other);
    if (!merged || !other->isKindOfClass(kClassName)) {
        return false;
    }
    auto projector = this->projector();
    auto host = remoteHost();
    if (!projector || !host) {
        return false;
    }
    return projector->isEqual(merged->projector().get()) && host->isEqual(merged->remoteHost().get());
}

ZKComparisonResult ZKGenericDevice::compare(const ZKPrototypeDevice& other) const {
    // Next to a record of another class this one sorts first, whatever the names. Within the class
    // names decide, and addresses only break a tie between equal names.
    if (other.className() != className()) {
        return ZKComparisonResult::OrderedAscending;
    }
    const auto sameName = compareEqualTexts(displayName(), other.displayName());
    return sameName == ZKComparisonResult::OrderedSame ? compareEqualTexts(ipAddress(), other.ipAddress()) : sameName;
}
