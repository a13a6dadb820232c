#include "app/receivers/ZKRemoteHost.h"

#include "app/receivers/ZKRemoteHostSeeker.h"

namespace {

[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKRemoteHost>();

}  // namespace

std::shared_ptr<ZKRemoteHost> ZKRemoteHost::create() {
    return std::shared_ptr<ZKRemoteHost>(new ZKRemoteHost());
}

std::shared_ptr<ZKRemoteHost> ZKRemoteHost::createWithSeeker(std::weak_ptr<ZKRemoteHostSeeker> seeker) {
    auto host = create();
    host->m_seeker = std::move(seeker);
    return host;
}

std::shared_ptr<ZKRemoteHost> ZKRemoteHost::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto host = createWithSeeker(ZKRemoteHostSeeker::defaultSeeker());
    host->decodeBaseFields(coder);
    return host;
}

std::string ZKRemoteHost::description() const {
    return identity() + ", ipAddress:" + ZKDescriptionText(ipAddress()) +
           ", model:" + ZKDescriptionText(deviceModel()) + ", hostname:" + ZKDescriptionText(hostName()) +
           ", srcvers:" + ZKDescriptionText(srcvers());
}

bool ZKRemoteHost::isEqual(const ZKPrototypeDevice* other) const {
    if (!other || !other->isKindOfClass(kClassName)) {
        return false;
    }
    const auto mine = objectForKey("deviceid");
    const auto theirs = other->objectForKey("deviceid");
    return mine && theirs && *mine == *theirs;
}

ZKComparisonResult ZKRemoteHost::compare(const ZKPrototypeDevice& other) const {
    return compareFields({{ipAddress(), other.ipAddress()},
                          {displayName(), other.displayName()},
                          {deviceModel(), other.deviceModel()},
                          {vendor(), other.vendor()},
                          {hostName(), other.hostName()},
                          {srcvers(), other.srcvers()}});
}
