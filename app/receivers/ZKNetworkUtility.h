#pragma once
// The handset's IPv4 interfaces with their local and broadcast addresses, from the system's list
// of interface addresses. Each call without a list reads a fresh one. Loopback interfaces are never
// listed; an interface with two IPv4 addresses is listed twice, and its first address (or first
// broadcast address) answers for both. A result that cannot be made is left out of the lists.

#include "platform/net/NetworkInterface.h"

#include <optional>
#include <string>
#include <vector>

class ZKNetworkUtility {
public:
    using Interfaces = std::vector<plat::net::NetworkInterface>;

    static std::vector<std::string> networkInterfaces();
    static std::optional<std::string> localAddressForInterface(const std::string& name);
    static std::vector<std::string> localAddresses();
    // The broadcast address, or the peer's address on a point-to-point link.
    static std::optional<std::string> broadcacstAddressForInterface(const std::string& name);
    static std::vector<std::string> broadcastAddressForAllInterface();

    // The same over a given list.
    static std::vector<std::string> networkInterfaces(const Interfaces& interfaces);
    static std::optional<std::string> localAddressForInterface(const Interfaces& interfaces, const std::string& name);
    static std::vector<std::string> localAddresses(const Interfaces& interfaces);
    static std::optional<std::string> broadcacstAddressForInterface(const Interfaces& interfaces,
                                                                    const std::string& name);
    static std::vector<std::string> broadcastAddressForAllInterface(const Interfaces& interfaces);
};
