/*
 * Answers questions about interface names and addresses by searching a list of interfaces, without
 * keeping state between calls. The overloads without a list fetch one and pass it to their
 * namesakes. The two functions that return all addresses go through eachInterface, which first
 * collects the names and then looks each one up again by name.
 */
#include "app/receivers/ZKNetworkUtility.h"

namespace {

// The first IPv4 address entry of a non-loopback interface of that name.
const plat::net::Ipv4Address* firstEntry(const ZKNetworkUtility::Interfaces& interfaces, const std::string& name) {
    for (const auto& interface : interfaces) {
        // An entry of the right name but without an IPv4 address does not end the search, since a
        // later entry may have one. The returned pointer leads into the caller's list and is valid
        // only as long as that list is unchanged.
        if (interface.name == name && !interface.loopback && !interface.ipv4.empty()) {
            return &interface.ipv4.front();
        }
    }
    return nullptr;
}

// `lookup` of each listed interface name, leaving out what it cannot answer.
template <class Lookup>
std::vector<std::string> eachInterface(const ZKNetworkUtility::Interfaces& interfaces, Lookup lookup) {
    std::vector<std::string> results;
    for (const auto& name : ZKNetworkUtility::networkInterfaces(interfaces)) {
        if (auto result = lookup(interfaces, name)) {
            results.push_back(std::move(*result));
        }
    }
    return results;
}

}  // namespace

std::vector<std::string> ZKNetworkUtility::networkInterfaces() {
    return networkInterfaces(plat::net::interfaces());
}

std::optional<std::string> ZKNetworkUtility::localAddressForInterface(const std::string& name) {
    return localAddressForInterface(plat::net::interfaces(), name);
}

std::vector<std::string> ZKNetworkUtility::localAddresses() {
    return localAddresses(plat::net::interfaces());
}

std::optional<std::string> ZKNetworkUtility::broadcacstAddressForInterface(const std::string& name) {
    return broadcacstAddressForInterface(plat::net::interfaces(), name);
}

std::vector<std::string> ZKNetworkUtility::broadcastAddressForAllInterface() {
    return broadcastAddressForAllInterface(plat::net::interfaces());
}

std::vector<std::string> ZKNetworkUtility::networkInterfaces(const Interfaces& interfaces) {
    std::vector<std::string> names;
    for (const auto& interface : interfaces) {
        if (!interface.loopback) {
            // Adds the name once per IPv4 address, so an interface with none adds nothing.
            names.insert(names.end(), interface.ipv4.size(), interface.name);
        }
    }
    return names;
}

std::optional<std::string> ZKNetworkUtility::localAddressForInterface(const Interfaces& interfaces,
                                                                      const std::string& name) {
    const auto* entry = firstEntry(interfaces, name);
    // The text is copied because the list may be a temporary from the overload without a list.
    return entry ? std::optional<std::string>(entry->address) : std::nullopt;
}

std::vector<std::string> ZKNetworkUtility::localAddresses(const Interfaces& interfaces) {
    return eachInterface(interfaces, [](const Interfaces& list, const std::string& name) {
        return localAddressForInterface(list, name);
    });
}

std::optional<std::string> ZKNetworkUtility::broadcacstAddressForInterface(const Interfaces& interfaces,
                                                                           const std::string& name) {
    const auto* entry = firstEntry(interfaces, name);
    // An unknown name and an empty broadcast text give the same answer; a second address of the
    // interface is not tried.
    if (!entry || entry->broadcast.empty()) {
        return std::nullopt;
    }
    return entry->broadcast;
}

std::vector<std::string> ZKNetworkUtility::broadcastAddressForAllInterface(const Interfaces& interfaces) {
    return eachInterface(interfaces, [](const Interfaces& list, const std::string& name) {
        return broadcacstAddressForInterface(list, name);
    });
}
