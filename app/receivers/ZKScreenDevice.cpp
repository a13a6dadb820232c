/*
 * Builds screen box records either from a resolved multicast DNS service or from an archive. The
 * service's texts are copied into a Service value at creation, and the accessors read that copy.
 * The host name settled there also stands in for a missing "deviceid". An archived record has no
 * Service, so the accessors that depend on it return nothing.
 */
#include "app/receivers/ZKScreenDevice.h"

#include "app/receivers/NetServiceTexts.h"
#include "platform/net/NetService.h"

namespace {

// Initialised for its side effect, the registration, which runs before main; the value itself is
// not read.
[[maybe_unused]] const bool registered = ZKRegisterArchivedRecord<ZKScreenDevice>();

}  // namespace

std::shared_ptr<ZKScreenDevice> ZKScreenDevice::create(std::shared_ptr<plat::net::NetService> netService) {
    if (!netService) {
        // An empty Service is still a service: port() answers "0", and both host name and
        // "deviceid" become "UNKNOWN_LUMOSCREEN_DEVICE".
        return create(nullptr, Service{}, {});
    }
    const auto& resolved = *netService;
    // Empty texts become nullopt here, since the host name fallback tests for presence; an empty
    // string would be taken as a real name.
    Service service{
        .name = resolved.name().empty() ? std::nullopt : std::optional<std::string>(resolved.name()),
        .hostName = resolved.hostName().empty() ? std::nullopt : std::optional<std::string>(resolved.hostName()),
        .addresses = NetServiceTexts::ipAddress(resolved),
        .port = resolved.port()};
    auto txtRecord = NetServiceTexts::stringDictionaryFromTXTRecordData(resolved.txtRecordData());
    return create(std::move(netService), std::move(service), std::move(txtRecord));
}

std::shared_ptr<ZKScreenDevice> ZKScreenDevice::create(std::shared_ptr<plat::net::NetService> netService,
                                                       Service service, StringDictionary txtRecord) {
    auto device = std::shared_ptr<ZKScreenDevice>(new ZKScreenDevice());
    device->m_netService = std::move(netService);
    device->m_service = std::move(service);
    device->m_txtRecord = std::move(txtRecord);
    // The writes to the dictionary below dereference the optional, so it must hold a map first.
    device->m_dict.emplace();
    const auto& resolved = *device->m_service;
    // With host name "box.local." and name "Den" the result is "box.local."; without the host name
    // it is "Den".
    const std::string host = resolved.hostName ? *resolved.hostName
                             : resolved.name   ? *resolved.name
                                               : "UNKNOWN_LUMOSCREEN_DEVICE";
    device->setHostName(host);
    (*device->m_dict)["deviceid"] = entry(device->m_txtRecord, "deviceid").value_or(host);
    (*device->m_dict)[kServiceKey] = "0x13B4CF";
    device->setBitmaskDictionary(screenCapabilities());
    return device;
}

std::shared_ptr<ZKScreenDevice> ZKScreenDevice::createWithCoder(plat::KeyedUnarchiver& coder) {
    auto device = std::shared_ptr<ZKScreenDevice>(new ZKScreenDevice());
    // Restores the base class's fields only; m_service, the TXT record and m_dict stay empty.
    device->decodeBaseFields(coder);
    return device;
}

std::optional<std::string> ZKScreenDevice::port() const {
    return m_service ? std::optional<std::string>(std::to_string(m_service->port)) : std::nullopt;
}

std::optional<std::string> ZKScreenDevice::ipAddress() const {
    if (!m_service || m_service->addresses.empty()) {
        return std::nullopt;
    }
    return m_service->addresses.front();
}

std::optional<std::string> ZKScreenDevice::displayName() const {
    return m_service ? m_service->name : std::nullopt;
}

const ZKPrototypeDevice::StringDictionary& ZKScreenDevice::screenCapabilities() {
    // Built once on the first call and kept to the end of the process, so the returned reference
    // stays valid.
    static const StringDictionary capabilities = {
        {"photo", "enable"},    {"camera", "enable"}, {"music", "enable"},       {"video", "enable"},
        {"document", "enable"}, {"web", "enable"},    {"cloud_video", "enable"}, {"cloud_storage", "enable"},
        {"comment", "enable"},  {"update", "enable"}};
    return capabilities;
}
